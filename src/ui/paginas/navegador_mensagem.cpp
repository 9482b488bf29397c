#include "navegador_mensagem.h"

#include <QTextDocument>

namespace fiscora {

NavegadorMensagem::NavegadorMensagem(QWidget* pai) : QTextBrowser(pai) {
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setUndoRedoEnabled(false);
}

void NavegadorMensagem::mostra(const QString& corpo) {
    limpa();
    if (Qt::mightBeRichText(corpo)) {
        setHtml(corpo);
    } else {
        setPlainText(corpo);
    }
}

void NavegadorMensagem::limpa() {
    clear();
}

QVariant NavegadorMensagem::loadResource(int /*tipo*/, const QUrl& nome) {
    if (nome.scheme().compare(QLatin1String("data"), Qt::CaseInsensitive) == 0) return {};
    // Not a null value: given nothing, the document would go on to read a
    // local file of that name itself.
    return QByteArray();
}

}  // namespace fiscora
