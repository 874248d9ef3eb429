# Every library the program uses comes from the system's packages.
find_package(Qt5 5.15 REQUIRED COMPONENTS Core Gui Widgets Network Xml Sql Svg Concurrent TextToSpeech Test)
find_package(Qt5Keychain REQUIRED)
find_package(OpenSSL 3 REQUIRED)
find_package(Protobuf REQUIRED)
find_package(nlohmann_json 3.10 REQUIRED)
find_package(Boost 1.74 REQUIRED)
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(OPUS REQUIRED IMPORTED_TARGET opus)
pkg_check_modules(SPEEXDSP REQUIRED IMPORTED_TARGET speexdsp)
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
pkg_check_modules(PULSE REQUIRED IMPORTED_TARGET libpulse)
find_package(Poco REQUIRED COMPONENTS Foundation Zip XML)

if(NOT DRENOT_FUZZ AND DRENOT_BUILD_TESTS)
    find_package(GTest REQUIRED)
endif()
if(NOT DRENOT_FUZZ AND DRENOT_BUILD_BENCHMARKS)
    find_package(benchmark REQUIRED)
endif()

# The interpreter of the black-box tests is Debian's, with Debian's pytest, protobuf and cryptography.
set(DRENOT_PYTHON "/usr/bin/python3" CACHE FILEPATH "Python interpreter for the black-box tests")
