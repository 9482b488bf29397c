#pragma once
// Keeps the schema current. At every connection it decides whether this
// executable is newer than the schema it last applied (the VERSTRUT/ULTSTRUT
// pair of the settings); when it is, it creates whatever is missing, adds the
// columns introduced since the first schema, grants access (Firebird),
// resets the saved grid layouts and records the version. It never drops or
// rebuilds anything, and every step tolerates another program doing the
// same upgrade at the same moment.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/config_ini.h"
#include "core/configuracao.h"
#include "core/copia_schemas.h"
#include "core/modos_execucao.h"
#include "core/progresso.h"
#include "core/prompt.h"
#include "db/conexao.h"

namespace fiscora {

// The connection settings name no database: the start cannot go on.
class ErroBancoNaoConfigurado : public std::runtime_error {
public:
    ErroBancoNaoConfigurado();
};

struct VersaoExecutavel {
    std::int64_t numero = 0;           // "2.5.13" -> 2513
    std::chrono::year_month_day data;  // last change of the executable, by day
};

// "2.5.13" -> 2513; 0 when the text without its dots is not a number.
std::int64_t numeroDaVersao(std::string_view versaoTresPartes);
// The running program's version and file date.
VersaoExecutavel versaoDoExecutavel();

struct RelatorioEstrutura {
    bool executou = false;                 // the decision asked for an upgrade
    std::vector<std::string> criados;      // "tabela SNFeTM", "gerador gn_...", "índice ..."
    std::vector<std::string> adicionados;  // "SNFETNE.ST_NFE INTEGER"
    std::vector<std::string> alargados;    // "SNFETNEI.VR_UNIT NUMERIC(18,7)"
    std::vector<std::string> erros;
    // What was left undone without stopping the start: a unique index that
    // rows already on file keep from being created. Each becomes a log row.
    std::vector<std::string> avisos;
};

struct ContextoEstrutura {
    Conexao& conexao;
    Configuracao& config;
    ArquivoConfig& arquivo;
    std::filesystem::path pastaPrograma;
    ModosExecucao modos;
    VersaoExecutavel versao;
    Progress& progresso;  // a private indicator, shown forced for the whole upgrade
    Prompt& prompt;
    std::filesystem::path pastaQuilvar = kPastaQuilvar;
    // A database just created holds none of the schema, whatever version the
    // settings record: the upgrade runs.
    bool bancoNovo = false;
};

RelatorioEstrutura atualizaEstrutura(ContextoEstrutura& ctx);

// What the upgrade reports when the settings file cannot record the version
// it applied; `motivo` is the writer's own text.
std::string mensagemVersaoNaoGravada(const std::filesystem::path& arquivo,
                                     const std::string& motivo);

// The pieces of the upgrade, for the tools that need one alone. Creating the
// structure ends with the unique keys and the search indexes a table lacks.
void criaEstrutura(Conexao& conexao, RelatorioEstrutura& relatorio);  // throws on failure
void atualizaCampos(Conexao& conexao, RelatorioEstrutura& relatorio);
// The numeric widenings (alargamentosDecimais), each only while the column
// has fewer decimals or fewer integer digits than its target and every
// value on file fits the new type; a failure or a value too large is
// reported and the next one runs.
void alargaDecimais(Conexao& conexao, RelatorioEstrutura& relatorio);

}  // namespace fiscora
