// The delete key on the document grids. An entry note the ERP has already
// taken (FG_PROC "S") is never deleted; otherwise, after asking, each row
// goes with its file and items, and the event log keeps a trace of it.

#include <QKeyEvent>
#include <exception>

#include "intake/exclusao_nota.h"
#include "ui/comum/prompt_janela.h"
#include "ui/grade/grade.h"
#include "ui/janela_principal/janela_principal.h"

namespace fiscora {
namespace {

const char* campoId(Acervo acervo) {
    return acervo == Acervo::CTe ? "ID_CT" : "ID_NOTA";
}

}  // namespace

bool JanelaPrincipal::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::KeyPress) {
        const auto* tecla = static_cast<QKeyEvent*>(evento);
        if (tecla->key() == Qt::Key_Delete && tecla->modifiers() == Qt::NoModifier) {
            const std::pair<const char*, Acervo> grades[] = {
                {"sfnetne", Acervo::Entrada}, {"sfnetns", Acervo::Saida}, {"sfnetct", Acervo::CTe}};
            for (const auto& [nome, acervo] : grades) {
                Grade* g = grade(nome);
                if (g != nullptr && objeto == &g->visao()) {
                    excluiRegistros(*g, acervo);
                    return true;
                }
            }
        }
    }
    return QMainWindow::eventFilter(objeto, evento);
}

void JanelaPrincipal::excluiRegistros(Grade& g, Acervo acervo) {
    const char* campo = campoId(acervo);
    if (!g.valorFocado(campo) || !dm_.conexao) return;
    const int focada = g.linhaFocada();
    Conexao& conexao = *dm_.conexao;
    std::vector<std::int64_t> ids;
    for (const Valor& v : g.valoresSelecionados(campo)) {
        if (const auto* id = std::get_if<std::int64_t>(&v); id != nullptr && *id != 0) {
            ids.push_back(*id);
        }
    }
    if (ids.empty()) return;

    try {
        if (acervo == Acervo::Entrada) {
            for (const std::int64_t id : ids) {
                if (notaTomadaPeloErp(conexao, id)) {
                    prompt_.erro(
                        "Esta nota já foi processada pelo Quilvar, não é possível exclui-la.");
                    return;
                }
            }
        }
    } catch (const std::exception& e) {
        prompt_.erro(e.what());
        return;
    }

    const std::string pergunta =
        ids.size() == 1
            ? std::string("Deseja excluir o registro selecionado?")
            : "Deseja excluir os " + std::to_string(ids.size()) + " registros selecionados?";
    if (!prompt_.pergunta(pergunta)) return;

    for (const std::int64_t id : ids) {
        NotaExcluida nota;
        try {
            nota = excluiDocumento(conexao, acervo, id);
        } catch (const std::exception& e) {
            // Rolled back: this row and the ones after it stay.
            prompt_.erro(e.what());
            break;
        }
        depoisDeExcluirNota(conexao, prompt_, dm_.isGerouLog, acervo, nota);
    }
    repetePesquisa(g, focada);
}

}  // namespace fiscora
