/*
 * Builds and drives the XML analysis dialog. A chosen or given path is read with leBytesXml and
 * shown in the editable box, then checked by erroAnaliseXml. The check's message fills the error
 * box, while a clean parse fills the read-only view. A double click in the error box is caught by
 * the event filter; once the box has selected the word, procuraPalavra lists every place of that
 * word in the editor, and picking a row moves the editor's selection there. Both save buttons
 * write through salvaTexto, which on success calls analisa again, so the boxes are rebuilt from
 * the file.
 */
#include "janela_analise_xml.h"

#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <exception>

#include "fiscal/analise_xml.h"
#include "fiscal/xml_seguro.h"
#include "ui/comum/prompt_janela.h"
#include "ui/comum/texto_qt.h"
#include "ui/dialogos/realce_xml.h"

namespace fiscora {
namespace {

// Makes a caption from UTF-8 text; quebra turns on word wrap for the long help lines.
QLabel* rotulo(const char* texto, bool quebra = false) {
    auto* l = new QLabel(QString::fromUtf8(texto));
    l->setWordWrap(quebra);
    return l;
}

}  // namespace

JanelaAnaliseXml::JanelaAnaliseXml(PromptJanela& prompt, QWidget* pai)
    : QDialog(pai),
      prompt_(prompt),
      arquivo_(new QLineEdit),
      procurar_(new QToolButton),
      erro_(new QPlainTextEdit),
      palavra_(new QLabel),
      ocorrencias_(new QListWidget),
      editor_(new QPlainTextEdit),
      visualizacao_(new QPlainTextEdit) {
    setObjectName(QStringLiteral("frmDEdA_ax"));
    setWindowTitle(QStringLiteral("Fiscora - Análise de XML"));
    resize(1000, 700);
    arquivo_->setObjectName(QStringLiteral("edtArquivo"));
    procurar_->setObjectName(QStringLiteral("btnArquivo"));
    procurar_->setText(QStringLiteral("..."));
    erro_->setObjectName(QStringLiteral("mErro"));
    erro_->setReadOnly(true);
    erro_->setMaximumHeight(70);
    // Double clicks land on the viewport, not on the text edit itself, so the filter watches the
    // viewport; see eventFilter.
    erro_->viewport()->installEventFilter(this);
    palavra_->setObjectName(QStringLiteral("lblPalavra"));
    ocorrencias_->setObjectName(QStringLiteral("lstOcorrencias"));
    ocorrencias_->setMaximumHeight(90);
    editor_->setObjectName(QStringLiteral("mXml"));
    editor_->setLineWrapMode(QPlainTextEdit::NoWrap);
    visualizacao_->setObjectName(QStringLiteral("mVisualizacao"));
    visualizacao_->setReadOnly(true);
    visualizacao_->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Each document gets its own highlighter; the returned pointers are not kept by the window.
    new RealceXml(editor_->document());
    new RealceXml(visualizacao_->document());

    auto* analisar = new QPushButton(QStringLiteral("Analisar XML"));
    analisar->setObjectName(QStringLiteral("btnAnalisar"));
    auto* gravar = new QPushButton(QStringLiteral("Gravar XML"));
    gravar->setObjectName(QStringLiteral("btnGravar"));
    auto* limpar = new QPushButton(QStringLiteral("Limpar caracteres de controle e gravar XML"));
    limpar->setObjectName(QStringLiteral("btnLimpar"));
    connect(procurar_, &QToolButton::clicked, this, &JanelaAnaliseXml::escolheArquivo);
    connect(analisar, &QPushButton::clicked, this, &JanelaAnaliseXml::analisa);
    connect(gravar, &QPushButton::clicked, this, &JanelaAnaliseXml::grava);
    connect(limpar, &QPushButton::clicked, this, &JanelaAnaliseXml::limpaEGrava);
    // Picking a row of the occurrences list moves the editor's selection to that occurrence.
    connect(ocorrencias_, &QListWidget::currentRowChanged, this,
            &JanelaAnaliseXml::vaiParaOcorrencia);

    auto* linhaArquivo = new QHBoxLayout;
    linhaArquivo->addWidget(rotulo("Arquivo XML:"));
    linhaArquivo->addWidget(arquivo_, 1);
    linhaArquivo->addWidget(procurar_);
    linhaArquivo->addWidget(analisar);
    auto* linhaPalavra = new QHBoxLayout;
    linhaPalavra->addWidget(rotulo("Palavra selecionada:"));
    linhaPalavra->addWidget(palavra_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(linhaArquivo);
    layout->addWidget(rotulo("Erro ao analisar o XML"));
    layout->addWidget(erro_);
    layout->addWidget(rotulo(
        "Se o erro apresentado estiver relacionado a trechos do XML que estão errados, "
        "selecione uma palavra localize clicando duas vezes sobre ela e faça a correção. Caso "
        "existem várias ocorrencias, clique na lista abaixo para a localização no conteúdo do "
        "arquivo ",
        true));
    layout->addLayout(linhaPalavra);
    layout->addWidget(ocorrencias_);
    layout->addWidget(rotulo("Conteúdo do XML para edição:"));
    layout->addWidget(editor_, 2);
    layout->addWidget(gravar);
    layout->addWidget(
        rotulo("Se o erro apresentado estiver relacionado a caracteres de controle "
               "inseridos de forma incorreta no arquivo, clique no botão abaixo "
               "para fazer uma limpeza desses caracteres",
               true));
    layout->addWidget(limpar);
    layout->addWidget(rotulo("Se o XML estiver correto será mostrado abaixo:"));
    layout->addWidget(visualizacao_, 1);
}

void JanelaAnaliseXml::defineArquivo(const std::filesystem::path& arquivo) {
    std::error_code ec;
    // The error_code overload does not throw, so a missing path, a directory or an unreadable
    // status all count as absent. The browse button is disabled along with the field, so neither
    // typing nor browsing can change a given file.
    const bool existe = !arquivo.empty() && std::filesystem::is_regular_file(arquivo, ec);
    arquivo_->setText(existe ? qtexto(arquivo.string()) : QString());
    arquivo_->setEnabled(!existe);
    procurar_->setEnabled(!existe);
    if (existe) analisa();
}

void JanelaAnaliseXml::escolheArquivo() {
    QFileDialog dialogo(this, QStringLiteral("Arquivo XML"));
    dialogo.setFileMode(QFileDialog::ExistingFile);
    dialogo.setNameFilter(QStringLiteral("Arquivo XML (*.xml)"));
    // Cancelling, or an accepted dialog that returns no file, leaves the current path and boxes as
    // they were.
    if (prompt_.executa(dialogo) != QDialog::Accepted || dialogo.selectedFiles().isEmpty()) return;
    arquivo_->setText(dialogo.selectedFiles().front());
    analisa();
}

void JanelaAnaliseXml::analisa() {
    // Every box is cleared first, so a read failure leaves only its message and no stale text from
    // an earlier file.
    editor_->clear();
    erro_->clear();
    ocorrencias_->clear();
    palavra_->clear();
    visualizacao_->clear();
    const std::filesystem::path arquivo(utf8(arquivo_->text()));
    std::string bytes;
    try {
        // A read failure throws; its message goes to the error box and the editor stays empty.
        bytes = leBytesXml(arquivo);
    } catch (const std::exception& e) {
        erro_->setPlainText(qtexto(e.what()));
        return;
    }
    // The bytes are shown as UTF-8 text, while the check below runs on the raw bytes, not on the
    // decoded text.
    const QString texto = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    editor_->setPlainText(texto);
    const std::string erro = erroAnaliseXml(bytes);
    // An empty message means the document parsed; only then is the view filled, so an empty view
    // marks a failing file.
    if (erro.empty()) {
        visualizacao_->setPlainText(texto);
    } else {
        erro_->setPlainText(qtexto(erro));
    }
}

bool JanelaAnaliseXml::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == erro_->viewport() && evento->type() == QEvent::MouseButtonDblClick) {
        // The box selects the word first; the lookup follows it.
        QTimer::singleShot(0, this, &JanelaAnaliseXml::procuraPalavra);
    }
    // The event is not consumed: falling through to QDialog::eventFilter lets the box handle the
    // double click as usual and make the selection the deferred lookup reads.
    return QDialog::eventFilter(objeto, evento);
}

