#pragma once
// Runs a command-line tool of the machine (an engine's backup tool) with an
// argument vector, never through a shell, so that nothing in a path or a
// name is ever read as shell syntax. Secrets go through `ambiente`, which
// other users cannot read, never through the arguments, which they can.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fiscora {

struct ChamadaFerramenta {
    std::filesystem::path programa;  // a full path, or a bare name looked up in PATH
    std::vector<std::string> argumentos;
    // Set (or replaced) in the tool's environment, on top of this process's.
    std::vector<std::pair<std::string, std::string>> ambiente;

    std::string valorAmbiente(std::string_view nome) const;
};

struct FimFerramenta {
    bool iniciou = false;
    int status = -1;     // the exit status; -1 when killed by a signal or not started
    std::string motivo;  // why it could not start
    bool ok() const { return iniciou && status == 0; }
};

// Standard output and error arrive joined, line by line as the tool writes
// them (a last line without a line break too), carriage returns dropped.
FimFerramenta executaFerramenta(const ChamadaFerramenta& chamada,
                                const std::function<void(std::string_view linha)>& aCadaLinha);

}  // namespace fiscora
