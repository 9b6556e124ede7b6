/*
 * Counts the cores open to this process: its affinity mask on Linux, else the hardware count, with
 * 1 when that is unknown.
 */
#include "platform/rtl/Cores.h"

#include <thread>

#ifdef __linux__
#include <sched.h>
#endif

namespace plat {

int usableCores()
{
#ifdef __linux__
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0)
            return n;
    }
#endif
    const unsigned n = std::thread::hardware_concurrency();
    return n > 0 ? int(n) : 1;
}

} // namespace plat
