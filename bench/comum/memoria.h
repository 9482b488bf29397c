#pragma once
#include <cstddef>

namespace fiscora::bench {

// Peak resident memory of this process so far, in KiB (VmHWM).
std::size_t picoMemoriaKiB();
// Forgets the peak so far (writes /proc/self/clear_refs), so that the next
// reading covers only what follows. Returns false where the kernel refuses.
bool zeraPicoMemoria();
// CPU time (user + system) this process has used so far, in seconds: a
// figure that other programs on the machine disturb far less than the clock.
double tempoCpu();

}  // namespace fiscora::bench
