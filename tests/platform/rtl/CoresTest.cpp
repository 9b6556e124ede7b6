// The cores a process may use are those of its affinity, not the machine's count: a run held to
// fewer (a container, taskset) must not start more threads than it can run.

#include "platform/rtl/Cores.h"

#include <gtest/gtest.h>

#include <thread>

#ifdef __linux__
#include <sched.h>
#endif

namespace {

TEST(Cores, CountedFromTheAffinity)
{
#ifdef __linux__
    cpu_set_t all;
    CPU_ZERO(&all);
    ASSERT_EQ(sched_getaffinity(0, sizeof(all), &all), 0);
    EXPECT_EQ(plat::usableCores(), CPU_COUNT(&all));
    int first = 0;
    while (!CPU_ISSET(first, &all))
        ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof(one), &one), 0);
    const int held = plat::usableCores();
    sched_setaffinity(0, sizeof(all), &all);
    EXPECT_EQ(held, 1);
#else
    EXPECT_GE(plat::usableCores(), 1);
#endif
}

} // namespace
