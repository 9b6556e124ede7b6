# Builds the Debian package from the build tree, as scripts/package does, and checks it as a
# Debian desktop would take it: its files are the install rules' files; its control data
# names the libraries the binaries link, the Qt plugins they load and no conffiles; extracted
# into a root of its own, the workbench answers --help and --version and runs a sample project
# unattended, whose rows are read back; the metainfo, the desktop entry and the package pass
# their validators (lintian: no errors).
# Usage: cmake -DBUILD_DIR=<build> -DWORK_DIR=<scratch> -DSAMPLE=<calpurna-sample>
#   -P PackageTest.cmake
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")

function(run)
    cmake_parse_arguments(ARG "" "OUT;EXPECT" "COMMAND" ${ARGN})
    execute_process(COMMAND ${ARG_COMMAND} RESULT_VARIABLE rc OUTPUT_VARIABLE out
        ERROR_VARIABLE err TIMEOUT 600)
    if(NOT rc EQUAL 0)
        string(REPLACE ";" " " shown "${ARG_COMMAND}")
        message(FATAL_ERROR "${shown} failed (${rc}):\n${out}\n${err}")
    endif()
    if(ARG_OUT)
        set(${ARG_OUT} "${out}${err}" PARENT_SCOPE)
    endif()
endfunction()

function(expect_contains text what)
    string(FIND "${text}" "${what}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "\"${what}\" is missing from:\n${text}")
    endif()
endfunction()

# The package, into the test's own folder.
run(COMMAND cpack -G DEB --config "${BUILD_DIR}/CPackConfig.cmake" -B "${WORK_DIR}/cpack"
    -D "CPACK_OUTPUT_FILE_PREFIX=${WORK_DIR}")
file(GLOB debs "${WORK_DIR}/calpurna_*.deb")
list(LENGTH debs n)
if(NOT n EQUAL 1)
    message(FATAL_ERROR "expected one package in ${WORK_DIR}, found: ${debs}")
endif()
set(deb "${debs}")
file(STRINGS "${BUILD_DIR}/CMakeCache.txt" version REGEX "^CMAKE_PROJECT_VERSION:")
string(REGEX REPLACE "^[^=]*=" "" version "${version}")
get_filename_component(name "${deb}" NAME)
if(NOT name MATCHES "^calpurna_${version}-1_[a-z0-9]+\\.deb$")
    message(FATAL_ERROR "the package's name does not carry the project's version ${version}: ${name}")
endif()

