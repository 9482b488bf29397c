#pragma once
// The "TfrmDEdA_h" window, the SEFAZ instability notice of an interactive distribution query:
// batches unavailable or the portal unstable, where the manual on other ways to get the XML is
// (beside the program, PDF or HTML), and the technical text.

#include <QDialog>
#include <filesystem>

class QLabel;
class QPlainTextEdit;

namespace fiscora {

class JanelaInstabilidadeSefaz final : public QDialog {
    Q_OBJECT
public:
    JanelaInstabilidadeSefaz(const std::filesystem::path& pastaPrograma, const QString& informacoes,
                             QWidget* pai = nullptr);

    // The manual the link opens: manual-xml.pdf, else manual-xml.html; empty
    // when neither is beside the program (the link is then hidden).
    static std::filesystem::path manual(const std::filesystem::path& pastaPrograma);

    QLabel& lblLink() { return *link_; }
    QLabel& lblSemManual() { return *semManual_; }
    QPlainTextEdit& memInformacoes() { return *informacoes_; }

private:
    QLabel* link_;
    QLabel* semManual_;
    QPlainTextEdit* informacoes_;
};

}  // namespace fiscora
