/*
 * Builds the editor widget for one settings key, fills it from the value its Campo binds to, and
 * writes the widget back into that value. The constructor looks up the key's description, lets
 * criaEditor pick the widget from the bound type and the description's editor kind, names the
 * widget and loads it. aplica later converts the widget's content back; everything except check
 * boxes and company lists goes through deTexto. The widgets belong to the Qt parent passed in,
 * while the EditorCampo objects sit by value in the vector criaEditores returns.
 */
#include "parametros_campo.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolButton>
#include <climits>
#include <type_traits>

#include "ui/comum/cor_configuracao.h"
#include "ui/comum/prompt_janela.h"
#include "ui/comum/texto_qt.h"

namespace fiscora {
namespace {

// The original program stored picked colours as blue-green-red numbers in
// this form; every reader of the settings understands it.
QString textoDaCor(const QColor& cor) {
    // "$00" followed by blue, green and red, each as two upper-case hex digits: red 255, green
    // 128, blue 0 gives "$000080FF".
    return QStringLiteral("$00%1%2%3")
        .arg(cor.blue(), 2, 16, QLatin1Char('0'))
        .arg(cor.green(), 2, 16, QLatin1Char('0'))
        .arg(cor.red(), 2, 16, QLatin1Char('0'))
        .toUpper();
}

// The swatch takes the colour as its background, or shows an empty dashed box when
// corDaConfiguracao gives no colour for the text.
void mostraAmostra(QLabel* amostra, const QString& texto) {
    const auto cor = corDaConfiguracao(utf8(texto));
    amostra->setStyleSheet(
        cor ? QStringLiteral("background: %1; border: 1px solid gray;").arg(cor->name())
            : QStringLiteral("border: 1px dashed gray;"));
}

QToolButton* botaoEscolha(QWidget* pai) {
    auto* botao = new QToolButton(pai);
    botao->setText(QStringLiteral("..."));
    return botao;
}

}  // namespace

// descricao_ is initialised from campo_ and chaveBase_. That works because members are initialised
// in declaration order, and both of them come first in the class.
EditorCampo::EditorCampo(Campo campo, std::string chaveBase, PromptJanela& prompt, QWidget* pai)
    : campo_(std::move(campo)),
      chaveBase_(std::move(chaveBase)),
      descricao_(descricaoChave(campo_.secao, chaveBase_)) {
    criaEditor(prompt, pai);
    // The name uses the key without its mailbox index, so one name serves the editor of whichever
    // box is selected.
    editor_->setObjectName(qtexto(campo_.secao + "/" + chaveBase_));
    // Only rows built around a text box differ from the editor. Their single tool button gets the
    // editor's name plus "/escolhe".
    if (linha_ != editor_) {
        if (auto* botao = linha_->findChild<QToolButton*>()) {
            botao->setObjectName(editor_->objectName() + QStringLiteral("/escolhe"));
        }
    }
    // Keys without a description, or with an empty hint, get no tooltip.
    if (descricao_ != nullptr && *descricao_->dica != '\0') {
        editor_->setToolTip(QString::fromUtf8(descricao_->dica));
    }
    // Loading comes last, once editor_ and any colour swatch exist.
    carrega();
}

QString EditorCampo::rotulo() const {
    return descricao_ != nullptr ? QString::fromUtf8(descricao_->rotulo) : qtexto(chaveBase_);
}

bool EditorCampo::ehCaixaMarcacao() const {
    return std::holds_alternative<bool*>(campo_.valor);
}

void EditorCampo::criaEditor(PromptJanela& prompt, QWidget* pai) {
    const TipoEditor tipo = descricao_ != nullptr ? descricao_->editor : TipoEditor::PorTipo;
    // A bool always gets a check box, whatever the description asks, and the check box carries its
    // own label. ehCaixaMarcacao lets callers detect this case.
    if (std::holds_alternative<bool*>(campo_.valor)) {
        editor_ = linha_ = new QCheckBox(rotulo(), pai);
        return;
    }
    // These kinds only come from a description, so descricao_ is non-null here and in criaEscolha.
    // criaEscolha makes the combo without a parent, so it is reparented here.
    if (tipo == TipoEditor::Escolha || tipo == TipoEditor::Empresa) {
        criaEscolha();
        linha_ = editor_;
        if (auto* combo = qobject_cast<QComboBox*>(editor_)) combo->setParent(pai);
        return;
    }
    if (std::holds_alternative<int*>(campo_.valor) ||
        std::holds_alternative<std::int16_t*>(campo_.valor)) {
        auto* spin = new QSpinBox(pai);
        if (std::holds_alternative<int*>(campo_.valor)) {
            // QSpinBox defaults to 0..99, so the range is widened to the whole range of the bound
            // integer type.
            spin->setRange(INT_MIN, INT_MAX);
        } else {
            spin->setRange(SHRT_MIN, SHRT_MAX);
        }
        editor_ = linha_ = spin;
        return;
    }
    auto* texto = new QLineEdit(pai);
    editor_ = texto;
    if (campo_.codificado) texto->setEchoMode(QLineEdit::Password);
    if (tipo != TipoEditor::Cor && tipo != TipoEditor::Arquivo && tipo != TipoEditor::Pasta) {
        linha_ = texto;
        return;
    }
    // Colour, file and folder rows put the stretching line edit, a picker button and, for colours,
    // a swatch into a container with no margins.
    linha_ = new QWidget(pai);
    auto* layout = new QHBoxLayout(linha_);
    layout->setContentsMargins(0, 0, 0, 0);
    texto->setParent(linha_);
    layout->addWidget(texto, 1);
    auto* botao = botaoEscolha(linha_);
    if (tipo == TipoEditor::Cor) {
        amostra_ = new QLabel(linha_);
        amostra_->setFixedSize(22, 22);
        layout->addWidget(amostra_);
        // The lambdas capture widget pointers and the prompt, never this. EditorCampo objects can
        // move inside their vector, while the widgets stay where they are. The prompt must outlive
        // these widgets.
        QLabel* amostra = amostra_;
        QObject::connect(texto, &QLineEdit::textChanged,
                         [amostra](const QString& t) { mostraAmostra(amostra, t); });
        QObject::connect(botao, &QToolButton::clicked, [texto, &prompt] {
            QColorDialog dialogo(texto->window());
            dialogo.setOption(QColorDialog::DontUseNativeDialog);
            if (const auto atual = corDaConfiguracao(utf8(texto->text()))) {
                dialogo.setCurrentColor(*atual);
            }
            // The dialog opens on the current colour when the text reads as one. Accepting it
            // calls setText, which fires textChanged and so updates the swatch.
            if (prompt.executa(dialogo) == QDialog::Accepted) {
                texto->setText(textoDaCor(dialogo.currentColor()));
            }
        });
    } else {
        const bool pasta = tipo == TipoEditor::Pasta;
        QObject::connect(botao, &QToolButton::clicked, [texto, pasta, &prompt] {
            QFileDialog dialogo(texto->window());
            dialogo.setOption(QFileDialog::DontUseNativeDialog);
            dialogo.setFileMode(pasta ? QFileDialog::Directory : QFileDialog::ExistingFile);
            if (pasta) dialogo.setOption(QFileDialog::ShowDirsOnly);
            // The dialog starts in the folder typed, or in the folder of the file typed. An empty
            // box leaves the dialog at its own starting place.
            if (!texto->text().isEmpty()) {
                const QFileInfo info(texto->text());
                dialogo.setDirectory(pasta ? texto->text() : info.absolutePath());
            }
            if (prompt.executa(dialogo) == QDialog::Accepted &&
                !dialogo.selectedFiles().isEmpty()) {
                texto->setText(dialogo.selectedFiles().constFirst());
            }
        });
    }
    // The button is added last, so the row reads text, swatch, button.
    layout->addWidget(botao);
}

void EditorCampo::criaEscolha() {
    auto* combo = new QComboBox();
    editor_ = combo;
    // Company lists start with only the empty choice; defineEmpresas fills in the companies later.
    if (descricao_->editor == TipoEditor::Empresa) {
        combo->addItem(QStringLiteral("(nenhuma)"), QString());
        return;
    }
    // Each option shows its text and carries its integer as item data; carrega and aplica match on
    // that data.
    for (const auto& opcao : descricao_->opcoes) {
        combo->addItem(QString::fromUtf8(opcao.texto), opcao.valor);
    }
}

void EditorCampo::defineTextoCombo(const QString& valor) {
    auto* combo = qobject_cast<QComboBox*>(editor_);
    int i = combo->findData(valor);
    if (i < 0) {
        // A CNPJ no longer in the list stays what it was until someone picks another.
        combo->addItem(valor, valor);
        i = combo->count() - 1;
    }
    combo->setCurrentIndex(i);
}

void EditorCampo::defineEmpresas(const std::vector<Empresa>& empresas) {
    auto* combo = qobject_cast<QComboBox*>(editor_);
    if (combo == nullptr || descricao_->editor != TipoEditor::Empresa) return;
    // The choice made so far is read before clear() and restored afterwards through
    // defineTextoCombo.
    const QString atual = combo->currentData().toString();
    combo->clear();
    combo->addItem(QStringLiteral("(nenhuma)"), QString());
    for (const auto& e : empresas) {
        combo->addItem(qtexto(e.CNPJ + " | " + e.Razao), qtexto(e.CNPJ));
    }
    defineTextoCombo(atual);
}

void EditorCampo::carrega() {
    if (auto* marca = qobject_cast<QCheckBox*>(editor_)) {
        marca->setChecked(*std::get<bool*>(campo_.valor));
    } else if (auto* combo = qobject_cast<QComboBox*>(editor_)) {
        // Company lists bind the CNPJ as a string.
        if (descricao_->editor == TipoEditor::Empresa) {
            defineTextoCombo(qtexto(*std::get<std::string*>(campo_.valor)));
            return;
        }
        // Every other choice list must bind int or int16. The value is matched against the
        // options' integer data.
        const int valor = std::holds_alternative<int*>(campo_.valor)
                              ? *std::get<int*>(campo_.valor)
                              : *std::get<std::int16_t*>(campo_.valor);
        int i = combo->findData(valor);
        if (i < 0) {
            // A value this editor does not name is kept, not replaced.
            combo->addItem(QStringLiteral("%1 - (outro valor)").arg(valor), valor);
            i = combo->count() - 1;
        }
        combo->setCurrentIndex(i);
    } else if (auto* spin = qobject_cast<QSpinBox*>(editor_)) {
        spin->setValue(std::holds_alternative<int*>(campo_.valor)
                           ? *std::get<int*>(campo_.valor)
                           : *std::get<std::int16_t*>(campo_.valor));
    } else if (auto* texto = qobject_cast<QLineEdit*>(editor_)) {
        // Every remaining type is formatted by paraTexto and edited as text.
        texto->setText(qtexto(paraTexto(campo_)));
        // The swatch is drawn here too, because setText emits no textChanged when the text does
        // not change, for example an empty value put into the empty box.
        if (amostra_ != nullptr) mostraAmostra(amostra_, texto->text());
    }
}

bool EditorCampo::aplica() {
    if (auto* marca = qobject_cast<QCheckBox*>(editor_)) {
        *std::get<bool*>(campo_.valor) = marca->isChecked();
        return true;
    }
    if (auto* combo = qobject_cast<QComboBox*>(editor_)) {
        if (descricao_->editor == TipoEditor::Empresa) {
            *std::get<std::string*>(campo_.valor) = utf8(combo->currentData().toString());
            return true;
        }
        // Choice values go back as text through deTexto, the same path that typed values take, and
        // deTexto's result is returned.
        return deTexto(campo_, std::to_string(combo->currentData().toInt()));
    }
    if (auto* spin = qobject_cast<QSpinBox*>(editor_)) {
        return deTexto(campo_, std::to_string(spin->value()));
    }
    // The only other kind criaEditor builds is a QLineEdit.
    auto* texto = qobject_cast<QLineEdit*>(editor_);
    return deTexto(campo_, utf8(texto->text()));
}

std::vector<EditorCampo> criaEditores(const std::vector<Campo>& campos, PromptJanela& prompt,
                                      QWidget* pai, std::string_view sufixo) {
    std::vector<EditorCampo> editores;
    editores.reserve(campos.size());
    for (const auto& campo : campos) {
        // The suffix is cut only when the key ends with it and is longer than it. With sufixo "1",
        // "POP3Host1" becomes "POP3Host", while a key that is just "1" stays as it is.
        std::string base = campo.chave;
        if (!sufixo.empty() && base.size() > sufixo.size() &&
            base.compare(base.size() - sufixo.size(), sufixo.size(), sufixo) == 0) {
            base.resize(base.size() - sufixo.size());
        }
        editores.emplace_back(campo, std::move(base), prompt, pai);
    }
    return editores;
}

}  // namespace fiscora
