#pragma once
// Only one process of an installation may ask SEFAZ's distribution for its
// companies or file what it downloaded: the unattended manifest task, the
// cycle, the command-line query and the desktop's query all take an
// exclusive lock on one file in the installation folder. Two queries at once
// would send each company's NSU twice (SEFAZ calls that misuse) and race over
// one download folder. The operating system drops the lock when the process
// ends, however it ends, so a crash never leaves the installation locked out.
// The holder writes who it is into the file, so that the one refused can say
// who is running.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace fiscora {

inline constexpr const char* kArquivoTravaManifesto = "Fiscora.ProcManifesto.lock";

class TravaManifesto {
public:
    // nullptr when another holder (another process, or another lock of this
    // one) has it. `dono` names the holder for whoever is refused
    // ("FiscoraCons ciclo"); the process id is added. Throws
    // std::system_error when the lock file cannot be opened at all.
    static std::unique_ptr<TravaManifesto> adquire(const std::filesystem::path& pastaPrograma,
                                                   std::string_view dono = {});

    // Who holds the lock, as the holder wrote it; empty when unknown.
    static std::string dono(const std::filesystem::path& pastaPrograma);

    // Whether a lock of this process holds the installation's lock (the
    // desktop started as the manifest task holds it for its whole life).
    static bool detidaPorEsteProcesso(const std::filesystem::path& pastaPrograma);

    ~TravaManifesto();
    TravaManifesto(const TravaManifesto&) = delete;
    TravaManifesto& operator=(const TravaManifesto&) = delete;

private:
    TravaManifesto(int descritor, std::filesystem::path caminho)
        : descritor_(descritor), caminho_(std::move(caminho)) {}
    int descritor_;
    std::filesystem::path caminho_;
};

// The sentence every refused front end shows, naming the holder when it
// said who it is.
std::string mensagemTravaOcupada(const std::filesystem::path& pastaPrograma);

class Prompt;

// A desktop command that queries or files the downloads: the lock to hold
// while it runs (nullptr when this process holds it already, as the manifest
// task does), or nothing when another program has it or the file cannot be
// opened; the person was told why then.
std::optional<std::unique_ptr<TravaManifesto>> travaParaComando(
    const std::filesystem::path& pastaPrograma, std::string_view dono, Prompt& prompt);

}  // namespace fiscora
