#pragma once
// What the SEFAZ client takes from the settings: one record per document
// family (NF-e, CT-e) with the service parameters, plus the report logo.

#include <filesystem>
#include <optional>
#include <string>

#include "core/configuracao.h"
#include "core/copia_schemas.h"
#include "core/modos_execucao.h"

namespace fiscora {

// TLS 1.2 is the floor on every connection; LibSSL 4 and 9 pin it exactly.
enum class PoliticaTls { Tls12OuMaior, SomenteTls12 };

struct ProxySefaz {
    std::string host;
    std::string porta;
    std::string usuario;
    std::string senha;

    bool operator==(const ProxySefaz&) const = default;
};

struct ServicoSefaz {
    int timeoutMs = 5000;
    int ambiente = 1;  // 1 production, 2 homologation
    std::string uf;
    std::optional<ProxySefaz> proxy;
    std::filesystem::path pastaDownload;
    std::filesystem::path pastaSchemas;
    PoliticaTls tls = PoliticaTls::Tls12OuMaior;
};

struct ConfiguracaoSefaz {
    int libSSL = 2;
    ServicoSefaz nfe;
    ServicoSefaz cte;
    std::string versaoNFe;  // layout of the NF-e services: "3.10" or "4.00"
    std::filesystem::path logo;
};

// Relocates the schema folder first (CopiaSchemas without force) when SCHEMA
// is set, which may change config.SEFAZ.SCHEMA. Throws std::invalid_argument
// for an environment other than 1 or 2: guessing one could send production
// events from a test setup or the reverse.
ConfiguracaoSefaz leConfiguracaoSefaz(Configuracao& config,
                                      const std::filesystem::path& pastaPrograma,
                                      const ModosExecucao& modos,
                                      const std::filesystem::path& pastaQuilvar = kPastaQuilvar);

}  // namespace fiscora
