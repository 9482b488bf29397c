// The manifest task's cycle on the processing page: the same lock, journal
// and stop button as a folder run, with the cycle's lines and failures in the
// "SAÍDAS" journal. It stays on the window's thread and connection and lets
// the event loop run at each line, as the folder run does between files.
// The ERP hand-off shows its requests in the integration window; the plain
// timer tick runs that hand-off alone here too.

#include <QAction>
#include <QCoreApplication>
#include <QTabWidget>
#include <QTextEdit>
#include <exception>
#include <stdexcept>
#include <string>

#include "sefaz/sessao_sefaz.h"
#include "ui/comum/journal_janela.h"
#include "ui/comum/prompt_janela.h"
#include "ui/janelas_sefaz/janela_integracao_erp.h"
#include "ui/paginas/pagina_processamento.h"

namespace fiscora {

std::optional<ResultadoCiclo> PaginaProcessamento::executaCicloManifesto() {
    if (!comeca(*mSaida_)) return std::nullopt;

    auto linha = [this](std::string_view texto, CorJornal cor) {
        journalSaida_->adiciona(texto, cor, false);
        QCoreApplication::processEvents();
    };
    ResultadoCiclo r;
    try {
        if (!dm_.sefaz) {
            throw std::runtime_error(
                "Nenhuma empresa própria configurada: a manifestação não foi executada.");
        }
        AmbienteIntake ambiente{*dm_.conexao, dm_.config, dm_.modos, prompt_, dm_.isGerouLog};
        SessaoSefaz sessao(*dm_.sefaz, dm_.config.WebServices, dm_.certificados);
        ContextoCiclo contexto{ambiente,
                               sessao,
                               dm_.certificados,
                               dm_.consultaSefaz(),
                               dm_.pastaPrograma(),
                               &dm_.arquivoConfig(),
                               *journalSaida_,
                               parar_};
        contexto.informa = [&linha](std::string_view texto) { linha(texto, CorJornal::Padrao); };
        JanelaIntegracaoErp integracao(this);
        contexto.integracao = &integracao;
        r = executaCiclo(contexto);
    } catch (const std::exception& e) {
        r.ok = false;
        r.falhas.emplace_back(e.what());
    }
    for (const std::string& f : r.falhas) linha(f, CorJornal::Vermelho);
    journalSaida_->adiciona(r.arquivos.resumo(), CorJornal::Padrao, true);
    termina();
    return r;
}

std::vector<std::string> PaginaProcessamento::executaIntegracao() {
    std::vector<std::string> falhas;
    if (!comeca(*mSaida_)) return falhas;
    try {
        if (!dm_.sefaz) {
            throw std::runtime_error(
                "Nenhuma empresa própria configurada: os pedidos do ERP não foram enviados.");
        }
        AmbienteIntake ambiente{*dm_.conexao, dm_.config, dm_.modos, prompt_, dm_.isGerouLog};
        SessaoSefaz sessao(*dm_.sefaz, dm_.config.WebServices, dm_.certificados);
        ContextoManifestacao contexto{ambiente, sessao};
        contexto.parar = &parar_;
        JanelaIntegracaoErp janela(this);
        auto linha = [this](std::string_view texto) {
            journalSaida_->adiciona(texto, CorJornal::Padrao, false);
        };
        etapaIntegracao(contexto, &janela, linha, falhas);
    } catch (const std::exception& e) {
        falhas.push_back(std::string("Integração: ") + e.what());
    }
    for (const std::string& f : falhas) journalSaida_->adiciona(f, CorJornal::Vermelho, false);
    termina();
    return falhas;
}

}  // namespace fiscora
