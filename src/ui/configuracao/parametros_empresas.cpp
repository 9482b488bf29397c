/*
 * Edits the company list and each company's certificate in one panel: the Certificados section's
 * editors sit on top, a table lists each company's CNPJ and name, and a form below edits the
 * selected row. empresas_ holds the data and the table mirrors it row for row. mostra copies a row
 * into the form, alterou copies edits back, and the carregando_ flag stops each from triggering
 * the other. define loads the list, and empresas() returns a checked, normalized copy for saving.
 * The LibSSL choice decides whether the certificate field holds a PKCS#12 file path or a serial
 * number read from a file.
 */
#include "parametros_empresas.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cctype>

#include "core/campos_config.h"
#include "core/datas.h"
#include "sefaz/tabela_certificados.h"
#include "ui/comum/prompt_janela.h"
#include "ui/comum/texto_qt.h"
#include "ui/configuracao/copia_certificado.h"
#include "ui/configuracao/parametros_cnpj.h"

namespace fiscora {
namespace {

constexpr const char* kTituloCertificado = "Certificado digital";

// Creates a line edit carrying the given object name, so the field can be told apart by name in
// the widget tree.
QLineEdit* campoTexto(const char* nome, QWidget* pai) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(QString::fromUtf8(nome));
    return e;
}

// True when every character is an ASCII digit or an uppercase letter, so lowercase letters and
// punctuation fail. An empty string passes, so the caller checks for a blank CNPJ first. The
// unsigned char cast keeps isdigit defined for bytes above 127.
bool soLetrasEDigitos(const std::string& cnpj) {
    return std::all_of(cnpj.begin(), cnpj.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return std::isdigit(u) != 0 || (u >= 'A' && u <= 'Z');
    });
}

}  // namespace

