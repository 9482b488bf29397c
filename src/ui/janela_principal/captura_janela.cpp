/*
 * Puts the main window into a given state and saves a picture of it. The order of steps matters.
 * The tab name is checked and the dates are set before the search that uses them. The window is
 * then resized and the tab selected, and events are processed so the page lays out. After that the
 * tab's search command runs, the first row is selected, the pointer is moved away, and events are
 * processed again before the grab.
 */
#include "captura_janela.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDateEdit>
#include <QPixmap>

#include "ui/faixa/faixa.h"
#include "ui/grade/grade.h"
#include "ui/janela_principal/janela_principal.h"

namespace fiscora {

bool capturaJanela(JanelaPrincipal& janela, const OpcoesCaptura& opcoes, QString& erro) {
    if (!janela.faixa().nomesAbas().contains(opcoes.aba)) {
        erro = QStringLiteral("aba desconhecida: ") + opcoes.aba;
        return false;
    }
    if (opcoes.desde.isValid()) {
        // Both date editors get the start date; one that is null is skipped.
        for (QDateEdit* d : {janela.edtDtInicialN, janela.edtDtInicialCT}) {
            if (d != nullptr) d->setDate(opcoes.desde);
        }
    }
    janela.resize(opcoes.tamanho);
    janela.faixa().selecionaAba(opcoes.aba);
    QApplication::processEvents();
    // The tab may have been the current one already: search all the same.
    const std::pair<const char*, const char*> pesquisas[] = {
        {"Entidades", "btnPesqT"}, {"NF-e", "btnPesqN"}, {"CT-e", "btnPesquisarCTe"}};
    for (const auto& [aba, comando] : pesquisas) {
        // Only the three tabs in the table have a search command; any other tab is captured as it
        // stands.
        if (opcoes.aba == QLatin1String(aba)) janela.comando(QLatin1String(comando))->trigger();
    }
    if (Grade* g = janela.gradeAtual(); g != nullptr && g->modelo().rowCount() > 0) {
        g->visao().selectRow(0);
    }
    // The pointer would rest on the first tab and light it up.
    QCursor::setPos(janela.mapToGlobal(QPoint(janela.width() - 1, janela.height() - 1)));
    QApplication::processEvents();
    // grab renders the window itself into a pixmap; a null pixmap and a failed save give the same
    // error.
    const QPixmap figura = janela.grab();
    if (figura.isNull() || !figura.save(opcoes.arquivo)) {
        erro = QStringLiteral("não foi possível gravar ") + opcoes.arquivo;
        return false;
    }
    return true;
}

}  // namespace fiscora
