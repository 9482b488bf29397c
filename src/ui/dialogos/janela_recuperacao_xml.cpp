/*
 * Drives the recovery of NF-e XML files through the portal one key at a time, with the user typing
 * a captcha for each request. The key list lives only in the text box: linhas and mostraLinhas
 * convert between its text and a vector of lines. Every step reads the box again, so marks
 * appended to a line are what carries progress from one click to the next. carregaConsulta fetches
 * the query page's captcha image and enables Iniciar. iniciar picks the next key with
 * proximaChave, sends it with the typed code, handles the answer, then always loads a fresh
 * captcha. The portal object is built once in the constructor; if that fails, both requests return
 * without doing anything.
 */
#include "janela_recuperacao_xml.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <filesystem>

#include "app/recuperacao_xml.h"
#include "core/prompt.h"
#include "portal/portal_nfe.h"
#include "ui/comum/texto_qt.h"

namespace fiscora {

JanelaRecuperacaoXml::JanelaRecuperacaoXml(const Configuracao& config, Prompt& prompt, QWidget* pai)
    : QDialog(pai),
      config_(config),
      prompt_(prompt),
      edtChave_(new QLineEdit),
      edtCaptcha_(new QLineEdit),
      imgCaptcha_(new QLabel),
      mChaves_(new QPlainTextEdit),
      btnIniciar_(new QPushButton(QStringLiteral("&Iniciar"))),
      btnLimpar_(new QPushButton(QStringLiteral("&Limpar"))),
      btnFechar_(new QPushButton(QStringLiteral("&Fechar"))),
      btnNovaImagem_(new QPushButton(QStringLiteral("Nova imagem"))),
      lblStatus_(new QLabel),
      progresso_(new QProgressBar) {
    setObjectName(QStringLiteral("frmDEdA_x"));
    setWindowTitle(QStringLiteral("Fiscora - Recuperar XML NF-e"));
    edtChave_->setObjectName(QStringLiteral("edtChave"));
    // Only shows the key being worked on, which is always taken from the list.
    edtChave_->setReadOnly(true);
    edtCaptcha_->setObjectName(QStringLiteral("edtCaptcha"));
    imgCaptcha_->setObjectName(QStringLiteral("imgCaptcha"));
    imgCaptcha_->setMinimumSize(180, 50);
    imgCaptcha_->setAlignment(Qt::AlignCenter);
    mChaves_->setObjectName(QStringLiteral("mChaves"));
    mChaves_->setLineWrapMode(QPlainTextEdit::NoWrap);
    btnIniciar_->setObjectName(QStringLiteral("btnIniciar"));
    // Stays disabled until a captcha image has loaded.
    btnIniciar_->setEnabled(false);
    btnLimpar_->setObjectName(QStringLiteral("btnLimpar"));
    btnFechar_->setObjectName(QStringLiteral("btnFechar"));
    btnNovaImagem_->setObjectName(QStringLiteral("btnNovaImagem"));
    lblStatus_->setObjectName(QStringLiteral("lblStatus"));
    progresso_->setObjectName(QStringLiteral("prgrsbrPagina"));
    // The range 0..1 shows an idle bar; ocupado switches it to 0..0 while busy.
    progresso_->setRange(0, 1);
    progresso_->setTextVisible(false);
    // Enter in the captcha field starts; nothing else is a default button.
    for (QPushButton* b : {btnIniciar_, btnLimpar_, btnFechar_, btnNovaImagem_}) {
        b->setAutoDefault(false);
    }

    connect(btnIniciar_, &QPushButton::clicked, this, &JanelaRecuperacaoXml::iniciar);
    connect(edtCaptcha_, &QLineEdit::returnPressed, this, [this] {
        // Enter does nothing while Iniciar is disabled, so no request goes out before a captcha
        // has loaded.
        if (btnIniciar_->isEnabled()) iniciar();
    });
    connect(btnLimpar_, &QPushButton::clicked, this, &JanelaRecuperacaoXml::limpar);
    connect(btnFechar_, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnNovaImagem_, &QPushButton::clicked, this, &JanelaRecuperacaoXml::carregaConsulta);

    auto* campos = new QFormLayout;
    campos->addRow(QStringLiteral("Chave NFe"), edtChave_);
    auto* linhaCaptcha = new QHBoxLayout;
    linhaCaptcha->addWidget(imgCaptcha_);
    linhaCaptcha->addWidget(btnNovaImagem_);
    linhaCaptcha->addStretch();
    campos->addRow(QStringLiteral("Imagem"), linhaCaptcha);
    campos->addRow(QStringLiteral("Código da imagem"), edtCaptcha_);
    auto* abas = new QTabWidget;
    abas->addTab(mChaves_, QStringLiteral("Chaves NF-e ( Uma chave por linha )"));
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(btnIniciar_);
    botoes->addWidget(btnLimpar_);
    botoes->addStretch();
    botoes->addWidget(btnFechar_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(campos);
    layout->addWidget(abas, 1);
    layout->addWidget(lblStatus_);
    layout->addWidget(progresso_);
    layout->addLayout(botoes);
    resize(560, 480);

    const std::filesystem::path temporaria(config_.Processamento.DirTemp);
    std::error_code ec;
    // A missing or unset temporary folder is only reported and the window still opens; the
    // error_code overload keeps is_directory from throwing.
    if (temporaria.empty() || !std::filesystem::is_directory(temporaria, ec)) {
        prompt_.erro("O diretório " + config_.Processamento.DirTemp +
                     " não foi encontrado. Por favor, verifique se ele esta parametrizado "
                     "corretamente");
    }
    try {
        // On failure portal_ stays null, and carregaConsulta and iniciar then return early.
        portal_ = std::make_unique<PortalNFe>(config_);
    } catch (const std::exception& e) {
        prompt_.erro(e.what());
    }
    // The page loads once the window is up, so that it shows while waiting.
    QTimer::singleShot(0, this, &JanelaRecuperacaoXml::carregaConsulta);
}

JanelaRecuperacaoXml::~JanelaRecuperacaoXml() = default;

void JanelaRecuperacaoXml::ocupado(bool sim, const QString& status) {
    lblStatus_->setText(status);
    // A range of 0 to 0 makes QProgressBar show its busy indicator instead of a value.
    progresso_->setRange(0, sim ? 0 : 1);
    if (sim) {
        // Override cursors stack, so each busy call must be followed by a call with false; both
        // paths after the request in carregaConsulta and in iniciar do this.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Let the label and the bar show before the request blocks.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    } else {
        QApplication::restoreOverrideCursor();
    }
}

void JanelaRecuperacaoXml::carregaConsulta() {
    btnIniciar_->setEnabled(false);
    imgCaptcha_->clear();
    // Checked after clearing, so without a portal the image stays blank and Iniciar stays
    // disabled.
    if (!portal_) return;
    ocupado(true, QStringLiteral("Carregando a página de consulta..."));
    try {
        const std::string bytes = portal_->abreConsulta();
        QPixmap imagem;
        imagem.loadFromData(reinterpret_cast<const uchar*>(bytes.data()),
                            static_cast<uint>(bytes.size()));
        imgCaptcha_->setPixmap(imagem);
        btnIniciar_->setEnabled(true);
        ocupado(false, QStringLiteral("Digite o código da imagem e clique em Iniciar."));
    } catch (const std::exception& e) {
        ocupado(false, QString());
        prompt_.erro(e.what());
    }
}

std::vector<std::string> JanelaRecuperacaoXml::linhas() const {
    std::vector<std::string> resultado;
    const QString texto = mChaves_->toPlainText();
    // An empty box gives no lines at all; otherwise a trailing newline gives a last empty line,
    // e.g. "a\nb\n" gives {"a", "b", ""}.
    if (texto.isEmpty()) return resultado;
    for (const QString& linha : texto.split(QLatin1Char('\n'))) resultado.push_back(utf8(linha));
    return resultado;
}

void JanelaRecuperacaoXml::mostraLinhas(const std::vector<std::string>& linhas) {
    QStringList texto;
    for (const std::string& l : linhas) texto << qtexto(l);
    mChaves_->setPlainText(texto.join(QLatin1Char('\n')));
}

void JanelaRecuperacaoXml::iniciar() {
    btnIniciar_->setEnabled(false);
    // The box stays locked from here on; only limpar enables it again.
    mChaves_->setEnabled(false);
    std::vector<std::string> lista = linhas();
    const std::optional<std::size_t> indice = proximaChave(lista);
    // The lines go back to the box right after proximaChave, before any of the early returns
    // below.
    mostraLinhas(lista);
    if (!indice) {
        edtChave_->clear();
        lblStatus_->setText(QStringLiteral("Nenhuma chave a consultar."));
        btnIniciar_->setEnabled(true);
        return;
    }
    const std::string chave = chaveDaLinha(lista[*indice]);
    edtChave_->setText(qtexto(chave));
    // No request is sent without a code: the key is shown, focus goes to the captcha field, and
    // the current image stays.
    if (edtCaptcha_->text().trimmed().isEmpty()) {
        prompt_.informacao("Digite o valor da imagem.");
        btnIniciar_->setEnabled(true);
        edtCaptcha_->setFocus();
        return;
    }
    if (!portal_) return;

    ocupado(true, QStringLiteral("Consultando a chave ") + qtexto(chave) + QStringLiteral("..."));
    RespostaConsultaPortal resposta;
    try {
        resposta = portal_->consulta(chave, utf8(edtCaptcha_->text().trimmed()));
        ocupado(false, QString());
    } catch (const std::exception& e) {
        ocupado(false, QString());
        prompt_.erro(e.what());
        // A failed request is treated as an unknown page with no address, so the default case
        // below adds no second message.
        resposta.pagina = PaginaPortal::Outra;
        resposta.endereco.clear();
    }
    switch (resposta.pagina) {
        case PaginaPortal::Impressao:
        case PaginaPortal::ConsultaCompleta:
            // Both pages carry the note and go through the same recovery.
            trataPaginaDaNota(*indice, resposta.texto);
            break;
        case PaginaPortal::Inexistente:
            prompt_.erro(kNFeInexistentePortal);
            // Marked, so that the next "Iniciar" goes on with the list
            // instead of asking the portal for the same key again.
            lista[*indice] += kMarcaNaoEncontrada;
            mostraLinhas(lista);
            avancaChave(*indice);
            break;
        default:
            // A wrong captcha: the key stays current for the next one.
            if (!resposta.endereco.empty()) {
                // The address is appended to the invalid-code message, and the message shows only
                // when the answer gave one.
                prompt_.erro(std::string(kCodigoInvalidoPortal) + resposta.endereco);
            }
            break;
    }
    // A new captcha is fetched after every answer, whatever page came back.
    carregaConsulta();
    edtCaptcha_->clear();
    edtCaptcha_->setFocus();
}

void JanelaRecuperacaoXml::trataPaginaDaNota(std::size_t indice, const std::string& texto) {
    // Reads the box again, so it works on the lines iniciar has just shown.
    std::vector<std::string> lista = linhas();
    ResultadoRecuperacao resultado;
    try {
        // Whatever the recovery leaves in the lines is written back to the box below.
        resultado = recuperaXmlDaPagina(lista, indice, pastaDownloads(config_), texto);
    } catch (const std::exception& e) {
        resultado.erro = e.what();
        // On an exception the line is marked as not found, so the next Iniciar moves past it; the
        // bounds check keeps an index past the end from being written.
        if (indice < lista.size()) lista[indice] += kMarcaNaoEncontrada;
    }
    mostraLinhas(lista);
    if (!resultado.erro.empty()) prompt_.erro(resultado.erro);
    // Runs after the lines are written back, so the key field reflects the updated box.
    avancaChave(indice);
}

void JanelaRecuperacaoXml::avancaChave(std::size_t indice) {
    const std::vector<std::string> lista = linhas();
    const std::size_t proxima = indice + 1;
    // Past the end or on a blank next line the key field is cleared; e.g. with lines {"k1", "k2",
    // ""} and indice 1, proxima is 2, a blank line, so the field is emptied.
    if (proxima >= lista.size() || QString::fromStdString(lista[proxima]).trimmed().isEmpty()) {
        edtChave_->clear();
    } else {
        edtChave_->setText(qtexto(chaveDaLinha(lista[proxima])));
    }
}

void JanelaRecuperacaoXml::limpar() {
    // Unlocks the box for a new list; the captcha image and the code field stay as they are.
    mChaves_->clear();
    mChaves_->setEnabled(true);
    edtChave_->clear();
}

}  // namespace fiscora
