// The searches of the document pages and the commands that act on the rows
// they show.

#include <QComboBox>
#include <QDateEdit>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QStackedWidget>

#include "consulta/filtros_pesquisa.h"
#include "consulta/formatos.h"
#include "consulta/listas_nomes.h"
#include "core/datas.h"
#include "intake/situacao_mercadoria.h"
#include "ui/comum/janela_progresso.h"
#include "ui/comum/prompt_janela.h"
#include "ui/comum/texto_qt.h"
#include "ui/faixa/faixa.h"
#include "ui/faixa/lista_pesquisa.h"
#include "ui/grade/grade.h"
#include "ui/grade/selecao_grade.h"
#include "ui/janela_principal/janela_principal.h"
#include "ui/paginas/pagina_registros.h"

namespace fiscora {

// Builds the entity conditions from the CNPJ, name and city texts and runs them on the "sfnete"
// grid.
void JanelaPrincipal::pesquisaEntidades() {
    grade("sfnete")->pesquisa(condicoesEntidades(
        {utf8(edtCNPJ->text()), utf8(edtNome->text()), utf8(edtCidade->currentText())}));
}

// Radio index 0 means entry notes and picks the "sfnetne" grid; any other index searches "sfnetns"
// with `f.entrada` false.
void JanelaPrincipal::pesquisaNotas() {
    FiltroNotas f;
    f.entrada = rdGrpTipoNfe->currentIndex() == 0;
    f.emitente = utf8(edtEmit->currentText());
    f.destinatario = utf8(edtDest->currentText());
    f.campo = utf8(edtCdCampo->currentText());
    f.valorCampo = utf8(edtVrCampo->text());
    // The field filter in `campo`/`valorCampo` applies only while the ribbon's current tab is
    // "NF-e", so a search started from another tab ignores whatever those editors hold.
    f.usaCampo = faixa_->abaAtual() == QLatin1String("NF-e");
    f.inicio = dataHoraDe(edtDtInicialN->date());
    f.fim = dataHoraDe(edtDtFinalN->date());
    grade(f.entrada ? "sfnetne" : "sfnetns")->pesquisa(condicoesNotas(f));
}

void JanelaPrincipal::pesquisaCTe() {
    FiltroCTe f;
    f.emitente = utf8(edtEmitCT->currentText());
    f.destinatario = utf8(edtDestCT->currentText());
    f.inicio = dataHoraDe(edtDtInicialCT->date());
    f.fim = dataHoraDe(edtDtFinalCT->date());
    grade("sfnetct")->pesquisa(condicoesCTe(f));
}

// Uses the same emitter, recipient and date editors as `pesquisaNotas`, so both searches filter by
// the same values; the grid is whichever one `gradeSAT()` names.
void JanelaPrincipal::pesquisaSAT() {
    FiltroSAT f;
    f.emitente = utf8(edtEmit->currentText());
    f.destinatario = utf8(edtDest->currentText());
    f.inicio = dataHoraDe(edtDtInicialN->date());
    f.fim = dataHoraDe(edtDtFinalN->date());
    grade(gradeSAT().nome)->pesquisa(condicoesSAT(f));
}

// Each name list and the city list gets a lookup that runs on the typed text when the user types,
// not now, so `dm_.conexao` is dereferenced at that moment; results become a QStringList and
// errors reach the prompt through `aoFalhar`.
void JanelaPrincipal::configuraListas() {
    const auto aoFalhar = [this](const std::string& erro) { prompt_.erro(erro); };
    const auto comoLista = [](const std::vector<std::string>& textos) {
        QStringList lista;
        for (const auto& t : textos) lista << qtexto(t);
        return lista;
    };
    for (ListaPesquisa* lista : {edtEmit, edtDest, edtEmitCT, edtDestCT}) {
        lista->definePesquisa(
            [this, comoLista](const QString& texto) {
                return comoLista(nomesEntidades(*dm_.conexao, utf8(texto)));
            },
            aoFalhar);
    }
    edtCidade->definePesquisa(
        [this, comoLista](const QString& texto) {
            return comoLista(cidadesEntidades(*dm_.conexao, utf8(texto)));
        },
        aoFalhar);
}

void JanelaPrincipal::marcaSituacaoMercadoria(const std::string& situacao) {
    Grade* g = grade("sfnetne");
    if (g == nullptr || !g->valorFocado("ID_NOTA")) {
        prompt_.erro(kNenhumSelecionado);
        return;
    }
    // With exit notes shown, the command silently does nothing, even though a row of the entry
    // grid is focused.
    if (rdGrpTipoNfe->currentIndex() != 0) return;
    // Kept before the write because the search below rebuilds the model and loses the focus.
    const int focada = g->linhaFocada();
    // Every selected note is written in one call with today's date.
    const std::vector<Valor> ids = g->valoresSelecionados("ID_NOTA");
    Conexao& conexao = *dm_.conexao;
    const DataHora hoje_ = dataHoraDoDia(hoje());
    try {
        gravaSituacaoMercadoria(conexao, ids, situacao, hoje_);
    } catch (const std::exception& e) {
        // Rolled back; the grid, searched again below, shows the rows as they are.
        prompt_.erro("Erro na gravação da situação da mercadoria !\n" + std::string(e.what()));
    }
    // The search runs even after a failure. Focus comes back only if the old row still exists:
    // focused row 7 with 5 rows left means no focus at all.
    pesquisaComProgresso([this] { pesquisaNotas(); });
    if (focada >= 0 && focada < g->modelo().rowCount()) g->focaLinha(focada);
}

}  // namespace fiscora
