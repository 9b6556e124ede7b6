#pragma once

namespace plat {

// The cores this process may run on: those of its CPU affinity, which a container or taskset
// can make fewer than the machine has. At least 1.
int usableCores();

} // namespace plat
