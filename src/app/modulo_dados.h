#pragma once
// The data module "TdmDEdA": the one owner of the run state, the settings and the
// system-message catalogue. It is created before anything else and destroyed
// last; operations reach all of it through this object, never through globals.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/catalogo_mensagens.h"
#include "core/config_ini.h"
#include "core/configuracao_sefaz.h"
#include "core/configuracao.h"
#include "core/modos_execucao.h"
#include "core/progresso.h"
#include "db/conexao.h"
#include "intake/consulta_protocolo.h"
#include "sefaz/tabela_certificados.h"

namespace fiscora {

class ModuloDados {
public:
    // Creation: run modes from the command line, the program folder, the
    // catalogue of system messages. Reads no settings.
    ModuloDados(std::string_view linhaDeComando, std::filesystem::path pastaPrograma);
    ~ModuloDados();
    ModuloDados(const ModuloDados&) = delete;
    ModuloDados& operator=(const ModuloDados&) = delete;

    // After a start that succeeded: the user every run but the manifest task
    // shows ("MARVANE"); the manifest task keeps "MANIFESTO" from creation.
    void defineUsuarioDaPartida();

    // Run state.
    std::string Usuario;
    std::string NomeUsuario;
    bool isShown = false;
    bool isGerouLog = false;
    ModosExecucao modos;   // ProcManifesto, ExeParametro, ProcAuto, NProcAuto, ProcTarefa, RecXML
    std::string FilePath;  // the program folder, with a trailing separator
    BarraMensagens* ScrollMsg = nullptr;

    Configuracao config;
    CatalogoMensagens mensagens;
    std::optional<ConfiguracaoSefaz> sefaz;  // set by the start-up check
    std::unique_ptr<Conexao> conexao;        // the one connection of the run, once connected
    TabelaCertificados certificados;         // loaded by the start-up check

    // The SEFAZ consultation services over the applied settings and the
    // certificate table; nullptr until the start-up check has configured
    // SEFAZ (which it does when there is an own company).
    ConsultaSefaz* consultaSefaz();

    // A private progress indicator (the schema upgrade shows one, forced).
    // The desktop replaces this with its window; the default writes to stderr.
    std::function<std::unique_ptr<Progress>()> novoProgresso;

    std::filesystem::path pastaPrograma() const { return pasta_; }

    // false reads the whole file into `config`, true writes `config` back.
    // Throws ErroConfiguracao for a secret that fails its check and
    // std::runtime_error for an unreadable file or key file.
    void ConfigIni(bool gravar);
    ArquivoConfig& arquivoConfig();

    std::string codifica(std::string_view plano);
    std::string decodifica(std::string_view codificado);

private:
    std::filesystem::path pasta_;
    std::unique_ptr<ArquivoConfig> arquivo_;  // made on first use: it reads the key file
    std::unique_ptr<ConsultaSefaz> consultaSefaz_;
};

}  // namespace fiscora
