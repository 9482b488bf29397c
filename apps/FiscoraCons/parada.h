#pragma once
#include <atomic>

namespace fiscora::cons {

// The stop flag of long runs: Ctrl+C (SIGINT) or SIGTERM sets it, and the
// run stops before its next file instead of dying in the middle of one.
std::atomic<bool>& paradaPorSinal();

}  // namespace fiscora::cons