# Its files are the files the install rules put under /usr.
run(COMMAND "${CMAKE_COMMAND}" -E env "DESTDIR=${WORK_DIR}/expected"
    "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix /usr)
file(GLOB_RECURSE expected RELATIVE "${WORK_DIR}/expected" LIST_DIRECTORIES false
    "${WORK_DIR}/expected/*")
list(TRANSFORM expected PREPEND "/")
run(COMMAND dpkg-deb -c "${deb}" OUT listing)
string(REPLACE "\n" ";" lines "${listing}")
set(packaged)
foreach(line ${lines})
    # "-rw-r--r-- root/root 123 2026-12-27 12:00 ./usr/bin/calpurna": files only.
    if(line MATCHES "^-[^ ]+ root/root +[0-9]+ [^ ]+ [^ ]+ \\.(/.*)$")
        list(APPEND packaged "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^-")
        message(FATAL_ERROR "a file not owned by root: ${line}")
    endif()
endforeach()
list(SORT expected)
list(SORT packaged)
if(NOT expected STREQUAL packaged)
    set(extra ${packaged})
    list(REMOVE_ITEM extra ${expected})
    set(missing ${expected})
    list(REMOVE_ITEM missing ${packaged})
    message(FATAL_ERROR "the package differs from the install rules\nnot installed by the rules: ${extra}\nnot in the package: ${missing}")
endif()
foreach(path
        /usr/bin/calpurna /usr/bin/calpurna-schedule /usr/share/calpurna/lang/en.lang
        /usr/share/applications/calpurna.desktop
        /usr/share/icons/hicolor/scalable/apps/calpurna.svg
        /usr/share/icons/hicolor/16x16/apps/calpurna.png
        /usr/share/icons/hicolor/22x22/apps/calpurna.png
        /usr/share/icons/hicolor/24x24/apps/calpurna.png
        /usr/share/icons/hicolor/32x32/apps/calpurna.png
        /usr/share/icons/hicolor/48x48/apps/calpurna.png
        /usr/share/icons/hicolor/64x64/apps/calpurna.png
        /usr/share/icons/hicolor/128x128/apps/calpurna.png
        /usr/share/icons/hicolor/256x256/apps/calpurna.png
        /usr/share/metainfo/org.brenvale.calpurna.metainfo.xml
        /usr/lib/systemd/user/calpurna-schedule.service
        /usr/share/doc/calpurna/copyright /usr/share/doc/calpurna/changelog.Debian.gz
        /usr/share/man/man1/calpurna.1.gz /usr/share/man/man1/calpurna-schedule.1.gz
        /usr/share/man/it/man1/calpurna.1.gz /usr/share/man/it/man1/calpurna-schedule.1.gz)
    list(FIND packaged "${path}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "not in the package: ${path}")
    endif()
endforeach()

# The control data: what the binaries link, what Qt loads at run time, the optional drivers;
# no conffiles and no maintainer script that would enable the service for anybody.
run(COMMAND dpkg-deb -f "${deb}" Depends OUT depends)
foreach(package libc6 libqt6core6 libqt6widgets6 qt6-qpa-plugins libqt6sql6-sqlite
        libqt6sql6-psql libqt6sql6-mysql libqt6sql6-odbc libqt6sql6-ibase
        qt6-image-formats-plugins libqt6svg6)
    expect_contains("${depends}" "${package}")
endforeach()
run(COMMAND dpkg-deb -f "${deb}" Recommends OUT recommends)
foreach(package odbc-postgresql odbc-mariadb mdbtools)
    expect_contains("${recommends}" "${package}")
endforeach()
run(COMMAND dpkg-deb -e "${deb}" "${WORK_DIR}/control")
foreach(script conffiles postinst preinst prerm postrm)
    if(EXISTS "${WORK_DIR}/control/${script}")
        message(FATAL_ERROR "the package has a ${script}")
    endif()
endforeach()

# Extracted into a root of its own: the programs start from there and find their data there.
set(root "${WORK_DIR}/root")
run(COMMAND dpkg -x "${deb}" "${root}")
file(READ "${root}/usr/lib/systemd/user/calpurna-schedule.service" unit)
expect_contains("${unit}" "ExecStart=/usr/bin/calpurna-schedule run\n")
set(home "${WORK_DIR}/home")
file(MAKE_DIRECTORY "${home}/run")
file(CHMOD "${home}/run" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
set(environment "${CMAKE_COMMAND}" -E env "HOME=${home}" "XDG_DATA_HOME=${home}/.local/share"
    "XDG_CONFIG_HOME=${home}/.config" "XDG_RUNTIME_DIR=${home}/run"
    --unset=CALPURNA_USER_DIR --unset=CALPURNA_SHARED_DIR --unset=CALPURNA_PROGRAM_DIR
    --unset=CALPURNA_TEMP_DIR --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=QT_QPA_PLATFORM)
run(COMMAND ${environment} "${root}/usr/bin/calpurna" --help OUT help)
expect_contains("${help}" "calpurna -h | --help")
run(COMMAND ${environment} "${root}/usr/bin/calpurna" --version OUT shown)
expect_contains("${shown}" "calpurna ${version}\n")
run(COMMAND ${environment} "${root}/usr/bin/calpurna-schedule" --version OUT shown)
expect_contains("${shown}" "calpurna-schedule ${version}\n")

# A sample project made by the build tree, run unattended by the extracted workbench, for the
# same user (the project's protected rows open with that user's installation key).
run(COMMAND ${environment} "${SAMPLE}" make "${WORK_DIR}/sample" 20)
run(COMMAND ${environment} "${root}/usr/bin/calpurna" "-n:${WORK_DIR}/sample/sample.tsp" OUT log)
# The phase takes the customers that have a city.
file(STRINGS "${WORK_DIR}/sample/clienti.csv" customers REGEX "^[0-9]+;[^;]*;[^;\r]+")
list(LENGTH customers wanted)
if(wanted LESS 10)
    message(FATAL_ERROR "the sample has ${wanted} customers with a city")
endif()
run(COMMAND ${environment} "${SAMPLE}" count "${WORK_DIR}/sample" OUT rows)
expect_contains("${rows}" "rows in CLIENTI: ${wanted}\n")

# The validators of the desktop.
run(COMMAND appstreamcli validate --no-net --strict
    "${root}/usr/share/metainfo/org.brenvale.calpurna.metainfo.xml")
run(COMMAND desktop-file-validate "${root}/usr/share/applications/calpurna.desktop" OUT said)
if(NOT said STREQUAL "")
    message(FATAL_ERROR "desktop-file-validate: ${said}")
endif()
find_program(lintian lintian)
if(lintian)
    run(COMMAND "${lintian}" --fail-on error "${deb}" OUT said)
    message(STATUS "lintian:\n${said}")
else()
    message(FATAL_ERROR "lintian is not installed (scripts/install-deps brings it)")
endif()

file(REMOVE_RECURSE "${WORK_DIR}")