void JanelaAnaliseXml::procuraPalavra() {
    // The selection is trimmed and reduced by palavraDaSelecao; the result is both shown in the
    // label and searched for.
    const QString palavra =
        qtexto(palavraDaSelecao(utf8(erro_->textCursor().selectedText().trimmed())));
    palavra_->setText(palavra);
    ocorrencias_->clear();
    const QString texto = editor_->toPlainText();
    const std::vector<std::size_t> posicoes =
        ocorrencias(texto.toStdU16String(), palavra.toStdU16String());
    // No match: the editor's selection is dropped, so a highlight left by an earlier search does
    // not suggest a hit.
    if (posicoes.empty()) {
        QTextCursor cursor = editor_->textCursor();
        cursor.clearSelection();
        editor_->setTextCursor(cursor);
        return;
    }
    // While the list fills, any currentRowChanged it raises is held back; the first occurrence is
    // then shown by the direct call below.
    const QSignalBlocker bloqueio(ocorrencias_);
    for (const std::size_t p : posicoes) {
        const auto inicio = static_cast<qsizetype>(p);
        // Each row reads as the one-based position, " - ", and the word plus the next 50
        // characters with runs of whitespace collapsed; a word at position 0 gives a row starting
        // "1 - ". vaiParaOcorrencia reads that number back, so the row format and this one-based
        // offset must change together.
        ocorrencias_->addItem(QString::number(inicio + 1) + QStringLiteral(" - ") +
                              texto.mid(inicio, palavra.size() + 50).simplified());
    }
    vaiParaOcorrencia(0);
}

