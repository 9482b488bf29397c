#pragma once
// The "TfrmDEdA_ax" window, the XML analysis tool: a file that failed to import is parsed as the
// importers parse it; the parser's message shows, a double click on a word
// of it finds that word in the coloured editor (every place listed), and
// the corrected text, or the text without its stray control characters, is
// saved back (the original kept beside it) and analysed again. When it
// parses, the file shows below.

#include <QDialog>
#include <filesystem>

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace fiscora {

class PromptJanela;

class JanelaAnaliseXml final : public QDialog {
    Q_OBJECT
public:
    explicit JanelaAnaliseXml(PromptJanela& prompt, QWidget* pai = nullptr);

    // An existing file is analysed at once and its field locked; otherwise
    // the field is emptied for the user to pick one.
    void defineArquivo(const std::filesystem::path& arquivo);
    void analisa();
    void procuraPalavra();  // the error box's selection
    void vaiParaOcorrencia(int linha);
    void grava();        // "Gravar XML"
    void limpaEGrava();  // "Limpar caracteres de controle e gravar XML"

    QLineEdit& edtArquivo() { return *arquivo_; }
    QToolButton& btnArquivo() { return *procurar_; }
    QPlainTextEdit& mErro() { return *erro_; }
    QPlainTextEdit& mXml() { return *editor_; }
    QPlainTextEdit& mVisualizacao() { return *visualizacao_; }
    QListWidget& lstOcorrencias() { return *ocorrencias_; }
    QLabel& lblPalavra() { return *palavra_; }

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void escolheArquivo();
    void salvaTexto(const QString& texto);

    PromptJanela& prompt_;
    QLineEdit* arquivo_;
    QToolButton* procurar_;
    QPlainTextEdit* erro_;
    QLabel* palavra_;
    QListWidget* ocorrencias_;
    QPlainTextEdit* editor_;
    QPlainTextEdit* visualizacao_;
};

}  // namespace fiscora
