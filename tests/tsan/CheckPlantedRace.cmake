# Runs the planted race (PROGRAM) and passes only when the thread sanitizer reports it: a data
# race naming the function that races, and the sanitizer's exit status (66).
execute_process(COMMAND "${PROGRAM}" RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(FIND "${err}" "WARNING: ThreadSanitizer: data race" at)
string(FIND "${err}" "plantedRaceAdd" named)
if(at EQUAL -1 OR named EQUAL -1 OR NOT status EQUAL 66)
    message(FATAL_ERROR "The planted data race was not reported (exit status ${status}):\n${err}")
endif()
message(STATUS "The planted data race was reported, as it must be.")
