# Helpers that keep every area's target alike.

# Build time is a budget. Two things keep a clean build short:
# - One precompiled header of the Qt and standard headers for every library and program,
#   made once by the first library (which links Qt Core only) and reused by all the others.
#   GCC takes a precompiled header made with fewer macros than the file that includes it as
#   long as the extra ones (QT_SQL_LIB, QT_WIDGETS_LIB, a target's own) do not occur in the
#   headers it holds, which is so for the Qt modules' libraries macros and Qt Core's headers.
#   The test executables share one of their own that adds GoogleTest (tests/CMakeLists.txt).
# - With CALPURNA_UNITY_BUILD each target compiles its sources in batches (a unity build), so
#   that the headers the files of a batch share are read, and the precompiled header loaded,
#   once per batch instead of once per file. Without it every file compiles on its own (a
#   quicker rebuild of one file while working on it). scripts/build, and so CI, turns it on.
#   A target whose files still share file-local names says NO_UNITY until they are made
#   unique.
option(CALPURNA_UNITY_BUILD "Compile the sources of each target in batches" OFF)
set(CALPURNA_UNITY_BATCH_SIZE 8 CACHE STRING "Sources per batch of a unity build")

# The Qt and standard headers that nearly every file of the code base reads.
set(CALPURNA_PCH_HEADERS
    <QString> <QStringList> <QByteArray> <QVariant> <QDateTime> <QHash>
    <vector> <string> <memory> <functional> <algorithm>)

# _calpurna_unity(<target> <no-unity>)
function(_calpurna_unity target no_unity)
    if(CALPURNA_UNITY_BUILD AND NOT no_unity)
        set_target_properties(${target} PROPERTIES
            UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${CALPURNA_UNITY_BATCH_SIZE})
        # In a batch each file is an included one, and GCC takes a test fixture in its
        # anonymous namespace for a header's type: a warning with no meaning here.
        if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
            target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
        endif()
    endif()
endfunction()

# calpurna_pch(<target>)
# Gives <target> the code base's precompiled header: the first caller makes it, every later
# one reuses it. The first caller links Qt Core only and has no compile definitions of its
# own (calpurna_platform_rtl, the first library of the first area).
function(calpurna_pch target)
    get_property(owner GLOBAL PROPERTY CALPURNA_PCH_OWNER)
    if(owner)
        target_precompile_headers(${target} REUSE_FROM ${owner})
    else()
        target_precompile_headers(${target} PRIVATE ${CALPURNA_PCH_HEADERS})
        set_property(GLOBAL PROPERTY CALPURNA_PCH_OWNER ${target})
    endif()
endfunction()

