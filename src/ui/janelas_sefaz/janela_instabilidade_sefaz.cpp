/*
 * Warns that SEFAZ batches are unavailable, points to a manual file beside the program when one
 * exists, and shows the caller's technical text read-only. The static manual() does the lookup;
 * the constructor calls it once and hides either the link label or the "not found" label, so
 * exactly one of them is shown.
 */
#include "janela_instabilidade_sefaz.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QUrl>
#include <QVBoxLayout>

namespace fiscora {

std::filesystem::path JanelaInstabilidadeSefaz::manual(const std::filesystem::path& pastaPrograma) {
    // The error_code overload keeps a missing or unreadable folder from throwing; any error is
    // treated as the file not being there.
    std::error_code ec;
    // The PDF is checked first, so when both files exist the PDF is the one offered.
    for (const char* nome : {"manual-xml.pdf", "manual-xml.html"}) {
        const auto p = pastaPrograma / nome;
        if (std::filesystem::is_regular_file(p, ec)) return p;
    }
    return {};
}

JanelaInstabilidadeSefaz::JanelaInstabilidadeSefaz(const std::filesystem::path& pastaPrograma,
                                                   const QString& informacoes, QWidget* pai)
    : QDialog(pai),
      link_(new QLabel),
      semManual_(
          new QLabel(QStringLiteral("Manual não encontrado; solicite-o ao suporte técnico."))),
      informacoes_(new QPlainTextEdit(informacoes)) {
    setObjectName(QStringLiteral("frmDEdA_h"));
    setWindowTitle(QStringLiteral("Fiscora - Instabilidade no SEFAZ"));
    resize(560, 380);
    auto* aviso =
        new QLabel(QStringLiteral("Lotes indisponíveis para download ou instabilidade no\n"
                                  "portal do SEFAZ. Aguarde alguns minutos e tente "
                                  "novamente."));
    QFont fonte = aviso->font();
    fonte.setBold(true);
    aviso->setFont(fonte);
    auto* outras = new QLabel(
        QStringLiteral("O XML das notas também pode ser obtido por outras opções de download."));
    outras->setWordWrap(true);
    link_->setObjectName(QStringLiteral("lblLinkManual"));
    semManual_->setObjectName(QStringLiteral("lblSemManual"));
    const std::filesystem::path arquivo = manual(pastaPrograma);
    // Only a file of the installation is offered, opened by the system's viewer.
    if (arquivo.empty()) {
        link_->hide();
    } else {
        semManual_->hide();
        // fromLocalFile with FullyEncoded escapes spaces and accented letters in the path, keeping
        // the href valid inside the HTML.
        const QUrl url = QUrl::fromLocalFile(QString::fromStdString(arquivo.string()));
        link_->setText(QStringLiteral("<a href=\"%1\">Clique aqui e confira</a>")
                           .arg(url.toString(QUrl::FullyEncoded)));
        // Without this the label would only emit linkActivated; with it a click opens the file
        // with the desktop's default handler.
        link_->setOpenExternalLinks(true);
    }
    informacoes_->setObjectName(QStringLiteral("memInformacoes"));
    informacoes_->setReadOnly(true);
    auto* botoes = new QDialogButtonBox(QDialogButtonBox::Close);
    connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(aviso);
    layout->addWidget(outras);
    layout->addWidget(link_);
    layout->addWidget(semManual_);
    layout->addWidget(new QLabel(QStringLiteral("Informações técnicas")));
    // Stretch factor 1 lets the technical text take the spare height.
    layout->addWidget(informacoes_, 1);
    layout->addWidget(botoes);
}

}  // namespace fiscora
