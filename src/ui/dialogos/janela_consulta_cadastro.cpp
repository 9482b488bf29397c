/*
 * Builds the CNPJ/CPF registry lookup dialog on one shared web session, with a tab per document
 * kind. Each tab pairs a number field with a stacked widget: the first step holds the captcha
 * picture and field, the second the read-only data form. PaginaConsulta keeps those widgets, the
 * form's fields by caption, the lookup object and the failure text. Every action works on the tab
 * in view through atual(): atualizaCaptcha fetches a picture and returns to the captcha step,
 * consulta sends the query and fills the data step, and failures go through falhou.
 */
#include "janela_consulta_cadastro.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>
#include <variant>

#include "ui/comum/prompt_janela.h"
#include "ui/comum/texto_qt.h"
#include "ui/grade/grade.h"
#include "ui/grade/selecao_grade.h"

namespace fiscora {
namespace {

// What each caption of the data steps shows.
struct CampoCnpj {
    const char* rotulo;
    // Pointer to a string member of DadosCnpj, read as dados.*campo by preenche.
    std::string DadosCnpj::*campo;
};
// One table drives both the form rows in montaDadosCnpj and their filling in preenche. Captions
// are the keys of cnpj_.campos, so they must stay distinct within the table.
const CampoCnpj kCamposCnpj[] = {
    {"Tipo", &DadosCnpj::tipo},
    {"Razão Social", &DadosCnpj::razaoSocial},
    {"Abertura", &DadosCnpj::abertura},
    {"Fantasia", &DadosCnpj::fantasia},
    {"Endereço", &DadosCnpj::endereco},
    {"Número", &DadosCnpj::numero},
    {"Complemento", &DadosCnpj::complemento},
    {"Bairro", &DadosCnpj::bairro},
    {"Cidade", &DadosCnpj::cidade},
    {"UF", &DadosCnpj::uf},
    {"CEP", &DadosCnpj::cep},
    {"Situação", &DadosCnpj::situacao},
    {"CNAE (principal)", &DadosCnpj::cnaePrincipal},
};
// The other CNAEs are a list, not a line field, so this caption has no entry in campos, and
// campo() with it throws std::out_of_range from map::at.
constexpr const char* kRotuloCnaeOutros = "CNAE (outros)";

struct CampoCpf {
    const char* rotulo;
    std::string DadosCpf::*campo;
};
// Same role as kCamposCnpj for the CPF page; no caption here may equal kRotuloCpf or
// kRotuloNascimento, which share cpf_.campos.
const CampoCpf kCamposCpf[] = {
    {"Nome", &DadosCpf::nome},
    {"Situação", &DadosCpf::situacao},
    {"Emissão", &DadosCpf::emissao},
    {"Código de controle", &DadosCpf::codigoControle},
    {"Dígito verificador", &DadosCpf::digitoVerificador},
};
// Taken from the captcha step's fields, not from the receipt.
constexpr const char* kRotuloCpf = "CPF";
constexpr const char* kRotuloNascimento = "Data de nascimento";

// Qt input masks: 9 is a required digit, N a required letter or digit, > upper-cases what follows,
// and the character after ; is the blank shown in empty places.
constexpr const char* kMascaraCnpj = "99.999.999/9999-99;_";
// The alphanumeric CNPJ: letters in the first twelve, upper-cased as typed.
constexpr const char* kMascaraCnpjAlfanumerico = ">NN.NNN.NNN/NNNN-99;_";
constexpr const char* kMascaraCpf = "999.999.999-99;_";
constexpr const char* kMascaraData = "99/99/9999;_";

// The registry's pages take seconds; the pointer says the window is busy.
class CursorEspera {
public:
    // Sets the wait pointer for the object's lifetime. The destructor restores it even when a
    // query throws, and copying is deleted so each object restores exactly once.
    CursorEspera() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CursorEspera() { QApplication::restoreOverrideCursor(); }
    CursorEspera(const CursorEspera&) = delete;
    CursorEspera& operator=(const CursorEspera&) = delete;
};

QPushButton* botao(const QString& nome, const QString& texto) {
    auto* b = new QPushButton(texto);
    b->setObjectName(nome);
    // Enter belongs to the fields (it consults), never to a focused button.
    b->setAutoDefault(false);
    return b;
}

// Adds a read-only row and records it under its caption; a repeated caption would leave two rows
// but keep only the later one in the map.
QLineEdit* campoLeitura(std::map<QString, QLineEdit*>& campos, QFormLayout& layout,
                        const QString& rotulo) {
    auto* campo = new QLineEdit;
    campo->setReadOnly(true);
    layout.addRow(rotulo, campo);
    campos[rotulo] = campo;
    return campo;
}

}  // namespace

// The session is made in the initializer, ahead of the two lookups built on it in the body; being
// declared before them, it is also destroyed after them.
JanelaConsultaCadastro::JanelaConsultaCadastro(const Configuracao& config, Prompt& prompt,
                                               QWidget* pai)
    : QDialog(pai),
      prompt_(prompt),
      sessao_(std::make_unique<SessaoWeb>(transporteWebDe(config))),
      paginas_(new QTabWidget) {
    const EnderecosCadastro enderecos = enderecosCadastro(config.WebServices);
    consultaCnpj_ = std::make_unique<ConsultaCnpj>(*sessao_, enderecos.cnpj);
    consultaCpf_ = std::make_unique<ConsultaCpf>(*sessao_, enderecos.cpf);
    cnpj_.consulta = consultaCnpj_.get();
    // The failure texts end in a line break, so the error detail starts on its own line.
    cnpj_.falha = "Ocorreu um erro na consulta do CNPJ.\r\n";
    cpf_.consulta = consultaCpf_.get();
    cpf_.falha = "Ocorreu um erro na consulta do CPF.\r\n";

    setObjectName(QStringLiteral("frmDEdA_ConsultaCnpjCpf"));
    setWindowTitle(QStringLiteral("Fiscora - Consulta de CNPJ / CPF"));
    paginas_->setObjectName(QStringLiteral("pgcConsulta"));

    // The number fields and the birth date must exist before montaPagina, which connects Enter on
    // p.numero and puts nascimento_ on the CPF form.
    cnpj_.numero = new QLineEdit;
    cnpj_.numero->setObjectName(QStringLiteral("edtCNPJ"));
    cnpj_.numero->setInputMask(QString::fromLatin1(kMascaraCnpj));
    cpf_.numero = new QLineEdit;
    cpf_.numero->setObjectName(QStringLiteral("edtCPF"));
    cpf_.numero->setInputMask(QString::fromLatin1(kMascaraCpf));
    nascimento_ = new QLineEdit;
    nascimento_->setObjectName(QStringLiteral("edtNascimento"));
    nascimento_->setInputMask(QString::fromLatin1(kMascaraData));
    connect(nascimento_, &QLineEdit::returnPressed, this, &JanelaConsultaCadastro::consulta);

    paginas_->addTab(montaPagina(cnpj_, QStringLiteral("CNPJ"), montaDadosCnpj()),
                     QStringLiteral("CNPJ"));
    paginas_->addTab(montaPagina(cpf_, QStringLiteral("CPF"), montaDadosCpf()),
                     QStringLiteral("CPF"));
    // A page seen for the first time fetches its captcha.
    connect(paginas_, &QTabWidget::currentChanged, this, [this] {
        // mostrada_ keeps tab changes made before the first show, such as defineDocumento
        // switching to CPF, from fetching; the first show's fetch then serves the page in view. A
        // page whose fetch failed keeps an empty picture and retries when shown again.
        if (mostrada_ && atual().imagem->pixmap().isNull()) atualizaCaptcha();
    });

    auto* fechar = botao(QStringLiteral("btnFechar"), QStringLiteral("&Fechar"));
    connect(fechar, &QPushButton::clicked, this, &QDialog::reject);
    auto* rodape = new QHBoxLayout;
    rodape->addStretch();
    rodape->addWidget(fechar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(paginas_);
    layout->addLayout(rodape);
    resize(620, 520);
}

JanelaConsultaCadastro::~JanelaConsultaCadastro() = default;

QWidget* JanelaConsultaCadastro::montaPagina(PaginaConsulta& p, const QString& nome,
                                             QWidget* dados) {
    p.captcha = new QLineEdit;
    // Names take the page name as a suffix, for example edtCaptchaCNPJ and imgCaptchaCPF.
    p.captcha->setObjectName(QStringLiteral("edtCaptcha") + nome);
    p.imagem = new QLabel;
    p.imagem->setObjectName(QStringLiteral("imgCaptcha") + nome);
    p.imagem->setMinimumSize(180, 50);
    p.imagem->setAlignment(Qt::AlignCenter);
    p.imagem->setFrameShape(QFrame::StyledPanel);
    for (QLineEdit* campo : {p.numero, p.captcha}) {
        connect(campo, &QLineEdit::returnPressed, this, &JanelaConsultaCadastro::consulta);
    }

    auto* consultar = botao(QStringLiteral("btnConsultar") + nome, QStringLiteral("Consultar"));
    auto* atualizar =
        botao(QStringLiteral("btnAtualizarCaptcha") + nome, QStringLiteral("Atualizar Captcha"));
    connect(consultar, &QPushButton::clicked, this, &JanelaConsultaCadastro::consulta);
    connect(atualizar, &QPushButton::clicked, this, &JanelaConsultaCadastro::atualizaCaptcha);
    auto* captcha = new QWidget;
    auto* formCaptcha = new QFormLayout(captcha);
    formCaptcha->addRow(QString(), p.imagem);
    formCaptcha->addRow(QStringLiteral("Captcha:"), p.captcha);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(consultar);
    botoes->addWidget(atualizar);
    botoes->addStretch();
    formCaptcha->addRow(QString(), botoes);

    auto* novaConsulta =
        botao(QStringLiteral("btnNovaConsulta") + nome, QStringLiteral("Nova consulta"));
    // "Nova consulta" reuses atualizaCaptcha, which also switches back to the captcha step.
    connect(novaConsulta, &QPushButton::clicked, this, &JanelaConsultaCadastro::atualizaCaptcha);
    auto* etapaDados = new QWidget;
    auto* layoutDados = new QVBoxLayout(etapaDados);
    layoutDados->setContentsMargins(0, 0, 0, 0);
    layoutDados->addWidget(dados, 1);
    layoutDados->addWidget(novaConsulta, 0, Qt::AlignLeft);

    p.etapas = new QStackedWidget;
    p.etapas->setObjectName(QStringLiteral("etapas") + nome);
    // Inserted in enum order, so the stack indices equal EtapaCaptcha and EtapaDados, which
    // etapa() and consulta() compare against.
    p.etapas->insertWidget(EtapaCaptcha, captcha);
    p.etapas->insertWidget(EtapaDados, etapaDados);

    auto* pagina = new QWidget;
    pagina->setObjectName(QStringLiteral("tbsht") + nome);
    auto* numero = new QFormLayout;
    numero->addRow(nome + QStringLiteral(":"), p.numero);
    // Only the CPF page gets the birth date row; the pages are told apart by address.
    if (&p == &cpf_) numero->addRow(QString::fromUtf8(kRotuloNascimento) + ":", nascimento_);
    auto* layout = new QVBoxLayout(pagina);
    layout->addLayout(numero);
    layout->addWidget(p.etapas, 1);
    return pagina;
}

QWidget* JanelaConsultaCadastro::montaDadosCnpj() {
    auto* dados = new QWidget;
    auto* form = new QFormLayout(dados);
    for (const CampoCnpj& c : kCamposCnpj)
        campoLeitura(cnpj_.campos, *form, QString::fromUtf8(c.rotulo));
    cnaeOutros_ = new QListWidget;
    cnaeOutros_->setObjectName(QStringLiteral("lstCnaeOutros"));
    form->addRow(QString::fromUtf8(kRotuloCnaeOutros), cnaeOutros_);
    return dados;
}

QWidget* JanelaConsultaCadastro::montaDadosCpf() {
    auto* dados = new QWidget;
    auto* form = new QFormLayout(dados);
    // The CPF and birth date rows come first and are filled from the typed fields, not from
    // kCamposCpf.
    campoLeitura(cpf_.campos, *form, QString::fromUtf8(kRotuloCpf));
    campoLeitura(cpf_.campos, *form, QString::fromUtf8(kRotuloNascimento));
    for (const CampoCpf& c : kCamposCpf)
        campoLeitura(cpf_.campos, *form, QString::fromUtf8(c.rotulo));
    return dados;
}

void JanelaConsultaCadastro::defineDocumento(const std::string& numero) {
    // The trimmed length decides the page: "12345678901" (11 characters) opens CPF, while a
    // formatted CPF such as "123.456.789-01" has 14 characters and goes to the CNPJ page.
    const QString texto = qtexto(numero).trimmed();
    if (texto.size() < 12) {
        cpf_.numero->setText(texto);
        paginas_->setCurrentIndex(Cpf);
        return;
    }
    // Any letter switches the CNPJ field to the alphanumeric mask, set before the text so the text
    // is fitted to it; otherwise the numeric mask is set again, undoing an earlier switch.
    bool letras = false;
    for (const QChar c : texto) letras = letras || c.isLetter();
    cnpj_.numero->setInputMask(
        QString::fromLatin1(letras ? kMascaraCnpjAlfanumerico : kMascaraCnpj));
    cnpj_.numero->setText(texto);
    paginas_->setCurrentIndex(Cnpj);
}

JanelaConsultaCadastro::Pagina JanelaConsultaCadastro::pagina() const {
    // Any index other than Cpf is treated as Cnpj.
    return paginas_->currentIndex() == Cpf ? Cpf : Cnpj;
}

JanelaConsultaCadastro::Etapa JanelaConsultaCadastro::etapa() const {
    const PaginaConsulta& p = pagina() == Cpf ? cpf_ : cnpj_;
    return p.etapas->currentIndex() == EtapaDados ? EtapaDados : EtapaCaptcha;
}

JanelaConsultaCadastro::PaginaConsulta& JanelaConsultaCadastro::atual() {
    return pagina() == Cpf ? cpf_ : cnpj_;
}

QLineEdit& JanelaConsultaCadastro::edtCaptcha() {
    return *atual().captcha;
}

QLabel& JanelaConsultaCadastro::imgCaptcha() {
    return *atual().imagem;
}

QLineEdit& JanelaConsultaCadastro::campo(const QString& rotulo) {
    // map::at throws std::out_of_range for a caption the page in view does not have.
    return *atual().campos.at(rotulo);
}

void JanelaConsultaCadastro::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    // Only the first show triggers the automatic fetch; later shows keep the current picture.
    if (mostrada_) return;
    mostrada_ = true;
    // After the window is on screen: the registry may take a while.
    QTimer::singleShot(0, this, &JanelaConsultaCadastro::atualizaCaptcha);
}

void JanelaConsultaCadastro::atualizaCaptcha() {
    PaginaConsulta& p = atual();
    // The step, picture and field are reset before the fetch, so a failure leaves an empty picture
    // on the captcha step.
    p.etapas->setCurrentIndex(EtapaCaptcha);
    p.imagem->clear();
    p.captcha->clear();
    try {
        const CursorEspera espera;
        const std::string bytes = p.consulta->captcha();
        QPixmap imagem;
        if (!imagem.loadFromData(reinterpret_cast<const uchar*>(bytes.data()),
                                 static_cast<uint>(bytes.size()))) {
            // A body that is not a loadable image becomes an ErroCadastro, so it takes the same
            // failure path as any other error of the fetch.
            throw ErroCadastro(FalhaCadastro::PaginaMudou,
                               "A imagem do captcha não pôde ser exibida.");
        }
        p.imagem->setPixmap(imagem);
    } catch (const std::exception& e) {
        falhou(e);
    }
    // Focus goes to the captcha field whether or not the fetch worked.
    p.captcha->setFocus();
}

void JanelaConsultaCadastro::consulta() {
    PaginaConsulta& p = atual();
    // Enter or Consultar on the data step does nothing; a new query starts with Nova consulta.
    if (p.etapas->currentIndex() != EtapaCaptcha) return;
    if (p.captcha->text().trimmed().isEmpty()) {
        prompt_.erro("É necessário digitar o captcha.");
        p.captcha->setFocus();
        return;
    }
    try {
        // The wait pointer is released when the block ends, including by an exception.
        const CursorEspera espera;
        if (&p == &cnpj_) {
            preenche(consultaCnpj_->consultaCnpj(utf8(p.numero->text()), utf8(p.captcha->text())));
        } else {
            preenche(consultaCpf_->consultaCpf(utf8(p.numero->text()), utf8(nascimento_->text()),
                                               utf8(p.captcha->text())));
        }
        // The data step is shown only after the query and the filling both finished without
        // throwing.
        p.etapas->setCurrentIndex(EtapaDados);
    } catch (const std::exception& e) {
        falhou(e);
        // After a failure the page gets a fresh captcha and is back on its captcha step.
        atualizaCaptcha();
    }
}

void JanelaConsultaCadastro::preenche(const DadosCnpj& dados) {
    for (const CampoCnpj& c : kCamposCnpj) {
        cnpj_.campos.at(QString::fromUtf8(c.rotulo))->setText(qtexto(dados.*c.campo));
    }
    // Cleared first, so a second query does not append to the previous list.
    cnaeOutros_->clear();
    for (const std::string& cnae : dados.cnaeOutros) cnaeOutros_->addItem(qtexto(cnae));
}

void JanelaConsultaCadastro::preenche(const DadosCpf& dados) {
    for (const CampoCpf& c : kCamposCpf) {
        cpf_.campos.at(QString::fromUtf8(c.rotulo))->setText(qtexto(dados.*c.campo));
    }
    cpf_.campos.at(QString::fromUtf8(kRotuloCpf))->setText(cpf_.numero->text());
    cpf_.campos.at(QString::fromUtf8(kRotuloNascimento))->setText(nascimento_->text());
}

void JanelaConsultaCadastro::falhou(const std::exception& erro) {
    // The first line names the page in view; the exception text follows.
    prompt_.erro(std::string(atual().falha) + erro.what());
}

void consultaCnpjCpfDaEntidade(const Grade* entidades, const Configuracao& config,
                               PromptJanela& prompt, QWidget* pai) {
    // A null grid, or no focused NR_CNPJ value, stops with kNenhumSelecionado.
    const auto focado = entidades == nullptr ? std::nullopt : entidades->valorFocado("NR_CNPJ");
    if (!focado) {
        prompt.erro(kNenhumSelecionado);
        return;
    }
    const auto* numero = std::get_if<std::string>(&*focado);
    try {
        JanelaConsultaCadastro janela(config, prompt, pai);
        // A focused value that is not a string becomes "", which has fewer than 12 characters and
        // opens the CPF page with an empty field.
        janela.defineDocumento(numero != nullptr ? *numero : std::string());
        prompt.executa(janela);
    } catch (const std::exception& e) {
        // The constructor and the modal run both sit in the try, so their exceptions become error
        // messages instead of leaving the function.
        prompt.erro(e.what());
    }
}

}  // namespace fiscora
