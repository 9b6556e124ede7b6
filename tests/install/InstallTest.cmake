# Installs the build into a prefix of its own and checks what a desktop and a user find
# there: both programs, the data, the desktop entry and its icon where the XDG conventions put
# them; the installed workbench answers --help, and finds its data beside itself (a language
# table changed in the prefix shows in what it says, in a home of its own).
# Usage: cmake -DBUILD_DIR=<build> -DWORK_DIR=<scratch> -P InstallTest.cmake
cmake_minimum_required(VERSION 3.25)

set(prefix "${WORK_DIR}/prefix")
set(home "${WORK_DIR}/home")
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${home}")

execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}"
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cmake --install failed (${rc}):\n${out}\n${err}")
endif()

foreach(path
        bin/calpurna
        bin/calpurna-schedule
        share/calpurna/lang/en.lang
        share/calpurna/lang/de.lang
        share/calpurna/lang/fr.lang
        share/calpurna/lang/sp.lang
        share/calpurna/lang/ci.lang
        share/calpurna/lang/ru.lang
        share/applications/calpurna.desktop
        share/icons/hicolor/scalable/apps/calpurna.svg
        share/icons/hicolor/128x128/apps/calpurna.png)
    if(NOT EXISTS "${prefix}/${path}")
        message(FATAL_ERROR "not installed: ${path}")
    endif()
endforeach()
foreach(program calpurna calpurna-schedule)
    if(IS_DIRECTORY "${prefix}/bin/${program}")
        message(FATAL_ERROR "bin/${program} is a folder")
    endif()
endforeach()

# The entry starts the installed program by name, with the icon of the same name.
file(READ "${prefix}/share/applications/calpurna.desktop" entry)
foreach(line "[Desktop Entry]" "Type=Application" "Name=Calpurna" "Exec=calpurna" "Icon=calpurna"
        "Terminal=false")
    string(FIND "${entry}" "${line}\n" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "the desktop entry lacks the line \"${line}\":\n${entry}")
    endif()
endforeach()
find_program(validate desktop-file-validate)
if(validate)
    execute_process(COMMAND "${validate}" "${prefix}/share/applications/calpurna.desktop"
        RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "desktop-file-validate: ${out}${err}")
    endif()
endif()

set(environment "HOME=${home}" "XDG_DATA_HOME=${home}/.local/share"
    "XDG_CONFIG_HOME=${home}/.config" "XDG_RUNTIME_DIR=${home}/run" QT_QPA_PLATFORM=offscreen
    --unset=CALPURNA_USER_DIR --unset=CALPURNA_SHARED_DIR --unset=CALPURNA_PROGRAM_DIR
    --unset=CALPURNA_TEMP_DIR --unset=DISPLAY --unset=WAYLAND_DISPLAY)
file(MAKE_DIRECTORY "${home}/run")
file(CHMOD "${home}/run" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

execute_process(COMMAND "${CMAKE_COMMAND}" -E env ${environment} "${prefix}/bin/calpurna" --help
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "calpurna --help exited with ${rc}:\n${out}\n${err}")
endif()
string(FIND "${out}" "calpurna -h | --help" at)
if(at EQUAL -1)
    message(FATAL_ERROR "calpurna --help printed no usage:\n${out}\n${err}")
endif()

# The data comes from the prefix, not from the source tree the build was made from: a text of
# the installed English table, changed here, is what the program prints. The start moves a
# folder of the older name (the settings say English) and says so in that text.
set(table "${prefix}/share/calpurna/lang/en.lang")
file(READ "${table}" english)
string(REPLACE "IDS_FOLDMOVE1=Folder moved to the new name:" "IDS_FOLDMOVE1=Moved, as the installed table says:"
    english "${english}")
file(WRITE "${table}" "${english}")
file(WRITE "${home}/.local/share/Brenvale/LOTRAX/lotrax.ini" "[Main]\nLanguage=en\n")
file(WRITE "${home}/broken.tsp" "not a project\n")
execute_process(COMMAND "${CMAKE_COMMAND}" -E env ${environment} "${prefix}/bin/calpurna"
        "${home}/broken.tsp"
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
string(FIND "${err}" "Moved, as the installed table says: ${home}/.local/share/Brenvale/LOTRAX" at)
if(at EQUAL -1)
    message(FATAL_ERROR "the installed program did not read its installed data (exit ${rc}):\n${out}\n${err}")
endif()
if(NOT EXISTS "${home}/.local/share/calpurna/user/lotrax.ini")
    message(FATAL_ERROR "the folder of the older name was not moved")
endif()

file(REMOVE_RECURSE "${WORK_DIR}")
