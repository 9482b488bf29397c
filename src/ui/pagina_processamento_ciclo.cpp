// The manifest task's cycle on the processing page: the same lock, journal
// and stop button as a folder run, with the cycle's lines and failures in the
// "SAÍDAS" journal. It stays on the window's thread and connection and lets
// the event loop run at each line, as the folder run does between files.
// The ERP hand-off shows its requests in the integration window.

#include <QAction>
#include <QCoreApplication>
#include <QTabWidget>
#include <QTextEdit>
#include <exception>
#include <stdexcept>
#include <string>

#include "journal_janela.h"
#include "kvoDEdA_qlv.h"
#include "pagina_processamento.h"
#include "prompt_janela.h"
#include "sefaz/sessao_sefaz.h"

namespace fiscora {

std::optional<ResultadoCiclo> PaginaProcessamento::executaCicloManifesto() {
    if (emExecucao_ || !dm_.conexao) return std::nullopt;
    emExecucao_ = true;
    acaoProcessa_->setEnabled(false);
    acaoParar_->setEnabled(true);
    journais_->setCurrentWidget(mSaida_);
    if (aoMudarExecucao) aoMudarExecucao(true);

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
        TfrmDEdA_qlv integracao(this);
        contexto.integracao = &integracao;
        r = executaCiclo(contexto);
    } catch (const std::exception& e) {
        r.ok = false;
        r.falhas.emplace_back(e.what());
    }
    for (const std::string& f : r.falhas) linha(f, CorJornal::Vermelho);
    journalSaida_->adiciona(r.arquivos.resumo(), CorJornal::Padrao, true);

    parar_ = false;
    acaoParar_->setEnabled(false);
    acaoProcessa_->setEnabled(true);
    emExecucao_ = false;
    if (aoMudarExecucao) aoMudarExecucao(false);
    return r;
}

}  // namespace fiscora
