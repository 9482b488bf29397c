// The searches of the document pages and the commands that act on the rows
// they show.

#include <QComboBox>
#include <QDateEdit>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QStackedWidget>
#include <map>

#include "core/datas.h"
#include "db/monta_sql.h"
#include "faixa.h"
#include "filtros_pesquisa.h"
#include "formatos.h"
#include "grade.h"
#include "kvoDEdA_m.h"
#include "kvoDEdA_s.h"
#include "pagina_registros.h"
#include "prompt_janela.h"
#include "texto_qt.h"

namespace fiscora {

// Filters the entity grid by CNPJ, name and city, as the fields hold them.
void TfrmDEdA_m::pesquisaEntidades() {
    grade("sfnete")->pesquisa(condicoesEntidades(
        {utf8(edtCNPJ->text()), utf8(edtNome->text()), utf8(edtCidade->currentText())}));
}

void TfrmDEdA_m::pesquisaNotas() {
    FiltroNotas f;
    // Index 0 of the radio group means entry notes. It decides both the filter and which grid,
    // sfnetne or sfnetns, runs the search.
    f.entrada = rdGrpTipoNfe->currentIndex() == 0;
    f.emitente = utf8(edtEmit->currentText());
    f.destinatario = utf8(edtDest->currentText());
    f.campo = utf8(edtCdCampo->currentText());
    f.valorCampo = utf8(edtVrCampo->text());
    // The field/value condition applies only while the "NF-e" tab is current.
    f.usaCampo = faixa_->abaAtual() == QLatin1String("NF-e");
    f.inicio = dataHoraDe(edtDtInicialN->date());
    f.fim = dataHoraDe(edtDtFinalN->date());
    grade(f.entrada ? "sfnetne" : "sfnetns")->pesquisa(condicoesNotas(f));
}

void TfrmDEdA_m::pesquisaCTe() {
    FiltroCTe f;
    f.emitente = utf8(edtEmitCT->currentText());
    f.destinatario = utf8(edtDestCT->currentText());
    f.inicio = dataHoraDe(edtDtInicialCT->date());
    f.fim = dataHoraDe(edtDtFinalCT->date());
    grade("sfnetct")->pesquisa(condicoesCTe(f));
}

void TfrmDEdA_m::pesquisaSAT() {
    FiltroSAT f;
    // The SAT search reuses the emitter, recipient and date fields of the NF-e page. Its grid name
    // comes from gradeSAT.
    f.emitente = utf8(edtEmit->currentText());
    f.destinatario = utf8(edtDest->currentText());
    f.inicio = dataHoraDe(edtDtInicialN->date());
    f.fim = dataHoraDe(edtDtFinalN->date());
    grade(gradeSAT().nome)->pesquisa(condicoesSAT(f));
}

// "Nr. Notas" of each CT-e of a page: the numbers of its referenced notes
// (characters 26 to 34 of each key), the latest first, joined by " / ".
void TfrmDEdA_m::preencheNotasCTe(ModeloConsulta& modelo, int primeira, int ultima) {
    // Gives 0 for a row whose ID_CT is not an integer.
    const auto id = [&](int linha) {
        const Valor& v = modelo.valor(linha, "ID_CT");
        return std::holds_alternative<std::int64_t>(v) ? std::get<std::int64_t>(v) : 0;
    };
    // One query serves the whole page, over the ID_CT range from the first row's id to the last
    // row's.
    const std::int64_t menor = id(primeira);
    const std::int64_t maior = id(ultima);
    std::map<std::int64_t, std::string> notas;
    try {
        const Resultado r = dm_.conexao->consulta(
            MontaSQLReferenciasCTe(dm_.conexao->tipo()) +
                "\nWHERE snfetctn.id_ct >= :ct_primeiro\n  AND snfetctn.id_ct <= :ct_ultimo"
                "\nORDER BY snfetctn.id_ct, snfetctn.sq_nota",
            {{"ct_primeiro", menor}, {"ct_ultimo", maior}});
        const auto colId = r.coluna("ID_CT");
        const auto colChave = r.coluna("NR_CHAVE");
        // Rows arrive ordered by id_ct and then sq_nota, and each number is put in front of the
        // text. Sequences 1, 2, 3 with numbers A, B, C give "C / B / A".
        for (const auto& l : r.linhas) {
            const auto* n = std::get_if<std::int64_t>(&l.at(colId));
            if (n == nullptr) continue;
            const std::string chave = textoSimples(l.at(colChave));
            // A key shorter than 34 characters adds an empty number. Position 25 for 9 characters
            // covers indices 25 to 33.
            const std::string numero = chave.size() >= 34 ? chave.substr(25, 9) : std::string();
            std::string& texto = notas[*n];
            texto = texto.empty() ? numero : numero + " / " + texto;
        }
    } catch (const std::exception&) {
        return;  // the column stays empty; the grid itself is fine
    }
    // Rows with no referenced note keep whatever NOTAS already holds.
    for (int linha = primeira; linha <= ultima; ++linha) {
        const auto i = notas.find(id(linha));
        if (i != notas.end()) modelo.defineValor(linha, "NOTAS", i->second);
    }
}

void TfrmDEdA_m::marcaSituacaoMercadoria(const std::string& situacao) {
    Grade* g = grade("sfnetne");
    // Needs a current row in the entry grid, even when other rows are selected.
    if (g == nullptr || !g->visao().currentIndex().isValid()) {
        prompt_.erro("Nenhum registro selecionado.");
        return;
    }
    // Does nothing, without a message, while the outgoing kind is selected.
    if (rdGrpTipoNfe->currentIndex() != 0) return;
    std::vector<int> linhas = g->linhasSelecionadas();
    // With no selection, the current row alone is marked.
    if (linhas.empty()) linhas.push_back(g->visao().currentIndex().row());
    const int focada = g->visao().currentIndex().row();
    Conexao& conexao = *dm_.conexao;
    // Computed once, so every row of a batch gets the same date.
    const DataHora hoje_ = dataHoraDoDia(hoje());
    try {
        emTransacao(conexao, [&] {
            for (const int linha : linhas) {
                const Valor& id = g->modelo().valor(linha, "ID_NOTA");
                // Rows whose ID_NOTA is not an integer, or is zero, are skipped.
                if (!std::holds_alternative<std::int64_t>(id) || std::get<std::int64_t>(id) == 0) {
                    continue;
                }
                // One row keeps its receipt date unless it becomes "R"; a
                // batch stamps today on every row.
                if (situacao == "R" || linhas.size() > 1) {
                    conexao.executa(
                        "UPDATE snfetne SET fg_ent = :fg_ent, dt_recmerc = :dt_recmerc "
                        "WHERE id_nota = :id_nota",
                        {{"fg_ent", situacao}, {"dt_recmerc", hoje_}, {"id_nota", id}});
                } else {
                    conexao.executa("UPDATE snfetne SET fg_ent = :fg_ent WHERE id_nota = :id_nota",
                                    {{"fg_ent", situacao}, {"id_nota", id}});
                }
            }
        });
    } catch (const std::exception&) {
        // Rolled back; the grid shows the rows as they are.
    }
    // The search runs again whether or not the update committed. Focus then returns to the same
    // row index only if it still exists: focus on row 12 with 10 rows back is left where the
    // search put it.
    pesquisaComProgresso([this] { pesquisaNotas(); });
    if (focada < g->modelo().rowCount()) {
        g->visao().setCurrentIndex(g->modelo().index(focada, 0));
    }
}

}  // namespace fiscora