// Builds the widgets in three blocks: the section editors, the table with its buttons, and the
// form. The text fields are created in the initializer list with detalhe_ as parent, and the
// certificate and validity fields are later moved into row widgets so a button can sit beside
// them.
PainelEmpresas::PainelEmpresas(ConfigCertificados& certificados,
                               std::filesystem::path pastaPrograma, PromptJanela& prompt,
                               QWidget* pai)
    : QWidget(pai),
      prompt_(prompt),
      pastaPrograma_(std::move(pastaPrograma)),
      relogio_([] { return std::chrono::system_clock::now(); }),
      tabela_(new QTableWidget(0, 2, this)),
      detalhe_(new QGroupBox(QStringLiteral("Empresa selecionada"), this)),
      edtCNPJ_(campoTexto("Empresas/CNPJ", detalhe_)),
      edtRazao_(campoTexto("Empresas/Razao", detalhe_)),
      edtCertificado_(campoTexto("edtCertificado", detalhe_)),
      edtSenha_(campoTexto("edtSenhaCertificado", detalhe_)),
      edtValidade_(campoTexto("edtValidadeCertificado", detalhe_)),
      lblRotuloCertificado_(new QLabel(detalhe_)),
      lblCertificado_(new QLabel(detalhe_)) {
    auto* layout = new QVBoxLayout(this);

    auto* geral = new QGroupBox(QStringLiteral("Certificados"), this);
    auto* formGeral = new QFormLayout(geral);
    // Each Certificados key gets one editor and a labelled form row. The panel later finds the
    // LibSSL, CNPJ_PADRAO and PastaCertificados widgets among them by object name.
    editores_ = criaEditores(camposCertificados(certificados), prompt, geral);
    for (auto& e : editores_) formGeral->addRow(e.rotulo() + QLatin1Char(':'), e.linha());
    layout->addWidget(geral);
    // Changing the security library relabels the certificate field, because its content changes
    // between a file path and a serial number.
    if (auto* lib = geral->findChild<QComboBox*>(QStringLiteral("Certificados/LibSSL"))) {
        connect(lib, &QComboBox::currentIndexChanged, this,
                [this] { atualizaRotuloCertificado(); });
    }

    auto* lista = new QHBoxLayout();
    layout->addLayout(lista, 1);
    tabela_->setObjectName(QStringLiteral("tblEmpresas"));
    tabela_->setHorizontalHeaderLabels({QStringLiteral("CNPJ"), QStringLiteral("Razão social")});
    tabela_->horizontalHeader()->setStretchLastSection(true);
    // Rows are selected here but never edited in place. All editing goes through the form, and
    // alterou writes the result back to the cells.
    tabela_->setSelectionBehavior(QAbstractItemView::SelectRows);
    tabela_->setSelectionMode(QAbstractItemView::SingleSelection);
    tabela_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lista->addWidget(tabela_, 1);
    auto* botoes = new QVBoxLayout();
    lista->addLayout(botoes);
    auto* incluir = new QPushButton(QStringLiteral("Incluir"), this);
    incluir->setObjectName(QStringLiteral("btnEmpresaIncluir"));
    auto* excluir = new QPushButton(QStringLiteral("Excluir"), this);
    excluir->setObjectName(QStringLiteral("btnEmpresaExcluir"));
    botoes->addWidget(incluir);
    botoes->addWidget(excluir);
    botoes->addStretch();
    connect(incluir, &QPushButton::clicked, this, [this] { inclui(); });
    connect(excluir, &QPushButton::clicked, this, [this] { exclui(); });
    // currentCellChanged passes the new row as its first argument, and that row is all mostra
    // needs.
    connect(tabela_, &QTableWidget::currentCellChanged, this, [this](int linha) { mostra(linha); });

    auto* form = new QFormLayout(detalhe_);
    form->addRow(QStringLiteral("CNPJ:"), edtCNPJ_);
    form->addRow(QStringLiteral("Razão social:"), edtRazao_);
    auto* linhaCert = new QWidget(detalhe_);
    auto* layoutCert = new QHBoxLayout(linhaCert);
    layoutCert->setContentsMargins(0, 0, 0, 0);
    edtCertificado_->setParent(linhaCert);
    layoutCert->addWidget(edtCertificado_, 1);
    auto* escolhe = new QToolButton(linhaCert);
    escolhe->setObjectName(QStringLiteral("btnCertificadoArquivo"));
    escolhe->setText(QStringLiteral("..."));
    escolhe->setToolTip(QStringLiteral("Escolher o arquivo PKCS#12 (.pfx, .p12)"));
    layoutCert->addWidget(escolhe);
    form->addRow(lblRotuloCertificado_, linhaCert);
    edtSenha_->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("Senha do certificado:"), edtSenha_);
    auto* linhaValidade = new QWidget(detalhe_);
    auto* layoutValidade = new QHBoxLayout(linhaValidade);
    layoutValidade->setContentsMargins(0, 0, 0, 0);
    edtValidade_->setParent(linhaValidade);
    edtValidade_->setPlaceholderText(QStringLiteral("dd/mm/aaaa"));
    layoutValidade->addWidget(edtValidade_, 1);
    auto* ler = new QPushButton(QStringLiteral("Ler certificado"), linhaValidade);
    ler->setObjectName(QStringLiteral("btnLerCertificado"));
    layoutValidade->addWidget(ler);
    form->addRow(QStringLiteral("Validade:"), linhaValidade);
    lblCertificado_->setObjectName(QStringLiteral("lblCertificado"));
    lblCertificado_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblCertificado_->setWordWrap(true);
    form->addRow(lblCertificado_);
    layout->addWidget(detalhe_);

    // The password field is left out of this loop because only typing should mark it changed,
    // which the textEdited connection below handles.
    for (QLineEdit* e : {edtCNPJ_, edtRazao_, edtCertificado_, edtValidade_}) {
        connect(e, &QLineEdit::textChanged, this, [this] { alterou(); });
    }
    // When the person leaves the CNPJ field, its text is normalized. The field is rewritten only
    // if normalization changed it, and that rewrite then reaches alterou like any other edit.
    connect(edtCNPJ_, &QLineEdit::editingFinished, this, [this] {
        const QString normal = qtexto(normalizaCnpj(utf8(edtCNPJ_->text())));
        if (normal != edtCNPJ_->text()) edtCNPJ_->setText(normal);
    });
    // textEdited fires when the person types but not on setText. Loading a row in mostra therefore
    // never sets senhaAlterada, and the stored password is replaced only when a new one was
    // actually typed.
    connect(edtSenha_, &QLineEdit::textEdited, this, [this](const QString& texto) {
        if (EmpresaCertificado* e = atual()) {
            e->senha = utf8(texto);
            e->senhaAlterada = true;
        }
    });
    connect(escolhe, &QToolButton::clicked, this, [this] { escolheArquivo(); });
    connect(ler, &QPushButton::clicked, this, [this] { leCertificado(); });
    atualizaRotuloCertificado();
    // With no row selected yet, the form starts empty and disabled until define or inclui selects
    // a row.
    mostra(-1);
}

