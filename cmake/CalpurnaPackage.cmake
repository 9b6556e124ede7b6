# What a Debian desktop expects of the installed programs besides the binaries and the data,
# as install rules that `cmake --install` and the Debian package share: the icons at every
# size of the hicolor theme (rendered from the SVG with rsvg-convert, librsvg2-bin), the
# AppStream metainfo, the manual pages in English and Italian (help2man, from the built
# programs' --help and --version), the scheduler's systemd user unit (shipped, enabled by
# nobody), the copyright and the changelog. Then the package itself: `scripts/package`
# runs CPack's DEB generator over these rules.

set(CALPURNA_DEB_VERSION "${PROJECT_VERSION}-1")

# Icons. Without rsvg-convert only the 128 px picture kept in the tree installs.
find_program(CALPURNA_RSVG_CONVERT rsvg-convert)
if(CALPURNA_RSVG_CONVERT)
    set(pictures)
    foreach(size 16 22 24 32 48 64 128 256)
        set(png "${CMAKE_BINARY_DIR}/icons/${size}x${size}/calpurna.png")
        add_custom_command(OUTPUT "${png}"
            COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_BINARY_DIR}/icons/${size}x${size}"
            COMMAND "${CALPURNA_RSVG_CONVERT}" -w ${size} -h ${size} -o "${png}"
                "${CMAKE_SOURCE_DIR}/desktop/calpurna.svg"
            DEPENDS "${CMAKE_SOURCE_DIR}/desktop/calpurna.svg" VERBATIM)
        list(APPEND pictures "${png}")
        install(FILES "${png}" DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
    endforeach()
    add_custom_target(calpurna_icons ALL DEPENDS ${pictures})
else()
    message(STATUS "rsvg-convert not found: only the 128 px icon installs")
    install(FILES desktop/calpurna-128.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/128x128/apps RENAME calpurna.png)
endif()

configure_file(desktop/org.brenvale.calpurna.metainfo.xml.in
    "${CMAKE_BINARY_DIR}/desktop/org.brenvale.calpurna.metainfo.xml" @ONLY)
install(FILES "${CMAKE_BINARY_DIR}/desktop/org.brenvale.calpurna.metainfo.xml"
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Manual pages: each program's --help in the language of a settings folder of its own.
find_program(CALPURNA_HELP2MAN help2man)
if(CALPURNA_HELP2MAN)
    set(pages)
    set(summary_en_calpurna "data import and SQL workbench")
    set(summary_en_calpurna-schedule "the scheduler service of the Calpurna workbench")
    set(summary_it_calpurna "banco di importazione dati e SQL")
    set(summary_it_calpurna-schedule "il servizio di pianificazione del banco Calpurna")
    foreach(language en it)
        foreach(program calpurna calpurna-schedule)
            set(page "${CMAKE_BINARY_DIR}/man/${language}/${program}.1.gz")
            add_custom_command(OUTPUT "${page}"
                COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_BINARY_DIR}/man/${language}"
                COMMAND "${CMAKE_COMMAND}" "-DHELP2MAN=${CALPURNA_HELP2MAN}"
                    "-DPROGRAM=$<TARGET_FILE:${program}>" "-DNAME=${program}"
                    "-DLANGUAGE=${language}" "-DSECTION_NAME=${summary_${language}_${program}}"
                    "-DWORK=${CMAKE_BINARY_DIR}/man/work" "-DOUT=${page}"
                    -P "${CMAKE_SOURCE_DIR}/cmake/ManPage.cmake"
                DEPENDS ${program} "${CMAKE_SOURCE_DIR}/cmake/ManPage.cmake"
                    "${CMAKE_SOURCE_DIR}/data/lang/en.lang"
                VERBATIM)
            list(APPEND pages "${page}")
            if(language STREQUAL "en")
                install(FILES "${page}" DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
            else()
                install(FILES "${page}" DESTINATION ${CMAKE_INSTALL_MANDIR}/${language}/man1)
            endif()
        endforeach()
    endforeach()
    add_custom_target(calpurna_manpages ALL DEPENDS ${pages})
else()
    message(STATUS "help2man not found: the manual pages are not made")
endif()

# The scheduler's user unit names the installed program, so it is written when installing,
# with the prefix of that install. It goes where systemd looks for the units of every user;
# the package enables it for nobody ("calpurna-schedule -install" does that for its user).
install(CODE "
    set(unit \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/lib/systemd/user/calpurna-schedule.service\")
    set(CALPURNA_SCHEDULE_PROGRAM \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/calpurna-schedule\")
    message(STATUS \"Installing: \${unit}\")
    configure_file(\"${CMAKE_SOURCE_DIR}/desktop/calpurna-schedule.service.in\" \"\${unit}\" @ONLY)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${unit}\")
")

# The copyright and the changelog, where Debian keeps a package's documents.
configure_file(desktop/debian/changelog.in "${CMAKE_BINARY_DIR}/debian/changelog.Debian" @ONLY)
add_custom_command(OUTPUT "${CMAKE_BINARY_DIR}/debian/changelog.Debian.gz"
    COMMAND gzip -9nkf "${CMAKE_BINARY_DIR}/debian/changelog.Debian"
    DEPENDS "${CMAKE_BINARY_DIR}/debian/changelog.Debian" VERBATIM)
add_custom_target(calpurna_changelog ALL DEPENDS "${CMAKE_BINARY_DIR}/debian/changelog.Debian.gz")
install(FILES desktop/debian/copyright "${CMAKE_BINARY_DIR}/debian/changelog.Debian.gz"
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/calpurna)

# The package. Its dependencies: what dpkg-shlibdeps finds the binaries linked to, and what
# Qt loads at run time, which that cannot see: the platform plugins, the SQL drivers the
# program opens and the image and SVG plugins. The ODBC drivers and MDB Tools serve only the
# connections that use them.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME calpurna)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "The Calpurna developers")
set(CPACK_PACKAGE_CONTACT "Calpurna maintainers <maintainers@users.noreply.c-seed-02256eda.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "data import and SQL workbench with a scheduler service")
# CPack writes the summary as the synopsis line, then this text.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Calpurna moves data between databases and files: the user connects an origin
and a destination, maps their fields with rules, runs the import and looks at
the result in grids. A project keeps it all and runs again from the window,
the command line or the scheduler service calpurna-schedule, a systemd user
unit.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Install with DESTDIR, so that install rules that name the prefix (the unit) see /usr.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION database)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_COMPRESSION_TYPE gzip)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libqt6sql6-sqlite, libqt6sql6-psql, \
libqt6sql6-mysql, libqt6sql6-odbc, libqt6sql6-ibase, qt6-image-formats-plugins, libqt6svg6")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "odbc-postgresql, odbc-mariadb, libsqliteodbc, \
odbc-mdbtools, mdbtools")
set(CPACK_OUTPUT_FILE_PREFIX "${CMAKE_BINARY_DIR}")
set(CPACK_PACKAGE_DIRECTORY "${CMAKE_BINARY_DIR}/package")
include(CPack)
