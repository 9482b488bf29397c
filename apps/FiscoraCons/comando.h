#pragma once
// One subcommand of FiscoraCons. Each lives in its own file under comandos/
// and registers itself in the table of comandos.cpp.

#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace fiscora::cons {

struct Contexto {
    std::filesystem::path pasta;     // the installation folder (--dir)
    std::filesystem::path programa;  // the folder of this program, and of the schemas it came with
    std::string linhaDeComando;      // for the run modes
    std::ostream& out;
    std::ostream& err;
};

// Thrown for a wrong call of a subcommand; main prints it with the usage.
struct ErroUso {
    std::string mensagem;
};

struct Comando {
    std::string_view nome;    // words as typed, e.g. "settings get"
    std::string_view uso;     // arguments after the name
    std::string_view resumo;  // one line for the list
    std::string_view ajuda;   // the rest of --help
    int (*executa)(Contexto& ctx, const std::vector<std::string>& args);
};

const std::vector<Comando>& comandos();

int comandoVersion(Contexto&, const std::vector<std::string>&);
int comandoInit(Contexto&, const std::vector<std::string>&);
int comandoSettingsGet(Contexto&, const std::vector<std::string>&);
int comandoSettingsSet(Contexto&, const std::vector<std::string>&);
int comandoSettingsSave(Contexto&, const std::vector<std::string>&);
int comandoSettingsCheck(Contexto&, const std::vector<std::string>&);
int comandoDbUpgrade(Contexto&, const std::vector<std::string>&);
int comandoDbInfo(Contexto&, const std::vector<std::string>&);
int comandoLogList(Contexto&, const std::vector<std::string>&);
int comandoLogPurge(Contexto&, const std::vector<std::string>&);
int comandoProcess(Contexto&, const std::vector<std::string>&);
int comandoImport(Contexto&, const std::vector<std::string>&);
int comandoConsulta(Contexto&, const std::vector<std::string>&);
int comandoCertificados(Contexto&, const std::vector<std::string>&);
int comandoDistribuicao(Contexto&, const std::vector<std::string>&);
int comandoManifesta(Contexto&, const std::vector<std::string>&);
int comandoCiclo(Contexto&, const std::vector<std::string>&);
int comandoDanfe(Contexto&, const std::vector<std::string>&);
int comandoDacte(Contexto&, const std::vector<std::string>&);
int comandoEmailReceber(Contexto&, const std::vector<std::string>&);
int comandoEmailEnviar(Contexto&, const std::vector<std::string>&);
int comandoExporta(Contexto&, const std::vector<std::string>&);
int comandoBackup(Contexto&, const std::vector<std::string>&);

// Exit statuses.
inline constexpr int kSucesso = 0;
inline constexpr int kFalha = 1;
inline constexpr int kUsoErrado = 2;

}  // namespace fiscora::cons
