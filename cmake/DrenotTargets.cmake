# Helpers that give every subsystem library, test, fuzz target and benchmark the same settings.

add_library(drenot_options INTERFACE)
target_include_directories(drenot_options INTERFACE "${CMAKE_SOURCE_DIR}/src" "${CMAKE_BINARY_DIR}/src")
# Every warning of this set is an error in our own code (src/, tests/, bench/, fuzz/), in the normal
# build and in the clang builds of the fuzz targets and the sanitizer set alike. Build-time tools
# that take none of the other options link only this.
add_library(drenot_warnings INTERFACE)
target_compile_options(drenot_warnings INTERFACE
    $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra -Wno-unused-parameter -Werror>)
target_link_libraries(drenot_options INTERFACE drenot_warnings)
target_compile_definitions(drenot_options INTERFACE
    QT_DEPRECATED_WARNINGS
    DRENOT_VERSION="${PROJECT_VERSION}")
if(DRENOT_DEVELOPMENT_BUILD)
    target_compile_definitions(drenot_options INTERFACE DRENOT_DEVELOPMENT_BUILD=1)
endif()
if(DRENOT_TSAN)
    target_compile_options(drenot_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
    target_link_options(drenot_options INTERFACE -fsanitize=thread)
endif()
if(DRENOT_FUZZ)
    target_compile_options(drenot_options INTERFACE -fsanitize=address,undefined,fuzzer-no-link -fno-omit-frame-pointer)
    target_link_options(drenot_options INTERFACE -fsanitize=address,undefined)
endif()

# lld links the many test programs several times quicker than the default linker.
include(CheckLinkerFlag)
check_linker_flag(CXX "-fuse-ld=lld" DRENOT_HAVE_LLD)
if(DRENOT_HAVE_LLD)
    target_link_options(drenot_options INTERFACE -fuse-ld=lld)
endif()

# Precompiled headers: the headers most files of a library include, parsed once per library.
set(DRENOT_PCH_CORE <QByteArray> <QHash> <QList> <QMap> <QObject> <QString> <QStringList> <QVariant>
    <memory> <string> <vector>)
# The interface libraries (ui/*) add the widgets nearly all their files use.
set(DRENOT_PCH_UI ${DRENOT_PCH_CORE} <QAction> <QApplication> <QCheckBox> <QDialog> <QGridLayout>
    <QGroupBox> <QHBoxLayout> <QLabel> <QLineEdit> <QMenu> <QPushButton> <QTimer> <QTreeView>
    <QVBoxLayout> <QWidget> <algorithm> <functional>)
# The test programs add GoogleTest and Qt Test. drenot_test_support compiles this header once and
# every test program reuses it, so every test program must be compiled with the same definitions.
set(DRENOT_PCH_TEST ${DRENOT_PCH_UI} <QDir> <QFile> <QCoreApplication> <QSignalSpy> <QTest>
    <gtest/gtest.h> <gmock/gmock.h>)

# drenot_library(NAME [DEPENDS target...] [SOURCES file...])
# A static library of every source file in the calling folder. DEPENDS names what the folder links:
# subsystem libraries (drenot_*), which must come earlier in DRENOT_LAYERS (src/CMakeLists.txt), and
# external targets. Linking a library of the same or a higher layer stops the configuration, so the
# layers stay one-way.
function(drenot_library name)
    cmake_parse_arguments(ARG "" "" "DEPENDS;SOURCES" ${ARGN})
    file(GLOB _sources CONFIGURE_DEPENDS
        "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h"
        "${CMAKE_CURRENT_SOURCE_DIR}/*.ui" "${CMAKE_CURRENT_SOURCE_DIR}/*.qrc")
    # The program's entry point is not part of any library.
    list(FILTER _sources EXCLUDE REGEX "/main\\.cpp$")
    list(FIND DRENOT_LAYERS ${name} _own_rank)
    if(_own_rank LESS 0)
        message(FATAL_ERROR "${name} is not listed in DRENOT_LAYERS")
    endif()
    foreach(dep IN LISTS ARG_DEPENDS)
        if(dep MATCHES "^drenot_")
            list(FIND DRENOT_LAYERS ${dep} _dep_rank)
            if(_dep_rank LESS 0 OR NOT _dep_rank LESS _own_rank)
                message(FATAL_ERROR "${name} may link only layers below it, not ${dep}")
            endif()
        endif()
    endforeach()
    add_library(${name} STATIC ${_sources} ${ARG_SOURCES})
    target_link_libraries(${name} PUBLIC drenot_options ${ARG_DEPENDS})
    if(name MATCHES "^drenot_ui_")
        target_precompile_headers(${name} PRIVATE ${DRENOT_PCH_UI})
    else()
        target_precompile_headers(${name} PRIVATE ${DRENOT_PCH_CORE})
    endif()
    if(TARGET drenot_proto_generated)
        add_dependencies(${name} drenot_proto_generated)
    endif()
endfunction()

# drenot_add_gtest(NAME SOURCES file... LIBS target... [SHARDS n] [TIMEOUT seconds])
# LIBS names the libraries the tests exercise (with what they link, nothing more is linked).
# The program runs once per CTest run (or once per shard, SHARDS processes side by side), and each
# of its cases is reported as a test of its own (drenot_gtest_cases).
function(drenot_add_gtest name)
    cmake_parse_arguments(ARG "" "SHARDS;TIMEOUT" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE drenot_options ${ARG_LIBS} drenot_test_support GTest::gtest GTest::gmock)
    drenot_test_compile_options(${name})
    target_precompile_headers(${name} REUSE_FROM drenot_test_support)
    drenot_gtest_cases(${name} SHARDS "${ARG_SHARDS}" TIMEOUT "${ARG_TIMEOUT}")
endfunction()

# drenot_test_compile_options(TARGET)
# Test code is compiled without optimisation: it is mostly assertions around calls into the
# libraries, which keep the full optimisation, and most of its compile time went into optimising
# the code GoogleTest's macros expand to (a quarter of the heaviest test sources' time).
function(drenot_test_compile_options name)
    target_compile_options(${name} PRIVATE $<$<CONFIG:RelWithDebInfo,Release,Tsan>:-O0>)
endfunction()

# drenot_gtest_cases(TARGET [SHARDS n] [TIMEOUT seconds])
# The run test TARGET (TARGET.shard<k> when sharded) starts the program once and keeps every case's
# result (scripts/gtest-cases). After each build the program lists its cases and one cheap test per
# case, named like the case, reads that case's result: it requires the run test's fixture, so
# `ctest -R Case` runs the program too. TARGET:exit fails when the program crashed outside a case.
function(drenot_gtest_cases name)
    cmake_parse_arguments(ARG "" "SHARDS;TIMEOUT" "" ${ARGN})
    if(NOT ARG_SHARDS)
        set(ARG_SHARDS 1)
    endif()
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 900)
    endif()
    # The sanitizer build runs its programs from scripts/tsan; it registers no CTest cases.
    if(DRENOT_TSAN)
        return()
    endif()
    set(_results "${CMAKE_BINARY_DIR}/test-results/${name}")
    set(_runner "${CMAKE_SOURCE_DIR}/scripts/gtest-cases")
    math(EXPR _last "${ARG_SHARDS} - 1")
    foreach(shard RANGE ${_last})
        if(ARG_SHARDS EQUAL 1)
            set(_run_test ${name})
        else()
            set(_run_test ${name}.shard${shard})
        endif()
        add_test(NAME ${_run_test}
            COMMAND ${DRENOT_PYTHON} "${_runner}" run "${_results}/${shard}" -- $<TARGET_FILE:${name}>)
        # COST: the programs start before the cheap per-case tests (CTest has no timings of a fresh
        # build), the black-box tests (higher still) before both. PROCESSORS: a test program keeps a
        # core busy, while a black-box test mostly waits on the program, the sound server or X;
        # scripts/test runs twice as many tests as there are cores, so that the waiting ones fill
        # the gaps but at most one program runs per core.
        set_tests_properties(${_run_test} PROPERTIES
            FIXTURES_SETUP ${name}
            COST 50
            PROCESSORS 2
            TIMEOUT ${ARG_TIMEOUT}
            LABELS gtest-run
            ENVIRONMENT "QT_QPA_PLATFORM=offscreen;GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${shard}")
    endforeach()
    set(_cases "${CMAKE_CURRENT_BINARY_DIR}/${name}_cases.cmake")
    add_custom_command(TARGET ${name} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
            ${DRENOT_PYTHON} "${_runner}" list $<TARGET_FILE:${name}> ${name} "${_results}"
            "${CMAKE_SOURCE_DIR}/scripts/gtest-case" "${_cases}"
        BYPRODUCTS "${_cases}"
        VERBATIM)
    set(_include "${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake")
    file(WRITE "${_include}"
        "if(EXISTS \"${_cases}\")\n  include(\"${_cases}\")\nelse()\n  add_test(${name}_NOT_BUILT ${name}_NOT_BUILT)\nendif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${_include}")
