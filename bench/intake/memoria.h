#pragma once
#include <cstddef>

namespace fiscora::bench {

// Peak resident memory of this process so far, in KiB (VmHWM).
std::size_t picoMemoriaKiB();
// Forgets the peak so far (writes /proc/self/clear_refs), so that the next
// reading covers only what follows. Returns false where the kernel refuses.
bool zeraPicoMemoria();

}  // namespace fiscora::bench
