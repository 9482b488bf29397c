#include "db/motor_embutido.h"

#include <unistd.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <system_error>

namespace fiscora {
namespace {

namespace fs = std::filesystem;

// SuperClassic: one engine per process, all of them sharing the database
// file through the lock files of the machine (the same lock folder every
// Firebird program of this machine uses, so isql or gbak meet the same
// locks). Each process keeps its own page cache; the engine's default for
// this mode (256 pages) is too small for the folder run, 2048 pages of
// 16 KB is what Super mode gave each database.
const std::string kFirebirdConf =
    "# Written by Fiscora: the embedded engine of this installation's programs.\n"
    "# The desktop, the parameters program, the companion and the unattended task\n"
    "# open the database file at the same time, which the embedded engine allows\n"
    "# only in this mode. Rewritten when a new version of the programs differs.\n"
    "ServerMode = SuperClassic\n"
    "DefaultDbCachePages = 2048\n";

const std::string kPluginsConf =
    "# Written by Fiscora: the engine's default plugins, from the folder plugins.\n";

const std::string kDatabasesConf =
    "# Written by Fiscora: no aliases; the programs name database files by path.\n";

// What the folder links to inside the engine's installation.
constexpr std::array<const char*, 3> kLigacoes = {"plugins", "intl", "firebird.msg"};

std::string conteudo(const fs::path& arquivo) {
    std::ifstream entrada(arquivo, std::ios::binary);
    if (!entrada) return {};
    std::ostringstream texto;
    texto << entrada.rdbuf();
    return texto.str();
}

// A file of the folder is replaced whole (written beside it and renamed), so
// a program starting at the same moment reads the old text or the new one.
bool gravaSeDifere(const fs::path& arquivo, const std::string& texto) {
    if (conteudo(arquivo) == texto) return true;
    const fs::path temporario =
        arquivo.parent_path() / (arquivo.filename().string() + "." + std::to_string(getpid()));
    {
        std::ofstream saida(temporario, std::ios::binary | std::ios::trunc);
        if (!(saida << texto) || !saida.flush()) {
            std::error_code erro;
            fs::remove(temporario, erro);
            return false;
        }
    }
    std::error_code erro;
    fs::rename(temporario, arquivo, erro);
    if (erro) fs::remove(temporario, erro);
    return !erro;
}

bool ligaSeDifere(const fs::path& ligacao, const fs::path& destino) {
    std::error_code erro;
    if (fs::is_symlink(ligacao, erro) && fs::read_symlink(ligacao, erro) == destino) return true;
    const fs::path temporario =
        ligacao.parent_path() / (ligacao.filename().string() + "." + std::to_string(getpid()));
    fs::remove(temporario, erro);
    fs::create_symlink(destino, temporario, erro);
    if (erro) return false;
    fs::rename(temporario, ligacao, erro);
    if (erro) fs::remove(temporario, erro);
    return !erro;
}

MotorFirebird motorDoBuild() {
#ifdef FISCORA_FIREBIRD_RAIZ
    return {FISCORA_FIREBIRD_RAIZ};
#else
    return {};
#endif
}

}  // namespace

const std::string& textoFirebirdConf() {
    return kFirebirdConf;
}

bool preparaPastaMotor(const fs::path& pasta, const MotorFirebird& motor) {
    std::error_code erro;
    if (motor.raiz.empty() || !fs::exists(motor.raiz / "plugins", erro)) return false;
    fs::create_directories(pasta, erro);
    if (erro) return false;
    for (const char* nome : kLigacoes) {
        if (!fs::exists(motor.raiz / nome, erro)) continue;
        if (!ligaSeDifere(pasta / nome, motor.raiz / nome)) return false;
    }
    // firebird.conf last: a folder without it is never taken for a
    // configuration.
    return gravaSeDifere(pasta / "plugins.conf", kPluginsConf) &&
           gravaSeDifere(pasta / "databases.conf", kDatabasesConf) &&
           gravaSeDifere(pasta / "firebird.conf", kFirebirdConf);
}

void usaMotorDaInstalacao() {
    static std::once_flag uma;
    std::call_once(uma, [] {
        if (const char* definida = std::getenv("FIREBIRD"); definida != nullptr && *definida) {
            return;
        }
        std::error_code erro;
        const fs::path programa = fs::read_symlink("/proc/self/exe", erro);
        if (erro) return;
        const fs::path pasta = programa.parent_path() / "firebird";
        // A folder the program cannot write (a read-only installation) is
        // still used when someone laid it there.
        const bool pronta =
            preparaPastaMotor(pasta, motorDoBuild()) || fs::exists(pasta / "firebird.conf", erro);
        if (pronta) setenv("FIREBIRD", pasta.c_str(), 1);
    });
}

}  // namespace fiscora
