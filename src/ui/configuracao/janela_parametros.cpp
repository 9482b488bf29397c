/*
 * Builds the parameters dialog from a private copy of the settings. The editors on each tab bind
 * to config_, while the mailbox, folder and company panels keep their own lists. estado() turns
 * everything editable into a list of strings, and the list taken at the end of the constructor is
 * the baseline that modificado() compares against. grava() checks every editor and panel, writes
 * the certificates and the file through the data module's settings file, and only then replaces
 * dm_.config. cancela(), reject() and encerra() decide whether unsaved changes are asked about
 * before closing.
 */
#include "janela_parametros.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cctype>
#include <exception>

#include "core/campos_config.h"
#include "core/nomes.h"
#include "ui/comum/prompt_janela.h"
#include "ui/comum/texto_qt.h"
#include "ui/configuracao/parametros_banco.h"
#include "ui/configuracao/parametros_caixas.h"
#include "ui/configuracao/parametros_certificado.h"
#include "ui/configuracao/parametros_cnpj.h"
#include "ui/configuracao/parametros_empresas.h"
#include "ui/configuracao/parametros_pastas.h"

namespace fiscora {
namespace {

constexpr const char* kTituloCriarBanco = "Criar banco de dados";

// Each page sits in a frameless scroll area that resizes its content, so a long form scrolls
// instead of enlarging the dialog.
QWidget* rolavel(QWidget* conteudo) {
    auto* rolagem = new QScrollArea();
    rolagem->setWidgetResizable(true);
    rolagem->setFrameShape(QFrame::NoFrame);
    rolagem->setWidget(conteudo);
    return rolagem;
}

// manter=true keeps only the listed keys and false keeps every other key. Two calls with the same
// list therefore split one field set into two groups with each field in exactly one. Keys are
// matched through mesmoNome.
std::vector<Campo> filtra(const std::vector<Campo>& campos,
                          std::initializer_list<std::string_view> chaves, bool manter) {
    std::vector<Campo> saida;
    for (const auto& c : campos) {
        const bool listado = std::any_of(chaves.begin(), chaves.end(),
                                         [&](std::string_view k) { return mesmoNome(k, c.chave); });
        if (listado == manter) saida.push_back(c);
    }
    return saida;
}

// Removes trailing digits only. "Diretorio12" becomes "Diretorio", "Host" is unchanged, and an
// all-digit key becomes empty.
std::string semNumeroFinal(std::string_view chave) {
    while (!chave.empty() && std::isdigit(static_cast<unsigned char>(chave.back())) != 0) {
        chave.remove_suffix(1);
    }
    return std::string(chave);
}

}  // namespace

JanelaParametros::JanelaParametros(ModuloDados& dm, PromptJanela& prompt, QWidget* pai)
    : QDialog(pai), dm_(dm), prompt_(prompt), config_(dm.config), abas_(new QTabWidget(this)) {
    setObjectName(QStringLiteral("frmDEdA_p"));
    setWindowTitle(QStringLiteral("Fiscora - Parâmetros"));
    setMinimumSize(720, 560);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(abas_, 1);

    // Database.
    {
        auto* pagina = new QWidget();
        auto* form = new QFormLayout(pagina);
        // adicionaCampos appends to editores_, so the editors end up in the same order as the tabs
        // built here.
        adicionaCampos(pagina, form, camposDB(config_.DB));
        auto* criar = new QPushButton(QString::fromUtf8(kTituloCriarBanco), pagina);
        criar->setObjectName(QStringLiteral("btnCriarBanco"));
        criar->setToolTip(
            QStringLiteral("Cria o arquivo Firebird informado, com a estrutura "
                           "completa, quando ele ainda não existe"));
        // criaBanco reads the database fields from the editors on screen, not from the saved file.
        connect(criar, &QPushButton::clicked, this, [this] { criaBanco(); });
        form->addRow(QString(), criar);
        abas_->addTab(rolavel(pagina), QStringLiteral("Banco de dados"));
    }

    caixas_ = new PainelCaixas(prompt_);
    abas_->addTab(caixas_, QStringLiteral("Caixas de entrada"));

    // Outgoing mail and the processed folders: Saidas holds both.
    {
        auto* pagina = new QWidget();
        auto* vertical = new QVBoxLayout(pagina);
        auto* smtp = new QGroupBox(QStringLiteral("Envio de e-mail (SMTP)"), pagina);
        auto* formSmtp = new QFormLayout(smtp);
        adicionaCampos(smtp, formSmtp, camposSMTP(config_.Saidas));
        const auto arquivos = camposSaidasArquivos(config_.Saidas);
        // The SSL, TLS and Auth keys of Saidas go into the SMTP group. Every other field of
        // camposSaidasArquivos goes below the folder list, through the complementary filter.
        adicionaCampos(smtp, formSmtp, filtra(arquivos, {"SSL", "TLS", "Auth"}, true));
        vertical->addWidget(smtp);
        auto* pastas = new QGroupBox(QStringLiteral("Pastas processadas"), pagina);
        auto* formPastas = new QFormLayout(pastas);
        pastas_ = new ListaPastas(prompt_, pastas);
        pastas_->define(config_.Saidas.Diretorio);
        formPastas->addRow(pastas_);
        adicionaCampos(pastas, formPastas, filtra(arquivos, {"SSL", "TLS", "Auth"}, false));
        vertical->addWidget(pastas, 1);
        abas_->addTab(rolavel(pagina), QStringLiteral("E-mail e pastas"));
    }

    abas_->addTab(abaDeCampos(QString(), camposProcessamento(config_.Processamento)),
                  QStringLiteral("Processamento"));

    {
        auto* pagina = new QWidget();
        auto* vertical = new QVBoxLayout(pagina);
        auto* sefaz = new QGroupBox(QStringLiteral("SEFAZ"), pagina);
        auto* formSefaz = new QFormLayout(sefaz);
        adicionaCampos(sefaz, formSefaz, camposSEFAZ(config_.SEFAZ));
        vertical->addWidget(sefaz);
        auto* ws = new QGroupBox(QStringLiteral("Web services"), pagina);
        auto* formWs = new QFormLayout(ws);
        adicionaCampos(ws, formWs, camposWebServices(config_.WebServices));
        vertical->addWidget(ws);
        vertical->addStretch();
        abas_->addTab(rolavel(pagina), QStringLiteral("SEFAZ"));
    }

    abas_->addTab(abaDeCampos(QString(), camposBackup(config_.Backup)), QStringLiteral("Backup"));
    abas_->addTab(abaDeCampos(QString(), camposProxy(config_.Proxy)), QStringLiteral("Proxy"));
    abas_->addTab(abaDeCampos(QString(), camposExporta(config_.Exporta)),
                  QStringLiteral("Exportação"));
    abas_->addTab(abaDeCampos(QString(), camposOpcoes(config_.Opcoes)), QStringLiteral("Opções"));
    abas_->addTab(abaDeCampos(QString(), camposIntegracao(config_.Integracao)),
                  QStringLiteral("Integração"));

    empresas_ = new PainelEmpresas(config_.Certificados, dm_.pastaPrograma(), prompt_);
    abas_->addTab(empresas_, QStringLiteral("Empresas e certificados"));

    auto* botoes = new QDialogButtonBox(this);
    auto* gravar = botoes->addButton(QStringLiteral("Gravar"), QDialogButtonBox::AcceptRole);
    gravar->setObjectName(QStringLiteral("btnGravar"));
    auto* cancelar = botoes->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    cancelar->setObjectName(QStringLiteral("btnCancelar"));
    // The buttons act through their own handlers: accepted/rejected would
    // close the window before the checks ran.
    connect(gravar, &QPushButton::clicked, this, [this] { grava(); });
    connect(cancelar, &QPushButton::clicked, this, [this] { cancela(); });
    layout->addWidget(botoes);

    // The panels are filled only after every tab exists and before original_ is taken, so the
    // baseline holds the loaded data.
    caixas_->define(config_.Entradas);
    std::vector<EmpresaCertificado> empresas;
    // When the company keys cannot be read, the error is shown and the companies are still listed
    // with empty certificate data, so the window opens anyway.
    try {
        empresas = leEmpresasCertificados(config_, dm_.arquivoConfig());
    } catch (const std::exception& e) {
        prompt_.erro(e.what());
        for (const auto& emp : config_.Empresas) {
            EmpresaCertificado semChaves;
            semChaves.empresa = emp;
            empresas.push_back(std::move(semChaves));
        }
    }
    std::string ilegiveis;
    for (const auto& e : empresas) {
        // Each company whose stored password cannot be read adds one line of CNPJ and name. The
        // lines are shown together in a single message once the form is filled.
        if (e.senhaIlegivel) ilegiveis += "\n" + e.empresa.CNPJ + " - " + e.empresa.Razao;
    }
    empresas_->define(std::move(empresas));
    empresasGravadas_ = config_.Empresas;
    // This is the baseline: a later estado() must equal it for modificado() to report false.
    original_ = estado();
    if (!ilegiveis.empty()) {
        prompt_.erro(
            "A senha gravada do certificado destas empresas não confere com a chave "
            "desta instalação; informe-a de novo:" +
                ilegiveis,
            "Certificado digital");
    }
}

void JanelaParametros::adicionaCampos(QWidget* pai, QFormLayout* form,
                                      const std::vector<Campo>& campos) {
    for (auto& e : criaEditores(campos, prompt_, pai)) {
        // Check boxes take the whole row with their own text. Other editors get a label ending in
        // a colon.
        if (e.ehCaixaMarcacao()) {
            form->addRow(e.linha());
        } else {
            form->addRow(e.rotulo() + QLatin1Char(':'), e.linha());
        }
        editores_.push_back(std::move(e));
    }
}

QWidget* JanelaParametros::abaDeCampos(const QString&, const std::vector<Campo>& campos) {
    auto* pagina = new QWidget();
    auto* form = new QFormLayout(pagina);
    adicionaCampos(pagina, form, campos);
    return rolavel(pagina);
}

std::vector<EditorCampo*> JanelaParametros::todosEditores() {
    std::vector<EditorCampo*> todos;
    for (auto& e : editores_) todos.push_back(&e);
    for (auto& e : empresas_->editores()) todos.push_back(&e);
    return todos;
}

// Each editor applies its value before the snapshot is built. Each value that fails to apply adds
// the same marker entry, so a change in how many values are invalid also counts as a change.
std::vector<std::string> JanelaParametros::estado() {
    std::vector<std::string> s;
    for (EditorCampo* e : todosEditores()) {
        if (!e->aplica()) s.emplace_back("\x01 valor inválido");
    }
    // The panels' lists go into a copy, while config_ keeps them as loaded.
    Configuracao c = config_;
    c.Entradas = caixas_->rascunho();
    c.Saidas.Diretorio = pastas_->pastas();
    c.Empresas.clear();
    for (const auto& e : empresas_->atuais()) c.Empresas.push_back(e.empresa);
    for (const auto& campo : todosOsCampos(c)) {
        s.push_back(campo.secao + "/" + campo.chave + "=" + paraTexto(campo));
    }
    // Certificate data is not among the settings keys, so each company adds one entry joining
    // certificate, password, validity and chosen file.
    for (const auto& e : empresas_->atuais()) {
        s.push_back(e.certificado + '\n' + e.senha + '\n' + e.validade + '\n' +
                    e.arquivoEscolhido.string());
    }
    return s;
}

bool JanelaParametros::modificado() {
    return estado() != original_;
}

bool JanelaParametros::grava() {
    // For the first editor that fails to apply, its tab is brought forward, its label is named in
    // the error and it takes the focus. Nothing is saved in that case.
    for (EditorCampo* e : todosEditores()) {
        if (!e->aplica()) {
            for (int i = 0; i < abas_->count(); ++i) {
                if (abas_->widget(i)->isAncestorOf(e->editor())) abas_->setCurrentIndex(i);
            }
            prompt_.erro("O valor de \"" + utf8(e->rotulo()) + "\" não é válido.");
            e->editor()->setFocus();
            return false;
        }
    }
    Configuracao c = config_;
    std::string motivo;
    // caixas() also stores the mailbox form that is open. It fails on an invalid value or on a
    // mailbox without a server.
    if (!caixas_->caixas(c.Entradas, motivo)) {
        prompt_.erro(motivo);
        return false;
    }
    c.Saidas.Diretorio = pastas_->pastas();
    std::vector<EmpresaCertificado> empresas;
    std::vector<std::string> semDigito;
    if (!empresas_->empresas(empresas, motivo, semDigito)) {
        prompt_.erro(motivo);
        return false;
    }
    // Wrong check digits only produce a warning; answering Yes saves the CNPJs as typed.
    if (!semDigito.empty()) {
        std::string lista;
        for (const auto& cnpj : semDigito) lista += "\n" + cnpj;
        if (!prompt_.pergunta("Os dígitos verificadores destes CNPJs não conferem:" + lista +
                              "\nGravar assim mesmo?")) {
            return false;
        }
    }
    c.Empresas.clear();
    for (const auto& e : empresas) c.Empresas.push_back(e.empresa);
    // Chosen from the list as typed; the list itself is saved without punctuation.
    c.Certificados.CNPJ_PADRAO = normalizaCnpj(c.Certificados.CNPJ_PADRAO);

    // Certificates of removed companies are handled first, then the current ones, then the file
    // itself. A throw anywhere here leaves dm_.config and empresasGravadas_ unchanged.
    try {
        ArquivoConfig& arquivo = dm_.arquivoConfig();
        apagaCertificadosRemovidos(empresasGravadas_, empresas, arquivo);
        atribuiEmpresasCertificados(empresas, arquivo);
        arquivo.grava(c);
    } catch (const std::exception& e) {
        prompt_.erro(std::string("Não foi possível gravar as configurações.\n") + e.what());
        return false;
    }
    // Only a complete save changes the module's settings and the record of saved companies.
    // decidido_ makes a later reject close without asking.
    dm_.config = c;
    empresasGravadas_ = c.Empresas;
    decidido_ = true;
    accept();
    return true;
}

void JanelaParametros::criaBanco() {
    // Only the DB editors are applied, so the check uses the values on screen and invalid fields
    // on other tabs do not block creating the database.
    for (auto& e : editores_) {
        if (mesmoNome(e.campo().secao, "DB")) e.aplica();
    }
    // The question is asked only when no reason against creation is found; a reason is shown as an
    // error instead.
    if (const auto motivo = impedimentoCriacaoBanco(config_.DB)) {
        prompt_.erro(*motivo, kTituloCriarBanco);
        return;
    }
    if (!prompt_.pergunta(
            "Criar o banco de dados " + config_.DB.Database + " com a estrutura completa?",
            kTituloCriarBanco)) {
        return;
    }
    try {
        criaBancoComEstrutura(config_.DB);
    } catch (const std::exception& e) {
        prompt_.erro(std::string("Não foi possível criar o banco de dados.\n") + e.what(),
                     kTituloCriarBanco);
        return;
    }
    prompt_.informacao("Banco de dados criado em " + config_.DB.Database + ".", kTituloCriarBanco);
}

void JanelaParametros::cancela() {
    // The question is asked only when something differs from the opening state, and answering No
    // keeps the window open.
    if (modificado() &&
        !prompt_.pergunta("As alterações não foram gravadas. Deseja descartá-las?")) {
        return;
    }
    encerra();
}

void JanelaParametros::encerra() {
    decidido_ = true;
    // This calls the base reject directly, which bypasses the override below that may ask a
    // question.
    QDialog::reject();
}

void JanelaParametros::reject() {
    // Once a decision was made, or when nothing changed, the window closes at once.
    if (decidido_ || !modificado()) {
        encerra();
        return;
    }
    // Sim saves through grava, Nao discards, and Cancelar keeps the window open.
    switch (prompt_.escolhe("As alterações não foram gravadas. Deseja gravá-las antes de sair?",
                            Prompt::Resposta::Cancelar)) {
        case Prompt::Resposta::Sim:
            grava();  // closes when it saved; otherwise the reason was shown
            break;
        case Prompt::Resposta::Nao:
            encerra();
            break;
        case Prompt::Resposta::Cancelar:
            break;
    }
}

// Object names have the form "section/key". For mailboxes, companies and the Saidas Diretorio keys
// the form has one editor per key, so the trailing number is dropped. For example, ("Saidas",
// "Diretorio3") looks up "Saidas/Diretorio".
QWidget* JanelaParametros::editorDaChave(std::string_view secao, std::string_view chave) const {
    std::string nome;
    if (mesmoNome(secao, "Entradas") || mesmoNome(secao, "Empresas") ||
        (mesmoNome(secao, "Saidas") && comecaComNome(chave, "Diretorio"))) {
        nome = std::string(secao) + "/" + semNumeroFinal(chave);
    } else {
        nome = std::string(secao) + "/" + std::string(chave);
    }
    return findChild<QWidget*>(qtexto(nome));
}

}  // namespace fiscora
