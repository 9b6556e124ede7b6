# The thread-sanitizer build (CALPURNA_TSAN): the test executables that hold the tests which
# start threads, and of each only those tests, so that the sanitizer's slower run stays short.
# The threads are the read-ahead of a batch move's origin, the held inserts that a thread
# writes into SQLite, the SQLite table writer's statements, the MariaDB load beside the next block (of the batch move and of held rows), the checks and the first pass of
# a large text in parts, a run's worker threads (query rules, Firebase writes), the paging
# workers of a remote table, the query model's reloads of its table sources, a statement
# cancelled from another thread and a connection lent to a worker (the query editor's runs
# with Stop). Firebird's cases are left out: they run the same threaded code as the other
# databases' cases, one at a time on the server.
#
# Left out as well: the worker-wait test whose threads must still be waiting on a lock two
# seconds after their run began, which the sanitizer's slower run cannot be sure of.
#
# A new test that starts one of the program's threads belongs here; a pattern that no longer
# names a test fails the check "Tsan.Selection.<executable>".

# Every executable here, and the planted race, reads its sanitizer options and the suppression
# file from TsanOptions.cpp.
set(tsan_options "${CMAKE_CURRENT_SOURCE_DIR}/tsan/TsanOptions.cpp")
set_source_files_properties("${tsan_options}" PROPERTIES
    COMPILE_DEFINITIONS CALPURNA_TSAN_SUPPRESSIONS="${CMAKE_CURRENT_SOURCE_DIR}/tsan/tsan.supp"
    SKIP_PRECOMPILE_HEADERS ON SKIP_UNITY_BUILD_INCLUSION ON)

# calpurna_threaded_test(<name> DIR <folder> DEPS <libs...> ONLY <gtest patterns...>)
function(calpurna_threaded_test name)
    cmake_parse_arguments(ARG "" "DIR" "DEPS;ONLY" ${ARGN})
    calpurna_test(${name} DIR ${ARG_DIR} DEPS ${ARG_DEPS} ONLY ${ARG_ONLY})
    target_sources(${name} PRIVATE "${tsan_options}")
    list(JOIN ARG_ONLY ":" patterns)
    add_test(NAME Tsan.Selection.${name}
        COMMAND "${CMAKE_COMMAND}" "-DPROGRAM=$<TARGET_FILE:${name}>" "-DPATTERNS=${patterns}"
            -P "${CMAKE_CURRENT_SOURCE_DIR}/tsan/CheckSelection.cmake")
endfunction()

calpurna_threaded_test(test_platform_db DIR platform/db DEPS calpurna_platform_db ONLY
    "BatchMoveReadAhead.*"
    "TextFileBytes.*"
    "MariaDbBulkTest.*"
    "Drivers/QueryTest.*/SQLite"
    # The SQLite table writer's thread.
    "Drivers/BatchMoveTableTest.*/SQLite"
    "Drivers/Cancel.*/SQLite" "Drivers/Cancel.*/PostgreSQL" "Drivers/Cancel.*/MariaDB"
    # A long sort on workers.
    "LiveSort.*" "LiveFilter.*")
set_source_files_properties(platform/db/MariaDbBulkTest.cpp PROPERTIES
    INCLUDE_DIRECTORIES "${LIBMARIADB_INCLUDE_DIRS}")

calpurna_threaded_test(test_endpoints DIR endpoints DEPS calpurna_endpoints calpurna_engine ONLY
    # The first pass in parts, and the next block read and written on a thread of its own.
    "TextReader.ALargeFile*" "TextReader.BlocksReadAhead*")

calpurna_threaded_test(test_engine DIR engine DEPS calpurna_engine calpurna_grid_core ONLY
    # The worker threads.
    "ThreadFB.*" "ThreadQuerySqlite.*" "ThreadQueryPostgres.*" "ThreadStart.*"
    "Servers/WorkerWait.AThreadsFailure*" "Wiring.*" "QueryRule.Threaded*" "FirebaseDest.*" "FirebaseRun.*"
    # A remote-table origin read in pages by the paging workers.
    "RemoteOrigin.ImportsEveryRow*" "RemoteOrigin.AFailedPage*"
    # Runs into SQLite (held inserts) and from blocks read ahead.
    "CsvToSqlite.*" "MultiPhaseRun.*" "ProjectElsewhere.*" "MultiFile.*" "Queries.*"
    "LookupRun.*" "Sequence.*" "StartStop.*" "RuleLoop.*" "Modes/RunLogLines.*"
    "RowId/BothPaths.*" "Phases/BothPaths.*/SQLite_*" "Phases/BatchWriters.*/SQLite_*"
    "Databases/*/SQLite" "Databases/OriginBlocks.*" "Databases/TextLines.*"
    "Databases/SqliteCommits.*"
    # Held rows loaded into MariaDB on a thread of their own.
    "Databases/StraightRows.*"
    # A table written through several sessions, each on a thread of its own.
    "Databases/Sessions.*"
    "Servers/EmptiedDestination.*/SQLite_*_RecordLoop_*" "Servers/EmptiedDestination.*/SQLite_*_Bulk_*"
    "Rules/RuleCases.*/SQLite_*"
    "Rules/RuleFailures.*/SQLite" "Kinds/RunDb.*/SQLite"
    # Text origins whose first pass reads in parts.
    "Table/Conversions.*" "Table/Formulas.*")

# The paging workers of a remote table: pages fetched on pool threads and handed back to the
# main thread, cancelled by a new query or the table's end.
calpurna_threaded_test(test_web DIR web DEPS calpurna_web_core ONLY
    "RemoteTablePaging.*")

# The query model's switch to local SQL reloads its table sources on worker threads, each on
# a connection of its own; the editor's statements run on a worker lent the origin's
# connection.
calpurna_threaded_test(test_query DIR query DEPS calpurna_query_core ONLY
    "Servers/LocalSqlOnServer.*/SQLite" "Servers/LocalSqlOnServer.*/PostgreSQL"
    "Servers/LocalSqlOnServer.*/MariaDB"
    # The editor's run: a long piece on a worker, stopped from this thread's event loop.
    "EditorRun.AStopDuringALongPiece*")

# The sanitizer's own check: a program with one data race planted in it, which the run must
# see reported under the same options and suppressions as the tests above.
add_executable(tsan_planted_race tsan/PlantedRace.cpp "${tsan_options}")
set_target_properties(tsan_planted_race PROPERTIES AUTOMOC OFF)
add_test(NAME Tsan.PlantedRaceIsReported
    COMMAND "${CMAKE_COMMAND}" "-DPROGRAM=$<TARGET_FILE:tsan_planted_race>"
        -P "${CMAKE_CURRENT_SOURCE_DIR}/tsan/CheckPlantedRace.cmake")