// Reads the current item data of the LibSSL combo. The panel treats 9 as the PKCS#12 file mode and
// any other value as the serial number mode. If the combo is missing, the result is 2.
int PainelEmpresas::libSSL() const {
    const auto* lib = findChild<QComboBox*>(QStringLiteral("Certificados/LibSSL"));
    return lib != nullptr ? lib->currentData().toInt() : 2;
}

// Works out the certificates folder from the text typed now rather than the saved setting, so a
// changed folder takes effect at once. The other fields of the temporary ConfigCertificados keep
// their defaults.
std::filesystem::path PainelEmpresas::pastaCertificados() const {
    ConfigCertificados c;
    if (const auto* p = findChild<QLineEdit*>(QStringLiteral("Certificados/PastaCertificados"))) {
        c.PastaCertificados = utf8(p->text());
    }
    return fiscora::pastaCertificados(c, pastaPrograma_);
}

// Returns the entry behind the table's current row, or nullptr when no row is selected or the row
// is out of range.
EmpresaCertificado* PainelEmpresas::atual() {
    const int linha = tabela_->currentRow();
    if (linha < 0 || linha >= static_cast<int>(empresas_.size())) return nullptr;
    return &empresas_[static_cast<std::size_t>(linha)];
}

void PainelEmpresas::atualizaRotuloCertificado() {
    lblRotuloCertificado_->setText(libSSL() == 9
                                       ? QStringLiteral("Arquivo do certificado (PKCS#12):")
                                       : QStringLiteral("Número de série do certificado:"));
}

// Replaces the whole list. The table rows are filled while carregando_ is set, so a cell-change
// signal cannot reach mostra halfway through. Then the first row, or none for an empty list, is
// selected and shown, and every editor receives the new company list.
void PainelEmpresas::define(std::vector<EmpresaCertificado> empresas) {
    empresas_ = std::move(empresas);
    carregando_ = true;
    tabela_->setRowCount(static_cast<int>(empresas_.size()));
    for (std::size_t i = 0; i < empresas_.size(); ++i) {
        const int linha = static_cast<int>(i);
        tabela_->setItem(linha, 0, new QTableWidgetItem(qtexto(empresas_[i].empresa.CNPJ)));
        tabela_->setItem(linha, 1, new QTableWidgetItem(qtexto(empresas_[i].empresa.Razao)));
    }
    carregando_ = false;
    tabela_->setCurrentCell(empresas_.empty() ? -1 : 0, 0);
    mostra(tabela_->currentRow());
    std::vector<Empresa> lista;
    for (const auto& e : empresas_) lista.push_back(e.empresa);
    for (auto& e : editores_) e.defineEmpresas(lista);
}

// Copies one entry into the form, or clears and disables the form for an invalid row such as -1.
// carregando_ is raised while the fields are set, so their textChanged signals do not run alterou
// and write half-loaded values back. A call that arrives while loading is already under way is
// ignored.
void PainelEmpresas::mostra(int linha) {
    if (carregando_) return;
    carregando_ = true;
    const EmpresaCertificado* e = linha >= 0 && linha < static_cast<int>(empresas_.size())
                                      ? &empresas_[static_cast<std::size_t>(linha)]
                                      : nullptr;
    edtCNPJ_->setText(e != nullptr ? qtexto(e->empresa.CNPJ) : QString());
    edtRazao_->setText(e != nullptr ? qtexto(e->empresa.Razao) : QString());
    edtCertificado_->setText(e != nullptr ? qtexto(e->certificado) : QString());
    edtSenha_->setText(e != nullptr ? qtexto(e->senha) : QString());
    // A stored password that failed to decode shows a hint in place of text.
    edtSenha_->setPlaceholderText(e != nullptr && e->senhaIlegivel
                                      ? QStringLiteral("senha gravada ilegível: informe-a de novo")
                                      : QString());
    edtValidade_->setText(e != nullptr ? qtexto(e->validade) : QString());
    lblCertificado_->clear();
    detalhe_->setEnabled(e != nullptr);
    carregando_ = false;
}

