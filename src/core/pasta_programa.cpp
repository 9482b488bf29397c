/*
 * Finds the running executable's folder through the Linux /proc link, falling back to argv[0] made
 * absolute.
 */
#include "pasta_programa.h"

namespace fiscora {

std::filesystem::path pastaDoPrograma(const char* argv0) {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) return exe.parent_path();
    // With argv0 null, "." yields the current directory itself as the parent.
    return std::filesystem::absolute(argv0 != nullptr ? argv0 : ".", ec).parent_path();
}

}  // namespace fiscora