# calpurna_library(<target> [DIR <folder>] [DEPS <libs...>] [PCH <headers...>] [NO_UNITY])
# One static library of all sources under <folder> (by default the folder of the calling
# CMakeLists.txt); each subfolder of an area may be its own library so that parts of a layer
# build and test apart. The library takes its place in the layer order (calpurna_layer).
function(calpurna_library target)
    cmake_parse_arguments(ARG "NO_UNITY" "DIR" "DEPS;PCH" ${ARGN})
    if(NOT ARG_DIR)
        set(ARG_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    endif()
    get_filename_component(dir "${ARG_DIR}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.h" "${dir}/*.c")
    if(NOT srcs)
        # An area whose code has not arrived yet still links as an empty library.
        set(empty "${CMAKE_CURRENT_BINARY_DIR}/${target}_empty.cpp")
        file(WRITE "${empty}" "// No sources yet.\n")
        set(srcs "${empty}")
    endif()
    add_library(${target} STATIC ${srcs})
    target_include_directories(${target} PUBLIC "${CMAKE_SOURCE_DIR}/src")
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
    calpurna_layer(${target} "${dir}")
    if(ARG_PCH)
        target_precompile_headers(${target} PRIVATE ${ARG_PCH})
    else()
        calpurna_pch(${target})
    endif()
    _calpurna_unity(${target} "${ARG_NO_UNITY}")
endfunction()

# calpurna_program(<target> SOURCES <files...> DEPS <libs...>)
# One of the two programs: a thin entry point over the libraries, installed. A program
# defined with the core halves (the scheduler service) is headless and is checked so.
function(calpurna_program target)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_executable(${target} ${ARG_SOURCES})
    target_link_libraries(${target} PRIVATE ${ARG_DEPS})
    calpurna_pch(${target})
    install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    # The version (--version) on the entry point only: a definition on the whole target
    # would not match its precompiled header.
    set_source_files_properties(${ARG_SOURCES} PROPERTIES
        COMPILE_DEFINITIONS "CALPURNA_VERSION=\"${PROJECT_VERSION}\"")
    foreach(src ${ARG_SOURCES})
        get_filename_component(path "${src}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
        calpurna_layer(${target} "${path}")
    endforeach()
endfunction()

# calpurna_layer(<target> <path>)
# Records that the sources under <path> (a folder or one file) belong to <target>, in the
# order of definition and in the half named by CALPURNA_HALF ("core" or "ui"), which the
# top-level CMakeLists.txt sets before each run of areas. The entry also names the folder the
# top-level CMakeLists.txt added (add_subdirectory) to define it: the order that the layer
# check prints is the order of those folders.
function(calpurna_layer target path)
    if(NOT CALPURNA_HALF MATCHES "^(core|ui)$")
        message(FATAL_ERROR "${target}: CALPURNA_HALF must be core or ui, not '${CALPURNA_HALF}'")
    endif()
    file(RELATIVE_PATH rel "${CMAKE_SOURCE_DIR}/src" "${path}")
    set(added "${CMAKE_CURRENT_SOURCE_DIR}")
    while(NOT added STREQUAL CMAKE_SOURCE_DIR)
        get_directory_property(parent DIRECTORY "${added}" PARENT_DIRECTORY)
        if(parent STREQUAL CMAKE_SOURCE_DIR)
            break()
        endif()
        set(added "${parent}")
    endwhile()
    if(added STREQUAL CMAKE_SOURCE_DIR)
        # Defined by the top-level CMakeLists.txt itself: the target is its own step.
        set(layer "${rel}")
    else()
        file(RELATIVE_PATH layer "${CMAKE_SOURCE_DIR}/src" "${added}")
    endif()
    set_property(GLOBAL APPEND PROPERTY CALPURNA_LAYERS
        "${target}|${CALPURNA_HALF}|${rel}|${layer}")
endfunction()

# Sets <out> to the targets that <target> names in its own link libraries (not for an imported
# or interface target) and in its link interface; generator expressions are read for the
# target names they may yield.
function(_calpurna_linked_names target out)
    get_target_property(imported ${target} IMPORTED)
    get_target_property(type ${target} TYPE)
    set(libs "")
    if(NOT imported AND NOT type STREQUAL "INTERFACE_LIBRARY")
        get_target_property(direct ${target} LINK_LIBRARIES)
        if(direct)
            list(APPEND libs ${direct})
        endif()
    endif()
    get_target_property(iface ${target} INTERFACE_LINK_LIBRARIES)
    if(iface)
        list(APPEND libs ${iface})
    endif()
    set(found "")
    foreach(item IN LISTS libs)
        string(REGEX MATCHALL "[A-Za-z0-9_.+-]+(::[A-Za-z0-9_.+-]+)*" names "${item}")
        foreach(name IN LISTS names)
            if(TARGET ${name})
                list(APPEND found ${name})
            endif()
        endforeach()
    endforeach()
    set(${out} "${found}" PARENT_SCOPE)
endfunction()

# The targets <target> links, directly or through the link interfaces of what it links.
function(_calpurna_link_closure target out)
    set(seen "")
    set(queue ${target})
    while(queue)
        list(POP_FRONT queue t)
        if(t IN_LIST seen OR NOT TARGET ${t})
            continue()
        endif()
        list(APPEND seen ${t})
        get_target_property(aliased ${t} ALIASED_TARGET)
        if(aliased)
            list(APPEND queue ${aliased})
            continue()
        endif()
        _calpurna_linked_names(${t} names)
        foreach(name IN LISTS names)
            if(NOT name IN_LIST seen)
                list(APPEND queue ${name})
            endif()
        endforeach()
    endwhile()
    list(REMOVE_ITEM seen ${target})
    set(${out} "${seen}" PARENT_SCOPE)
endfunction()

# Sets <out> to the layer targets (<layered>) that <target> links itself: its own link
# libraries and those of any helper target that is not a layer (an INTERFACE library such as
# calpurna_platform), but not what the layer targets it reaches link in their turn.
function(_calpurna_layer_links target layered out)
    set(seen ${target})
    set(found "")
    set(queue ${target})
    while(queue)
        list(POP_FRONT queue t)
        get_target_property(aliased ${t} ALIASED_TARGET)
        if(aliased)
            set(t ${aliased})
        endif()
        get_target_property(imported ${t} IMPORTED)
        if(imported)
            continue()
        endif()
        _calpurna_linked_names(${t} names)
        foreach(name IN LISTS names)
            if(name IN_LIST seen)
                continue()
            endif()
            list(APPEND seen ${name})
            if(name IN_LIST layered)
                list(APPEND found ${name})
            else()
                list(APPEND queue ${name})
            endif()
        endforeach()
    endwhile()
    set(${out} "${found}" PARENT_SCOPE)
endfunction()

# Sets <out> to the include directories a compilation of <target> searches that lie in the
# source tree (or hold it), in the compiler's order: the target's own, then those its link
# closure <linked> passes on. Only $<BUILD_INTERFACE:...> of the generator expressions is read.
function(_calpurna_include_dirs target linked out)
    get_target_property(dirs ${target} INCLUDE_DIRECTORIES)
    if(NOT dirs)
        set(dirs "")
    endif()
    foreach(t IN LISTS linked)
        get_target_property(iface ${t} INTERFACE_INCLUDE_DIRECTORIES)
        if(iface)
            list(APPEND dirs ${iface})
        endif()
    endforeach()
    set(kept "")
    foreach(dir IN LISTS dirs)
        string(REGEX REPLACE "^\\$<BUILD_INTERFACE:(.*)>$" "\\1" dir "${dir}")
        if(dir MATCHES "\\$<" OR NOT IS_ABSOLUTE "${dir}")
            continue()
        endif()
        cmake_path(NORMAL_PATH dir)
        cmake_path(IS_PREFIX CMAKE_SOURCE_DIR "${dir}" NORMALIZE inside)
        cmake_path(IS_PREFIX dir "${CMAKE_SOURCE_DIR}" NORMALIZE holds)
        if((inside OR holds) AND NOT dir IN_LIST kept)
            list(APPEND kept "${dir}")
        endif()
    endforeach()
    set(${out} "${kept}" PARENT_SCOPE)
endfunction()

# calpurna_write_layers(<file>)
# Writes the layer order for scripts/check-layers.cmake: one line per library or program, in
# order, with fields separated by "|":
#   target | half | path under src | folder added by the top-level CMakeLists.txt
#   | the Qt targets it links, directly or not | the layer targets it links itself
#   | the include directories its compilations search
# (the lists comma-separated). Called once every area is added.
function(calpurna_write_layers file)
    get_property(layers GLOBAL PROPERTY CALPURNA_LAYERS)
    set(layered "")
    foreach(entry IN LISTS layers)
        string(REGEX REPLACE "\\|.*" "" target "${entry}")
        list(APPEND layered ${target})
    endforeach()
    set(text "")
    foreach(entry IN LISTS layers)
        string(REGEX REPLACE "\\|.*" "" target "${entry}")
        _calpurna_link_closure(${target} linked)
        set(qt ${linked})
        list(FILTER qt INCLUDE REGEX "^Qt[0-9]*::")
        list(SORT qt)
        list(JOIN qt "," qt)
        _calpurna_layer_links(${target} "${layered}" links)
        list(JOIN links "," links)
        _calpurna_include_dirs(${target} "${linked}" dirs)
        list(JOIN dirs "," dirs)
        string(APPEND text "${entry}|${qt}|${links}|${dirs}\n")
    endforeach()
    file(WRITE "${file}" "${text}")
endfunction()

# calpurna_test(<name> DIR <folder> DEPS <libs...> [NO_UNITY] [ONLY <gtest patterns...>])
# One GoogleTest executable for the tests of one area; each TEST is its own CTest entry. With
# ONLY, the tests those patterns name are the entries, but for Firebird's (the thread-
# sanitizer build's selection, tests/tsan/ThreadedTests.cmake).
function(calpurna_test name)
    cmake_parse_arguments(ARG "NO_UNITY" "DIR" "DEPS;ONLY" ${ARGN})
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${ARG_DIR}/*.cpp" "${ARG_DIR}/*.h")
    if(NOT srcs)
        return()
    endif()
    add_executable(${name} ${srcs})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} calpurna_testsupport GTest::gtest GTest::gmock)
    target_precompile_headers(${name} REUSE_FROM calpurna_testsupport)
    _calpurna_unity(${name} "${ARG_NO_UNITY}")
    # Fixtures are found through the source path compiled into the test support library.
    set(env "QT_QPA_PLATFORM=offscreen")
    if(ARG_ONLY)
        list(JOIN ARG_ONLY ":" only)
        gtest_discover_tests(${name}
            TEST_FILTER "${only}-*/Firebird*:*/FB"
            DISCOVERY_TIMEOUT 60
            PROPERTIES ENVIRONMENT "${env}"
            WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
        return()
    endif()
    gtest_discover_tests(${name}
        TEST_FILTER "-*/Firebird*:*/FB"
        DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "${env}"
        WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
    # Firebird now and then fails DDL when several sessions change one database's metadata at
    # once ("Table unknown" right after a committed CREATE TABLE). Each test program has a
    # database of its own (tests/common), so a program's Firebird cases take turns on theirs
    # while every other test, those of other programs on their own databases too, runs in
    # parallel with them. A test that uses the Firebird server ends its name in "/Firebird" or
    # "/FB".
    gtest_discover_tests(${name}
        TEST_FILTER "*/Firebird*:*/FB"
        DISCOVERY_TIMEOUT 60
        PROPERTIES RESOURCE_LOCK firebird_${name} ENVIRONMENT "${env}"
        WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
endfunction()
