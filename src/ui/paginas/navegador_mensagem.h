#pragma once
// The pane that shows a mail message's body. A message comes from outside:
// nothing it names is ever fetched — no image, style sheet or page from the
// network, a local file or the program's resources; only what the body
// carries inline (data: URLs) is shown. Links are not followed.

#include <QTextBrowser>

namespace fiscora {

class NavegadorMensagem final : public QTextBrowser {
    Q_OBJECT
public:
    explicit NavegadorMensagem(QWidget* pai = nullptr);

    // The body as a document: HTML when it looks like HTML, otherwise plain
    // text with its line breaks.
    void mostra(const QString& corpo);
    // The blank page.
    void limpa();

    // Empty for every resource but data: URLs, which the document decodes.
    QVariant loadResource(int tipo, const QUrl& nome) override;
};

}  // namespace fiscora
