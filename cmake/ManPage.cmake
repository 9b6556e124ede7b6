# Writes one manual page with help2man from a built program's --help and --version, in the
# language given: the program speaks the language of its stored settings, so each language
# has a settings folder of its own. The page is compressed as Debian keeps manual pages.
# Usage: cmake -DHELP2MAN=<help2man> -DPROGRAM=<program> -DNAME=<name> -DLANGUAGE=<en|it>
#   -DSECTION_NAME=<one line> -DWORK=<scratch folder> -DOUT=<page.1.gz> -P ManPage.cmake
cmake_minimum_required(VERSION 3.25)

set(user "${WORK}/${LANGUAGE}/user")
file(MAKE_DIRECTORY "${user}" "${WORK}/${LANGUAGE}/run")
file(WRITE "${user}/lotrax.ini" "[Main]\nLanguage=${LANGUAGE}\n")
set(page "${WORK}/${LANGUAGE}/${NAME}.1")
set(locale)
if(LANGUAGE STREQUAL "it")
    # help2man's own headings in Italian where its translations are installed.
    set(locale -L it_IT.UTF-8)
endif()
execute_process(
    COMMAND "${CMAKE_COMMAND}" -E env "CALPURNA_USER_DIR=${user}" "HOME=${WORK}/${LANGUAGE}"
        "XDG_RUNTIME_DIR=${WORK}/${LANGUAGE}/run" QT_QPA_PLATFORM=offscreen
        --unset=DISPLAY --unset=WAYLAND_DISPLAY
        "${HELP2MAN}" --no-info --section=1 "--name=${SECTION_NAME}" ${locale}
        "--output=${page}" "${PROGRAM}"
    RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "help2man ${NAME} (${LANGUAGE}) failed (${rc}): ${err}")
endif()
execute_process(COMMAND gzip -9nf "${page}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "gzip ${page} failed")
endif()
file(RENAME "${page}.gz" "${OUT}")