// Writes the form back to the current entry and its table cells on every keystroke. In file mode,
// a changed certificate field drops any file picked earlier, because the typed path replaces it.
void PainelEmpresas::alterou() {
    if (carregando_) return;
    EmpresaCertificado* e = atual();
    if (e == nullptr) return;
    const std::string cnpjAnterior = e->empresa.CNPJ;
    e->empresa.CNPJ = utf8(edtCNPJ_->text());
    e->empresa.Razao = utf8(edtRazao_->text());
    if (e->certificado != utf8(edtCertificado_->text())) {
        e->certificado = utf8(edtCertificado_->text());
        if (libSSL() == 9) e->arquivoEscolhido.clear();
    }
    e->validade = utf8(edtValidade_->text().trimmed());
    const int linha = tabela_->currentRow();
    tabela_->item(linha, 0)->setText(edtCNPJ_->text());
    tabela_->item(linha, 1)->setText(edtRazao_->text());

    // The default company follows its own CNPJ when that is retyped.
    auto* padrao = findChild<QComboBox*>(QStringLiteral("Certificados/CNPJ_PADRAO"));
    // The check for whether the default pointed at this company runs before the editors get the
    // new list, which may rebuild that combo. A blank old CNPJ never counts. For example, retyping
    // the default's CNPJ from X to Y selects Y, and findData gives -1 if Y is missing, which
    // clears the choice.
    const bool eraPadrao = padrao != nullptr &&
                           padrao->currentData().toString() == qtexto(cnpjAnterior) &&
                           !cnpjAnterior.empty();
    std::vector<Empresa> lista;
    for (const auto& x : empresas_) lista.push_back(x.empresa);
    for (auto& ed : editores_) ed.defineEmpresas(lista);
    if (eraPadrao) padrao->setCurrentIndex(padrao->findData(qtexto(e->empresa.CNPJ)));
}

// The blank entry is appended before the table row, so empresas_ and the table already have the
// same length when the new row becomes current. The empty form is then shown with focus on the
// CNPJ.
void PainelEmpresas::inclui() {
    empresas_.emplace_back();
    const int linha = tabela_->rowCount();
    carregando_ = true;
    tabela_->insertRow(linha);
    tabela_->setItem(linha, 0, new QTableWidgetItem());
    tabela_->setItem(linha, 1, new QTableWidgetItem());
    carregando_ = false;
    tabela_->setCurrentCell(linha, 0);
    mostra(linha);
    edtCNPJ_->setFocus();
}

// Removes the current entry from empresas_ and then its table row, with carregando_ set during the
// removal. The form then shows whichever row the table made current, and the editors receive the
// shorter company list.
void PainelEmpresas::exclui() {
    const int linha = tabela_->currentRow();
    if (linha < 0 || linha >= static_cast<int>(empresas_.size())) return;
    empresas_.erase(empresas_.begin() + linha);
    carregando_ = true;
    tabela_->removeRow(linha);
    carregando_ = false;
    mostra(tabela_->currentRow());
    std::vector<Empresa> lista;
    for (const auto& x : empresas_) lista.push_back(x.empresa);
    for (auto& ed : editores_) ed.defineEmpresas(lista);
}

// Picks a PKCS#12 file for the current company. In file mode the path goes straight into the
// certificate field. Otherwise the file is only kept in arquivoEscolhido, and the label tells the
// person to read it.
void PainelEmpresas::escolheArquivo() {
    EmpresaCertificado* e = atual();
    if (e == nullptr) return;
    QFileDialog dialogo(window(), QStringLiteral("Certificado digital (PKCS#12)"));
    dialogo.setOption(QFileDialog::DontUseNativeDialog);
    dialogo.setFileMode(QFileDialog::ExistingFile);
    dialogo.setNameFilters({QStringLiteral("Certificados PKCS#12 (*.pfx *.p12 *.PFX *.P12)"),
                            QStringLiteral("Todos os arquivos (*)")});
    // A cancelled dialog, or one with nothing selected, changes nothing.
    if (prompt_.executa(dialogo) != QDialog::Accepted || dialogo.selectedFiles().isEmpty()) {
        return;
    }
    const QString arquivo = dialogo.selectedFiles().constFirst();
    if (libSSL() == 9) {
        edtCertificado_->setText(arquivo);
    } else {
        // By serial number the certificate is found in the certificates
        // folder; the file only tells the serial, at "Ler certificado".
        e = atual();
        e->arquivoEscolhido = utf8(arquivo);
        lblCertificado_->setText(QStringLiteral("Arquivo escolhido: %1\nUse \"Ler certificado\" "
                                                "para obter o número de série.")
                                     .arg(arquivo));
    }
}

