#pragma once
// The machine's physical processor cores, as the speech models' thread
// budget and its setting count them.

#include <filesystem>

namespace platform::process {

// Each core's hardware threads counted once, from the processor topology
// the system reports under `cpus`; the hardware thread count (of those
// allowed) where that cannot be read. With `allowedOnly`, only the
// processors this process may run on count (a container or a launcher may
// leave it fewer than the machine has).
int physicalCores(const std::filesystem::path& cpus = "/sys/devices/system/cpu",
                  bool allowedOnly = true);

}  // namespace platform::process
