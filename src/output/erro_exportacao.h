#pragma once
// The errors of an export: one that could not run at all, and one file that
// could not be written, with the system's reason and whether the same error
// will meet every file after it.

#include <stdexcept>
#include <string>

namespace fiscora {

// An export that could not run at all (no folder, no archive).
class ErroExportacao : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ErroGravacao : public ErroExportacao {
public:
    ErroGravacao(std::string arquivo, std::string motivo, bool repete)
        : ErroExportacao(arquivo + ": " + motivo),
          arquivo_(std::move(arquivo)),
          motivo_(std::move(motivo)),
          repete_(repete) {}

    const std::string& arquivo() const { return arquivo_; }  // the name the user knows
    const std::string& motivo() const { return motivo_; }    // the system's words
    // A full or read-only disk, a folder the process may not write, an
    // archive that is broken from here on: going on would only fail again.
    bool repete() const { return repete_; }

private:
    std::string arquivo_, motivo_;
    bool repete_;
};

// Whether a system error of writing a file will meet the next file too.
bool erroQueSeRepete(int erro);

}  // namespace fiscora
