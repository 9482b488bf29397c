#pragma once
// Only one process may run the unattended manifest task: the first takes an
// exclusive lock on a file in the installation folder and holds it for its
// whole life; the operating system drops the lock when the process ends,
// however it ends, so a crash never leaves the task locked out.

#include <filesystem>
#include <memory>

namespace fiscora {

inline constexpr const char* kArquivoTravaManifesto = "Fiscora.ProcManifesto.lock";

class TravaManifesto {
public:
    // nullptr when another process holds the lock. Throws
    // std::system_error when the lock file cannot be opened at all.
    static std::unique_ptr<TravaManifesto> adquire(const std::filesystem::path& pastaPrograma);

    ~TravaManifesto();
    TravaManifesto(const TravaManifesto&) = delete;
    TravaManifesto& operator=(const TravaManifesto&) = delete;

private:
    explicit TravaManifesto(int descritor) : descritor_(descritor) {}
    int descritor_;
};

}  // namespace fiscora