endfunction()

# drenot_add_pytest(NAME DIRECTORY dir [TIMEOUT seconds])
# Runs the black-box tests in a folder against the built program: one CTest test per test file,
# NAME.<file> (each in a pytest process of its own), so that the files run side by side.
function(drenot_add_pytest name)
    cmake_parse_arguments(ARG "" "DIRECTORY;TIMEOUT" "" ${ARGN})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 600)
    endif()
    file(GLOB _files CONFIGURE_DEPENDS "${ARG_DIRECTORY}/test_*.py")
    list(SORT _files)
    if(NOT _files)
        message(FATAL_ERROR "${name}: no test_*.py in ${ARG_DIRECTORY}")
    endif()
    foreach(file IN LISTS _files)
        get_filename_component(_stem "${file}" NAME_WE)
        add_test(NAME ${name}.${_stem}
            COMMAND ${DRENOT_PYTHON} -m pytest -q -p no:cacheprovider "${file}")
        set_tests_properties(${name}.${_stem} PROPERTIES
            COST 100
            TIMEOUT ${ARG_TIMEOUT}
            ENVIRONMENT "QT_QPA_PLATFORM=offscreen;DRENOT_BINARY=$<TARGET_FILE:drenot>;DRENOT_SOURCE_DIR=${CMAKE_SOURCE_DIR};DRENOT_BUILD_DIR=${CMAKE_BINARY_DIR};PYTHONDONTWRITEBYTECODE=1")
    endforeach()
