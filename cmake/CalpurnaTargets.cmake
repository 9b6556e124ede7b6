# Helpers that keep every area's target alike.

# calpurna_library(<target> DIR <folder> [DEPS <libs...>])
# One static library of all sources under <folder>; each subfolder of an area may be its own
# library so that parts of a layer build and test apart.
function(calpurna_library target)
    cmake_parse_arguments(ARG "" "DIR" "DEPS;PCH" ${ARGN})
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
        "${ARG_DIR}/*.cpp" "${ARG_DIR}/*.h" "${ARG_DIR}/*.c")
    if(NOT srcs)
        # An area whose code has not arrived yet still links as an empty library.
        set(empty "${CMAKE_CURRENT_BINARY_DIR}/${target}_empty.cpp")
        file(WRITE "${empty}" "")
        set(srcs "${empty}")
    endif()
    add_library(${target} STATIC ${srcs})
    target_include_directories(${target} PUBLIC "${CMAKE_SOURCE_DIR}/src")
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
    if(ARG_PCH)
        target_precompile_headers(${target} PRIVATE ${ARG_PCH})
    else()
        target_precompile_headers(${target} PRIVATE
            <QString> <QStringList> <QByteArray> <QVariant> <QDateTime> <QHash>
            <vector> <string> <memory> <functional> <algorithm>)
    endif()
endfunction()

# calpurna_test(<name> DIR <folder> DEPS <libs...>)
# One GoogleTest executable for the tests of one area; each TEST is its own CTest entry.
function(calpurna_test name)
    cmake_parse_arguments(ARG "" "DIR" "DEPS" ${ARGN})
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${ARG_DIR}/*.cpp" "${ARG_DIR}/*.h")
    if(NOT srcs)
        return()
    endif()
    add_executable(${name} ${srcs})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} calpurna_testsupport GTest::gtest GTest::gmock)
    target_precompile_headers(${name} REUSE_FROM calpurna_testsupport)
    # Fixtures are found through the source path compiled into the test support library.
    set(env "QT_QPA_PLATFORM=offscreen")
    gtest_discover_tests(${name}
        TEST_FILTER "-*/Firebird*:*/FB"
        DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "${env}"
        WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
    # Firebird now and then fails DDL when several sessions change metadata at once ("Table
    # unknown" right after a committed CREATE TABLE), so its cases take turns on the server
    # while every other test runs in parallel with them. A test that uses the Firebird server
    # ends its name in "/Firebird" or "/FB".
    gtest_discover_tests(${name}
        TEST_FILTER "*/Firebird*:*/FB"
        DISCOVERY_TIMEOUT 60
        PROPERTIES RESOURCE_LOCK firebird ENVIRONMENT "${env}"
        WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
endfunction()
