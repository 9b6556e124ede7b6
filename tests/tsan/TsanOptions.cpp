// The thread sanitizer's options for the programs of the thread-sanitizer build, read by its
// runtime before main. Qt's libraries are not instrumented: they hand data between threads
// under their own futex-based locks, which the sanitizer cannot see, so the allocations,
// frees and copies they make through it would be reported as races with their own threads.
// ignore_noninstrumented_modules leaves out the accesses of a call made from such a library
// (the sanitizer still sees the locks and waits it makes through pthreads); what is left to
// hide is named in the suppression file. A longer history lets a report show both accesses.
// TSAN_OPTIONS given in the environment come after these and win.

extern "C" const char* __tsan_default_options()
{
    return "ignore_noninstrumented_modules=1:suppressions=" CALPURNA_TSAN_SUPPRESSIONS
           ":history_size=4:second_deadlock_stack=1";
}
