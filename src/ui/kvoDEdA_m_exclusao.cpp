// The delete key on the document grids. An entry note the ERP has already
// taken (FG_PROC "S") is never deleted; otherwise, after asking, each row
// goes with its file and items, and the event log keeps a trace of it.

#include <QKeyEvent>
#include <exception>

#include "grade.h"
#include "kvoDEdA_m.h"
#include "prompt_janela.h"

namespace fiscora {
namespace {

// A grid's key field and the statement that removes one header row of its table by that key, bound
// as :id.
struct TabelaCabecalho {
    const char* campoId;
    const char* exclui;
};

// Entrada and Saida share ID_NOTA; CTe, and any value the switch does not list, falls through to
// the snfetct statement after it.
TabelaCabecalho cabecalhoDe(ConsultaNotas consulta) {
    switch (consulta) {
        case ConsultaNotas::Entrada:
            return {"ID_NOTA", "DELETE FROM snfetne WHERE id_nota = :id"};
        case ConsultaNotas::Saida:
            return {"ID_NOTA", "DELETE FROM snfetns WHERE id_nota = :id"};
        case ConsultaNotas::CTe:
            break;
    }
    return {"ID_CT", "DELETE FROM snfetct WHERE id_ct = :id"};
}

}  // namespace

// Only Delete pressed with no modifier on the view of one of the three note grids is consumed.
// Other keys, other widgets and grids that were not built go on to QMainWindow's filter.
bool TfrmDEdA_m::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::KeyPress) {
        const auto* tecla = static_cast<QKeyEvent*>(evento);
        if (tecla->key() == Qt::Key_Delete && tecla->modifiers() == Qt::NoModifier) {
            const std::pair<const char*, ConsultaNotas> grades[] = {
                {"sfnetne", ConsultaNotas::Entrada},
                {"sfnetns", ConsultaNotas::Saida},
                {"sfnetct", ConsultaNotas::CTe}};
            for (const auto& [nome, consulta] : grades) {
                Grade* g = grade(nome);
                // grade returns null for a grid that was not built. The comparison is with the
                // view widget, since that is the object the filter receives.
                if (g != nullptr && objeto == &g->visao()) {
                    excluiRegistros(*g, consulta);
                    return true;
                }
            }
        }
    }
    return QMainWindow::eventFilter(objeto, evento);
}

void TfrmDEdA_m::excluiRegistros(Grade& g, ConsultaNotas consulta) {
    const TabelaCabecalho tabela = cabecalhoDe(consulta);
    // Nothing happens without a focused row that carries the key field, or without a connection.
    if (!g.valorFocado(tabela.campoId) || !dm_.conexao) return;
    // Taken before the deletes so that repetePesquisa can put the focus back near the same row
    // afterwards.
    const int focada = g.linhaFocada();
    Conexao& conexao = *dm_.conexao;
    std::vector<std::int64_t> ids;
    // Only integer ids other than zero are kept. A selection made only of null or zero keys
    // returns here without asking.
    for (const Valor& v : g.valoresSelecionados(tabela.campoId)) {
        if (const auto* id = std::get_if<std::int64_t>(&v); id != nullptr && *id != 0) {
            ids.push_back(*id);
        }
    }
    if (ids.empty()) return;

    try {
        // Every entry id is checked before anything is deleted, so a single processed note cancels
        // the whole batch, not just its own row. An id with no row does not block.
        if (consulta == ConsultaNotas::Entrada) {
            for (const std::int64_t id : ids) {
                const Resultado r = conexao.consulta(
                    "SELECT fg_proc FROM snfetne WHERE id_nota = :idNota", {{"idNota", id}});
                if (!r.linhas.empty() && bytesDe(r.linhas.front().at(0)) == "S") {
                    prompt_.erro(
                        "Esta nota já foi processada pelo Quilvar, não é possível exclui-la.");
                    return;
                }
            }
        }
    } catch (const std::exception& e) {
        // A failed check shows the error and deletes nothing.
        prompt_.erro(e.what());
        return;
    }

    // For example, three ids ask "Deseja excluir os 3 registros selecionados?".
    const std::string pergunta =
        ids.size() == 1
            ? std::string("Deseja excluir o registro selecionado?")
            : "Deseja excluir os " + std::to_string(ids.size()) + " registros selecionados?";
    if (!prompt_.pergunta(pergunta)) return;

    // Each id runs in its own transaction, with antesDeExcluirNota before the header delete. Ids
    // deleted before a failing one stay deleted.
    for (const std::int64_t id : ids) {
        NotaExcluida nota;
        try {
            emTransacao(conexao, [&] {
                nota = antesDeExcluirNota(conexao, consulta, id);
                conexao.executa(tabela.exclui, {{"id", id}});
            });
        } catch (const std::exception& e) {
            // Rolled back: this row and the ones after it stay.
            prompt_.erro(e.what());
            break;
        }
        // Reached only for an id whose transaction committed; it gets the result
        // antesDeExcluirNota returned inside that transaction.
        depoisDeExcluirNota(conexao, prompt_, dm_.isGerouLog, consulta, nota);
    }
    // Runs even after a failure, so the grid drops the rows that were deleted before it.
    repetePesquisa(g, focada);
}

}  // namespace fiscora