void JanelaAnaliseXml::vaiParaOcorrencia(int linha) {
    if (linha < 0 || linha >= ocorrencias_->count()) return;
    const QString item = ocorrencias_->item(linha)->text();
    // Takes the text before the first " -" as the position, so "1 - <x" gives 0. A row that does
    // not start with a number converts to 0, gives -1 and is ignored.
    const int posicao = item.section(QStringLiteral(" -"), 0, 0).toInt() - 1;
    if (posicao < 0) return;
    QTextCursor cursor(editor_->document());
    cursor.setPosition(posicao);
    // The selection spans the length of the word in the label, which is the word that was
    // searched.
    cursor.setPosition(posicao + static_cast<int>(palavra_->text().size()),
                       QTextCursor::KeepAnchor);
    editor_->setTextCursor(cursor);
    editor_->setFocus();
}

// An empty path is refused before writing, and a write failure is shown while the boxes keep their
// content. After a save the file is analysed again, which reloads the editor from disk.
void JanelaAnaliseXml::salvaTexto(const QString& texto) {
    const std::filesystem::path arquivo(utf8(arquivo_->text()));
    if (arquivo.empty()) {
        prompt_.erro("Informe o arquivo XML.");
        return;
    }
    try {
        gravaXmlCorrigido(arquivo, utf8(texto));
    } catch (const std::exception& e) {
        prompt_.erro(e.what());
        return;
    }
    analisa();
}

void JanelaAnaliseXml::grava() {
    salvaTexto(editor_->toPlainText());
}

void JanelaAnaliseXml::limpaEGrava() {
    // The cleaned text replaces the editor's before saving, so it stays in view even if the write
    // fails.
    const QString limpo = qtexto(semCaracteresDeControle(utf8(editor_->toPlainText())));
    editor_->setPlainText(limpo);
    salvaTexto(limpo);
}

}  // namespace fiscora
