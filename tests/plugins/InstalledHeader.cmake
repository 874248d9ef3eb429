# Installs the plugin header into a fresh prefix with `cmake --install` and compiles a plugin
# against the installed copy as C99 with every warning an error.
# Arguments: BUILD_DIR, PREFIX, C_COMPILER, SOURCE.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}" --component plugin_api
                RESULT_VARIABLE installed)
if(NOT installed EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${installed}")
endif()
if(NOT EXISTS "${PREFIX}/include/drenot/PalvorPlugin.h")
    message(FATAL_ERROR "the header is not at ${PREFIX}/include/drenot/PalvorPlugin.h")
endif()
execute_process(COMMAND "${C_COMPILER}" -std=c99 -Wall -Wextra -pedantic -Werror -fsyntax-only
                        -I "${PREFIX}/include" "${SOURCE}"
                RESULT_VARIABLE compiled)
if(NOT compiled EQUAL 0)
    message(FATAL_ERROR "the plugin does not compile against the installed header")
endif()
