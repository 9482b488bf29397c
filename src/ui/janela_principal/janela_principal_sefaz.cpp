// The main window's SEFAZ commands: "Consultar" on the notes and CT-e pages
// and the windows of what is stored from SEFAZ for a document (protocol,
// cancellation, correction letter).

#include <QAction>
#include <QComboBox>
#include <algorithm>
#include <exception>

#include "intake/ambiente_intake.h"
#include "manifesto/consulta_documentos.h"
#include "manifesto/manifestacao_destinatario.h"
#include "manifesto/visoes_documento.h"
#include "sefaz/sessao_sefaz.h"
#include "ui/comum/janela_progresso.h"
#include "ui/comum/prompt_janela.h"
#include "ui/grade/grade.h"
#include "ui/grade/selecao_grade.h"
#include "ui/janela_principal/janela_principal.h"
#include "ui/janelas_sefaz/janela_cancelamento_cce.h"
#include "ui/janelas_sefaz/janela_envio_eventos.h"
#include "ui/janelas_sefaz/janela_protocolo.h"
#include "ui/paginas/pagina_manifesto.h"

namespace fiscora {
namespace {

// Used as the disabled buttons' tip and as the error when manifesting without a SEFAZ session.
constexpr const char* kSefazNaoConfigurado =
    "Consulta ao SEFAZ não configurada: cadastre uma empresa própria nos parâmetros.";
// Shown only when verification is on, ids were gathered, and no certificate has a non-empty
// `Numero`.
constexpr const char* kSemCertificado =
    "Nenhum certificado digital configurado: a consulta ao SEFAZ usa o certificado de uma "
    "empresa própria.\rInforme o arquivo e a senha do certificado em Parâmetros, aba "
    "\"Empresas e certificados\".";
// Shown instead of the event window when the view says the event prints as an event.
constexpr const char* kRelatorioEventoIndisponivel =
    "Este evento foi gravado a partir da resposta de uma consulta ao SEFAZ e é exibido pelo "
    "relatório de eventos, que ainda não está disponível nesta versão do Fiscora.";

}  // namespace

// A missing radio group or index 0 selects the entry grid "sfnetne"; any other index selects
// "sfnetns".
Grade* JanelaPrincipal::gradeNotas() const {
    return grade(rdGrpTipoNfe != nullptr && rdGrpTipoNfe->currentIndex() != 0 ? "sfnetns"
                                                                              : "sfnetne");
}

// Compares the pointer against the named grids. A null grid, "sfnetns" or any other grid counts as
// `Acervo::Saida`.
Acervo JanelaPrincipal::acervoDe(const Grade* g) const {
    if (g != nullptr && g == grade("sfnetct")) return Acervo::CTe;
    if (g != nullptr && g == grade("sfnetne")) return Acervo::Entrada;
    return Acervo::Saida;
}

// Both consult actions follow whether `dm_.consultaSefaz()` exists; the tooltip and status tip
// then say either what the action does or why it is off. An action not found is skipped.
void JanelaPrincipal::atualizaComandosSefaz() {
    const bool configurado = dm_.consultaSefaz() != nullptr;
    for (const char* nome : {"btnConsultarNFe", "btnConsultarCTe"}) {
        QAction* a = comando(QLatin1String(nome));
        if (a == nullptr) continue;
        a->setEnabled(configurado);
        const QString dica = configurado ? QStringLiteral("Consulta o protocolo no SEFAZ")
                                         : QString::fromUtf8(kSefazNaoConfigurado);
        a->setToolTip(dica);
        a->setStatusTip(dica);
    }
}

// The CT-e grid repeats the CT-e search; any other grid repeats the notes search, which picks its
// grid from the radio group. Focus is clamped: row 7 with 5 rows left focuses row 4. A negative
// row or an empty grid leaves the focus unset.
void JanelaPrincipal::repetePesquisa(Grade& g, int linhaFocada) {
    if (&g == grade("sfnetct")) {
        pesquisaComProgresso([this] { pesquisaCTe(); });
    } else {
        pesquisaComProgresso([this] { pesquisaNotas(); });
    }
    const int linhas = g.modelo().rowCount();
    if (linhaFocada >= 0 && linhas > 0) g.focaLinha(std::min(linhaFocada, linhas - 1));
}

// Selected ids are gathered only when a row is focused, and id 0 is dropped;
// `consultaSelecionados` is still called with an empty list.
void JanelaPrincipal::consultaProtocoloSelecionados(bool cte) {
    Grade* g = cte ? grade("sfnetct") : gradeNotas();
    if (g == nullptr || !dm_.conexao) return;
    const Acervo tipo = acervoDe(g);
    const int focada = g->linhaFocada();
    std::vector<std::int64_t> ids;
    if (g->valorFocado(cte ? "ID_CT" : "ID_NOTA")) {
        for (const Valor& v : g->valoresSelecionados(cte ? "ID_CT" : "ID_NOTA")) {
            if (const std::int64_t id = idDe(v); id != 0) ids.push_back(id);
        }
    }
    // Without any certificate every consultation would fail the same way.
    const auto& certificados = dm_.certificados.certificados();
    // The check applies only when `SEFAZ.Verificar` is on and there is something to consult.
    if (dm_.config.SEFAZ.Verificar && !ids.empty() &&
        std::none_of(certificados.begin(), certificados.end(),
                     [](const TCerts& c) { return !c.Numero.empty(); })) {
        prompt_.erro(kSemCertificado);
        return;
    }
    AmbienteIntake ambiente{*dm_.conexao, dm_.config, dm_.modos, prompt_, dm_.isGerouLog};
    try {
        consultaSelecionados(ambiente, dm_.consultaSefaz(), *progresso_, tipo, ids);
    } catch (const std::exception& e) {
        // The progress window is hidden before the error message is shown.
        progresso_->oculta();
        prompt_.erro(e.what());
    }
    // The grid is searched again only when something was consulted, keeping the focused row as
    // near as the new rows allow.
    if (!ids.empty()) repetePesquisa(*g, focada);
}

void JanelaPrincipal::mostraProtocolo(bool cte) {
    Grade* g = cte ? grade("sfnetct") : gradeNotas();
    // The CT-e grid is read by "ID_CT", the notes grids by "ID_NOTA".
    const auto focado = g == nullptr ? std::nullopt : g->valorFocado(cte ? "ID_CT" : "ID_NOTA");
    if (!focado) {
        prompt_.erro(kNenhumSelecionado);
        return;
    }
    const Acervo documento = acervoDe(g);
    const std::int64_t id = idDe(*focado);
    VisaoDocumento visao;
    try {
        visao = visaoProtocolo(*dm_.conexao, documento, id);
    } catch (const std::exception& e) {
        prompt_.erro(e.what());
        return;
    }
    // A non-empty `aviso` from the view replaces the protocol window with that message.
    if (!visao.aviso.empty()) {
        prompt_.informacao(visao.aviso);
        return;
    }
    JanelaProtocolo janela(visao, this);
    prompt_.executa(janela);
}

namespace {

// The cancellation and the correction letter open the same way.
void mostraEvento(PromptJanela& prompt, QWidget* pai, Grade* g, Acervo lado, Conexao& conexao,
                  VisaoDocumento (*visaoDe)(Conexao&, Acervo, std::int64_t)) {
    // Reads "ID_NOTA", so it serves only the notes grids. The order is: load error, then `aviso`,
    // then `imprimeComoEvento`, and only then the window.
    const auto focado = g == nullptr ? std::nullopt : g->valorFocado("ID_NOTA");
    if (!focado) {
        prompt.erro(kNenhumSelecionado);
        return;
    }
    const std::int64_t id = idDe(*focado);
    VisaoDocumento visao;
    try {
        visao = visaoDe(conexao, lado, id);
    } catch (const std::exception& e) {
        prompt.erro(e.what());
        return;
    }
    if (!visao.aviso.empty()) {
        prompt.informacao(visao.aviso);
        return;
    }
    if (visao.imprimeComoEvento) {
        prompt.informacao(kRelatorioEventoIndisponivel);
        return;
    }
    JanelaCancelamentoCce janela(visao, pai);
    prompt.executa(janela);
}

}  // namespace

void JanelaPrincipal::mostraCancelamento() {
    Grade* g = gradeNotas();
    // Only the view function differs from `mostraCartaCorrecao`.
    mostraEvento(prompt_, this, g, acervoDe(g), *dm_.conexao, &visaoCancelamento);
}

void JanelaPrincipal::mostraCartaCorrecao() {
    Grade* g = gradeNotas();
    mostraEvento(prompt_, this, g, acervoDe(g), *dm_.conexao, &visaoCartaCorrecao);
}

// Checks run in order: a missing grid or connection, or exit notes shown, return silently; no
// focused row or no `dm_.sefaz` gives an error.
void JanelaPrincipal::manifestaEntradas(int codigo) {
    Grade* g = grade("sfnetne");
    if (g == nullptr || !dm_.conexao) return;
    // The commands act on entry notes only.
    if (rdGrpTipoNfe != nullptr && rdGrpTipoNfe->currentIndex() != 0) return;
    if (!g->valorFocado("ID_NOTA")) {
        prompt_.erro(kNenhumSelecionado);
        return;
    }
    if (!dm_.sefaz) {
        prompt_.erro(kSefazNaoConfigurado);
        return;
    }
    const int focada = g->linhaFocada();
    std::vector<std::int64_t> ids;
    for (const Valor& v : g->valoresSelecionados("ID_NOTA")) {
        if (const std::int64_t id = idDe(v); id != 0) ids.push_back(id);
    }
    // The count of non-zero ids becomes the progress bar's total.
    JanelaEnvioEventos janela(tituloManifestacao(codigo), static_cast<int>(ids.size()), this);
    AmbienteIntake ambiente{*dm_.conexao, dm_.config, dm_.modos, prompt_, dm_.isGerouLog};
    SessaoSefaz sessao(*dm_.sefaz, dm_.config.WebServices, dm_.certificados);
    ContextoManifestacao contexto{ambiente, sessao};
    // Gives `manifestaNotasEntrada` the window and the object returned by `parar()`.
    contexto.janela = &janela;
    contexto.parar = &janela.parar();
    // Shown non-modally while the notes are sent; the window's `status` and `resultado` process
    // events so it stays responsive.
    janela.show();
    // A failure stops the notes and is told through the prompt; the message
    // then says how many SEFAZ registered rather than calling it a success.
    const int registrados = manifestaNotasEntrada(contexto, ids, codigo);
    janela.status("Fim");
    repetePesquisa(*g, focada);
    // Example: with 3 ids and 2 registered, the message reads "2 de 3 registrado(s)".
    if (registrados == static_cast<int>(ids.size())) {
        prompt_.informacao("Eventos processados com sucesso");
    } else {
        prompt_.informacao("Eventos processados: " + std::to_string(registrados) + " de " +
                           std::to_string(ids.size()) + " registrado(s) no SEFAZ.");
    }
    // The window is hidden, `encerra()` disables Interromper, and it is reopened modally so the
    // results stay until Fechar; the information panel is refreshed afterwards.
    janela.hide();
    janela.encerra();
    prompt_.executa(janela);
    atualizaInformacoes();
}

}  // namespace fiscora