endfunction()

# drenot_add_fuzzer(NAME SOURCES file... LIBS target... CORPUS dir [OPTIONS -flag=value...])
# The fuzz build runs each target for a bounded time from its committed seed corpus, with the
# target's own libFuzzer OPTIONS (for example a -max_len its parser needs).
function(drenot_add_fuzzer name)
    cmake_parse_arguments(ARG "" "CORPUS" "SOURCES;LIBS;OPTIONS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE drenot_options ${ARG_LIBS})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    string(REPLACE ";" " " _options "${ARG_OPTIONS}")
    set_property(GLOBAL APPEND PROPERTY DRENOT_FUZZERS "${name}|${ARG_CORPUS}|${_options}")
endfunction()

# drenot_add_benchmark(NAME SOURCES file... LIBS target...)
function(drenot_add_benchmark name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE drenot_options ${ARG_LIBS} benchmark::benchmark)
    target_include_directories(${name} PRIVATE "${CMAKE_SOURCE_DIR}/bench")
    set_property(GLOBAL APPEND PROPERTY DRENOT_BENCHMARKS ${name})
endfunction()

# drenot_add_benchmark_script(NAME SCRIPT file)
# A Python benchmark that runs the built program: a wrapper in the build tree gives it the paths
# the black-box tests have and takes the benchmark runner's place on its list.
function(drenot_add_benchmark_script name)
    cmake_parse_arguments(ARG "" "SCRIPT" "" ${ARGN})
    set(_wrapper "${CMAKE_CURRENT_BINARY_DIR}/${name}")
    file(GENERATE OUTPUT "${_wrapper}"
        CONTENT "#!/bin/sh\n# Generated: runs ${ARG_SCRIPT} against the built program.\nexport DRENOT_BINARY=\"$<TARGET_FILE:drenot>\" DRENOT_SOURCE_DIR=\"${CMAKE_SOURCE_DIR}\" DRENOT_BUILD_DIR=\"${CMAKE_BINARY_DIR}\" PYTHONDONTWRITEBYTECODE=1\nexec \"${DRENOT_PYTHON}\" \"${ARG_SCRIPT}\" \"$@\"\n"
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    set_property(GLOBAL APPEND PROPERTY DRENOT_BENCHMARK_SCRIPTS "${_wrapper}")
endfunction()
