// A data race on purpose: two threads add to one counter with no lock between them. The
// thread-sanitizer run passes only when the sanitizer reports this race, so that a build that
// is not instrumented, or a suppression that hides the code's own races, fails it.

#include <thread>

namespace {

int plantedCounter = 0;

[[gnu::noinline]] void plantedRaceAdd()
{
    for (int i = 0; i < 1000; ++i)
        ++plantedCounter;
}

} // namespace

int main()
{
    std::thread first(plantedRaceAdd);
    std::thread second(plantedRaceAdd);
    first.join();
    second.join();
    return plantedCounter > 0 ? 0 : 1;
}