// Named by serial number, the certificate is only found in the certificates
// folder: a file picked elsewhere is copied there when the person agrees.
void PainelEmpresas::trazParaPasta(EmpresaCertificado& empresa, LeituraEmpresa& leitura,
                                   const std::filesystem::path& pasta) {
    // If the person declines, the read still goes on from the original file, with a warning that
    // the file is not where lookup by serial number searches.
    if (!prompt_.pergunta("O arquivo não está na pasta dos certificados (" + pasta.string() +
                              "), onde o programa o procura pelo número de série.\n"
                              "Copiá-lo para lá?",
                          kTituloCertificado)) {
        leitura.avisos.push_back(
            "O arquivo não está na pasta dos certificados (" + pasta.string() +
            "): copie-o para lá, pois é onde o programa o procura pelo número de série.");
        return;
    }
    // On success, both the entry and this read refer to the copy, so later reads and the summary
    // use the file inside the folder. A failed copy becomes one more warning, not an error.
    try {
        const CopiaCertificado copia = copiaParaPastaCertificados(leitura.arquivo, pasta);
        empresa.arquivoEscolhido = copia.arquivo;
        leitura.arquivo = copia.arquivo;
    } catch (const std::exception& erro) {
        leitura.avisos.emplace_back(erro.what());
    }
}

// Reads the current company's certificate using the chosen library, the folder as typed and the
// panel's clock, then fills in the validity field and a summary.
void PainelEmpresas::leCertificado() {
    EmpresaCertificado* e = atual();
    if (e == nullptr) return;
    try {
        LeituraEmpresa leitura =
            leCertificadoEmpresa(*e, libSSL(), pastaCertificados(), relogio_());
        const int lib = libSSL();
        // Applies only in serial number mode with a picked file. A file outside the folder is
        // first offered for copying, and then the serial replaces the field's text.
        if (lib != 9 && !e->arquivoEscolhido.empty()) {
            const auto pasta = pastaCertificados();
            std::error_code ec;
            // The error-code form of equivalent returns false on error as well as for different
            // folders, so a folder that cannot be checked also leads to the copy offer.
            if (!std::filesystem::equivalent(leitura.arquivo.parent_path(), pasta, ec)) {
                trazParaPasta(*e, leitura, pasta);
            }
            edtCertificado_->setText(qtexto(leitura.certificado.serial));
        }
        edtValidade_->setText(qtexto(leitura.validade));
        lblCertificado_->setText(qtexto(resumoCertificado(leitura)));
        // Warnings are joined one per line and shown in a single error box after the fields are
        // filled. For example, warnings A and B appear as A, a newline, then B.
        if (!leitura.avisos.empty()) {
            std::string texto;
            for (const auto& aviso : leitura.avisos) texto += (texto.empty() ? "" : "\n") + aviso;
            prompt_.erro(texto, kTituloCertificado);
        }
    } catch (const std::exception& erro) {
        // A failed read clears the summary but leaves the fields as they were.
        lblCertificado_->clear();
        prompt_.erro(erro.what(), kTituloCertificado);
    }
}

// Checks a copy of the list entry by entry and stops at the first problem. motivo names the entry
// by its 1-based position or by its CNPJ, and saida is then left as a partly normalized copy. A
// check-digit mismatch does not stop the check and is only added to semDigito.
bool PainelEmpresas::empresas(std::vector<EmpresaCertificado>& saida, std::string& motivo,
                              std::vector<std::string>& semDigito) const {
    saida = empresas_;
    for (std::size_t i = 0; i < saida.size(); ++i) {
        auto& e = saida[i];
        const std::string n = std::to_string(i + 1);
        e.empresa.CNPJ = normalizaCnpj(e.empresa.CNPJ);
        if (e.empresa.CNPJ.empty()) {
            motivo = "Informe o CNPJ da empresa " + n + ".";
            return false;
        }
        if (!soLetrasEDigitos(e.empresa.CNPJ)) {
            motivo =
                "O CNPJ " + e.empresa.CNPJ + " da empresa " + n + " só pode ter letras e números.";
            return false;
        }
        // Earlier entries are already normalized in saida, so two spellings that normalize to the
        // same CNPJ count as a repeat.
        for (std::size_t j = 0; j < i; ++j) {
            if (saida[j].empresa.CNPJ == e.empresa.CNPJ) {
                motivo = "O CNPJ " + e.empresa.CNPJ + " aparece em mais de uma empresa.";
                return false;
            }
        }
        // A blank validity is allowed, but a filled one must parse as a date.
        if (!e.validade.empty() && !leData(e.validade)) {
            motivo = "A validade do certificado da empresa " + e.empresa.CNPJ +
                     " não é uma data (dd/mm/aaaa).";
            return false;
        }
        if (!cnpjValido(e.empresa.CNPJ)) semDigito.push_back(e.empresa.CNPJ);
    }
    return true;
}

}  // namespace fiscora
