/*
 * Turns the decoded settings into the parameters the SEFAZ client uses. It checks the environment,
 * moves the schema folder into the shared location when SCHEMA is set, and fills one shared
 * service record. That record is copied into the NF-e and CT-e records, and each copy gets its own
 * schema folder. The schema move must run before pastaSchemas is called, because it may rewrite
 * config.SEFAZ.SCHEMA.
 */
#include "configuracao_sefaz.h"

#include <algorithm>
#include <stdexcept>

namespace fiscora {

ConfiguracaoSefaz leConfiguracaoSefaz(Configuracao& config,
                                      const std::filesystem::path& pastaPrograma,
                                      const ModosExecucao& modos,
                                      const std::filesystem::path& pastaQuilvar) {
    if (config.SEFAZ.Ambiente != 1 && config.SEFAZ.Ambiente != 2) {
        throw std::invalid_argument("Ambiente do SEFAZ inválido (" +
                                    std::to_string(config.SEFAZ.Ambiente) +
                                    "): use 1 para produção ou 2 para homologação.");
    }
    if (!config.SEFAZ.SCHEMA.empty())
        copiaSchemas(config, pastaPrograma, modos, false, pastaQuilvar);

    ServicoSefaz comum;
    // Timeouts below five seconds are raised to five: Timeout 2 gives 5000 ms, and Timeout 30
    // gives 30000 ms.
    comum.timeoutMs = std::max(config.SEFAZ.Timeout, 5) * 1000;
    comum.ambiente = config.SEFAZ.Ambiente;
    comum.uf = config.SEFAZ.UF;
    if (!config.Proxy.Host.empty()) {
        comum.proxy = ProxySefaz{config.Proxy.Host, std::to_string(config.Proxy.Port),
                                 config.Proxy.User, config.Proxy.Password};
    }
    // The trailing empty component adds a trailing separator, so DirTemp "/tmp/x/" gives
    // "/tmp/x/downloads/".
    comum.pastaDownload = std::filesystem::path(config.Processamento.DirTemp) / "downloads" / "";
    const int libSSL = config.Certificados.LibSSL;
    comum.tls =
        (libSSL == 4 || libSSL == 9) ? PoliticaTls::SomenteTls12 : PoliticaTls::Tls12OuMaior;

    ConfiguracaoSefaz r;
    r.libSSL = libSSL;
    r.nfe = comum;
    r.nfe.pastaSchemas = pastaSchemas(config, pastaPrograma, "NFe") / "";
    r.cte = comum;
    r.cte.pastaSchemas = pastaSchemas(config, pastaPrograma, "CTe") / "";
    r.versaoNFe = config.SEFAZ.Versao == 0 ? "3.10" : "4.00";
    r.logo = config.Exporta.LogoMarca.empty() ? pastaPrograma / "Report" / "logo.bmp"
                                              : std::filesystem::path(config.Exporta.LogoMarca);
    return r;
}

}  // namespace fiscora
