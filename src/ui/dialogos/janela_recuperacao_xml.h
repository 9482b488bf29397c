#pragma once
// The "TfrmDEdA_x" window, the XML recovery: a list of access keys, one per line, worked
// through one at a time on the NF-e portal's public consultation. For each
// key the person types the captcha shown; the note's page is rebuilt into
// the downloads folder and the key's line marked. Every request runs on the
// window's thread with the wait cursor and a busy bar: one page at a time,
// as a person at the portal would.

#include <QDialog>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/configuracao.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace fiscora {

class PortalNFe;
class Prompt;

class JanelaRecuperacaoXml final : public QDialog {
    Q_OBJECT
public:
    JanelaRecuperacaoXml(const Configuracao& config, Prompt& prompt, QWidget* pai = nullptr);
    ~JanelaRecuperacaoXml() override;

    QLineEdit& edtChave() { return *edtChave_; }
    QLineEdit& edtCaptcha() { return *edtCaptcha_; }
    QLabel& imgCaptcha() { return *imgCaptcha_; }
    QPlainTextEdit& mChaves() { return *mChaves_; }
    QPushButton& btnIniciar() { return *btnIniciar_; }
    QPushButton& btnLimpar() { return *btnLimpar_; }
    QPushButton& btnNovaImagem() { return *btnNovaImagem_; }
    QLabel& lblStatus() { return *lblStatus_; }

    // "Nova imagem": the query page again, with a new captcha.
    void carregaConsulta();
    // "&Iniciar" (or Enter in the captcha field): the next key of the list
    // sent with the captcha typed.
    void iniciar();
    // "&Limpar": the list emptied and editable again.
    void limpar();

private:
    void trataPaginaDaNota(std::size_t indice, const std::string& texto);
    void avancaChave(std::size_t indice);
    std::vector<std::string> linhas() const;
    void mostraLinhas(const std::vector<std::string>& linhas);
    void ocupado(bool sim, const QString& status);

    const Configuracao& config_;
    Prompt& prompt_;
    std::unique_ptr<PortalNFe> portal_;
    QLineEdit* edtChave_;
    QLineEdit* edtCaptcha_;
    QLabel* imgCaptcha_;
    QPlainTextEdit* mChaves_;
    QPushButton* btnIniciar_;
    QPushButton* btnLimpar_;
    QPushButton* btnFechar_;
    QPushButton* btnNovaImagem_;
    QLabel* lblStatus_;
    QProgressBar* progresso_;
};

}  // namespace fiscora
