# The layer check fails on a tree with planted violations and names each of them, and only
# them: the fixture's comments say which includes are planted and which are allowed. The fixture is configured with the project's own CMake helpers, so the link closure
# that the check reads is the one the real build writes.
#
# Usage: cmake -DREPO=<source tree> -DWORK_DIR=<scratch folder> -DGENERATOR=<generator>
#              -DQt6_DIR=<folder> -P PlantedViolationsTest.cmake

set(fixture "${REPO}/tests/layers/fixtures/planted")
file(REMOVE_RECURSE "${WORK_DIR}")
execute_process(
    COMMAND "${CMAKE_COMMAND}" -S "${fixture}" -B "${WORK_DIR}" -G "${GENERATOR}"
        "-DQt6_DIR=${Qt6_DIR}" "-DCALPURNA_CMAKE_DIR=${REPO}/cmake"
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the fixture does not configure:\n${out}\n${err}")
endif()

execute_process(
    COMMAND "${CMAKE_COMMAND}" "-DLAYERS=${WORK_DIR}/calpurna-layers.txt"
        "-DSOURCE_DIR=${fixture}/src" -P "${REPO}/scripts/check-layers.cmake"
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(report "${out}${err}")
message("${report}")
if(rc EQUAL 0)
    message(FATAL_ERROR "the check passed a tree with planted violations")
endif()

# One line per planted violation, named by its kind: a core half after a ui half, a core half
# that links Qt Gui or Widgets, a link to a later target, an include of a later area written
# from src/, relative to the file, in angle brackets, or found through an include directory,
# an include of the program's own area from another area, and a file outside every target. The order comes first, the count last.
set(expected
    "layers: order (core) low/core high/core top/core app/core (ui) low/ui (core) late/core"
    "layers: fx_low (low/core) links fx_top (top/core), which comes after it"
    "layers: core half fx_high (high/core) links Qt6::Gui"
    "layers: core half fx_late (late/core) comes after the ui half fx_low_ui"
    "layers: core half fx_late (late/core) links Qt6::Gui"
    "layers: core half fx_late (late/core) links Qt6::Widgets"
    "layers: src/high/core/High.cpp (fx_high) includes \"low/ui/LowUi.h\" of fx_low_ui, which comes after it"
    "layers: src/low/core/Angle.cpp (fx_low) includes <high/core/High.h> of fx_high, which comes after it"
    "layers: src/low/core/ByFolder.cpp (fx_low) includes \"High.h\" (src/high/core/High.h) of fx_high, which comes after it"
    "layers: src/low/core/Low.cpp (fx_low) includes \"high/core/High.h\" of fx_high, which comes after it"
    "layers: src/low/ui/LowUi.cpp (fx_low_ui) includes \"app/core/App.h\" of fx_app, in the program's own area app/, which no other area includes"
    "layers: src/low/core/Relative.cpp (fx_low) includes \"../../high/core/High.h\" (src/high/core/High.h) of fx_high, which comes after it"
    "layers: src/stray/Stray.cpp belongs to no library or program"
    "layers: 12 violation(s) of the layer order (6 libraries and programs)")
set(missing "")
foreach(line IN LISTS expected)
    string(FIND "${report}" "${line}" at)
    if(at EQUAL -1)
        string(APPEND missing "\n  ${line}")
    endif()
endforeach()
if(missing)
    message(FATAL_ERROR "the check did not report:${missing}")
endif()
string(REGEX MATCHALL "layers: " reported "${report}")
list(LENGTH reported n)
list(LENGTH expected want)
if(NOT n EQUAL want)
    message(FATAL_ERROR "the check reported ${n} lines where ${want} were planted")
endif()
