/*
 * Builds the backup page's widgets and wires its ribbon actions to the backup, FTP and mail
 * operations. Those operations write their progress into a journal that is painted live into the
 * read-only text box. preenche fills the information panel from the data module's configuration
 * and proposes yesterday's backup file. The backup, the reminder's run and both send commands call
 * habilita(false) before the operation and habilita(true) after it, so no second command can start
 * while one works. A successful backup stamps today as the last backup and saves the
 * configuration.
 */
#include "pagina_backup.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>
#include <QVBoxLayout>

#include "app/modulo_dados.h"
#include "core/datas.h"
#include "output/backup_banco.h"
#include "output/envio_backup_email.h"
#include "output/envio_ftp.h"
#include "output/lembrete_backup.h"
#include "ui/comum/journal_janela.h"
#include "ui/comum/prompt_janela.h"
#include "ui/comum/texto_qt.h"

namespace fiscora {
namespace {

// The tool runs in this thread; each line it writes is painted at once.
// Only the journal is repainted: letting the event loop run here would let
// the automatic cycle's timer start work in the middle of the backup.
class JournalAoVivo final : public Journal {
public:
    // Wraps a JournalJanela over the same box; the extra reference to the box is used only to
    // force an immediate repaint after each line.
    explicit JournalAoVivo(QTextEdit& caixa) : caixa_(caixa), janela_(caixa) {}
    void adiciona(std::string_view texto, CorJornal cor, bool negrito) override {
        janela_.adiciona(texto, cor, negrito);
        // repaint() paints the viewport at once, while update() would wait for the event loop that
        // this class keeps from running.
        caixa_.viewport()->repaint();
    }
    void limpa() override { janela_.limpa(); }

private:
    QTextEdit& caixa_;
    JournalJanela janela_;
};

// Maps the configuration's database type code to the "Tipo SGBD" caption. 1 and 2 name their
// servers, and any other code falls back to Firebird. The leading space matches the one preenche
// puts before the other labels.
QString nomeDoBanco(std::int16_t tipo) {
    switch (tipo) {
        case 1:
            return QStringLiteral(" Microsoft SQL Server");
        case 2:
            return QStringLiteral(" Oracle");
        default:
            return QStringLiteral(" Firebird");
    }
}

}  // namespace

// The widgets are created without a parent and are adopted by the layouts below; the actions take
// the page as parent. journal_ is declared after mBackup_, so the box already exists when the
// journal binds to it.
PaginaBackup::PaginaBackup(ModuloDados& dm, PromptJanela& prompt, Progress& progresso, QWidget* pai)
    : QWidget(pai),
      dm_(dm),
      prompt_(prompt),
      progresso_(progresso),
      arquivo_(new QLineEdit),
      seleciona_(new QAction(QStringLiteral("Selecionar..."), this)),
      executa_(new QAction(QStringLiteral("Efetuar backup"), this)),
      email_(new QAction(QStringLiteral("Enviar backup para Email"), this)),
      ftp_(new QAction(QStringLiteral("Enviar backup para FTP"), this)),
      verifica_(new QCheckBox(QStringLiteral("Verificar o backup (restaurar e comparar)"))),
      mBackup_(new QTextEdit),
      ultimo_(new QLabel),
      diretorio_(new QLabel),
      automatico_(new QLabel),
      banco_(new QLabel),
      usuario_(new QLabel),
      tipo_(new QLabel),
      journal_(std::make_unique<JournalAoVivo>(*mBackup_)) {
    arquivo_->setObjectName(QStringLiteral("edtArqBackup"));
    seleciona_->setObjectName(QStringLiteral("btnSelArqBackup"));
    executa_->setObjectName(QStringLiteral("btnBackup"));
    email_->setObjectName(QStringLiteral("btnBackupEmail"));
    ftp_->setObjectName(QStringLiteral("btnBackupFTP"));
    verifica_->setObjectName(QStringLiteral("chkVerificaBkp"));
    mBackup_->setObjectName(QStringLiteral("mBackup"));
    mBackup_->setReadOnly(true);
    connect(seleciona_, &QAction::triggered, this, &PaginaBackup::selecionaArquivo);
    // The button discards executaBackup's result; only the reminder's path returns it to a caller.
    connect(executa_, &QAction::triggered, this, [this] { executaBackup(); });
    connect(email_, &QAction::triggered, this, &PaginaBackup::enviaEmail);
    connect(ftp_, &QAction::triggered, this, &PaginaBackup::enviaFtp);

    auto* grupoJournal = new QGroupBox(QStringLiteral("Backup"));
    auto* colunaJournal = new QVBoxLayout(grupoJournal);
    colunaJournal->addWidget(mBackup_);
    auto* informacoes = new QGroupBox(QStringLiteral("Informações"));
    auto* campos = new QFormLayout(informacoes);
    campos->addRow(QStringLiteral("Último backup realizado:"), ultimo_);
    campos->addRow(QStringLiteral("Diretório do backup:"), diretorio_);
    campos->addRow(QStringLiteral("Backup automático:"), automatico_);
    campos->addRow(QStringLiteral("Base de dados:"), banco_);
    campos->addRow(QStringLiteral("Usuário:"), usuario_);
    campos->addRow(QStringLiteral("Tipo SGBD:"), tipo_);
    campos->addRow(verifica_);
    // The journal box gets stretch factor 1, so the information panel keeps its natural width and
    // the journal takes any extra space.
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(grupoJournal, 1);
    layout->addWidget(informacoes);
}

PaginaBackup::~PaginaBackup() = default;

// Everything comes from dm_.config as it stands at the call; afterwards, only the last-backup
// label is refreshed, after a successful backup.
void PaginaBackup::preenche() {
    const Configuracao& c = dm_.config;
    banco_->setText(QStringLiteral(" ") + qtexto(c.DB.Database));
    usuario_->setText(QStringLiteral(" ") + qtexto(c.DB.User));
    automatico_->setText(c.Backup.Automatico ? QStringLiteral("Configurado")
                                             : QStringLiteral("Não configurado"));
    diretorio_->setText(qtexto(c.Backup.Diretorio));
    ultimo_->setText(qtexto(c.Backup.UltimoBkp));
    tipo_->setText(nomeDoBanco(c.DB.DBType));
    // With no backup folder the file field is left as it was, so the user must pick a file before
    // running.
    if (!c.Backup.Diretorio.empty()) {
        // Today goes through sys_days before one day is subtracted, so month and year ends are
        // handled: 1 March 2024 gives 29 February 2024.
        const auto ontem =
            std::chrono::year_month_day{std::chrono::sys_days{hoje()} - std::chrono::days{1}};
        arquivo_->setText(qtexto(arquivoBackupDoDia(c.Backup, c.DB, ontem).string()));
    }
}

void PaginaBackup::habilita(bool sim) {
    for (QAction* a : {seleciona_, executa_, email_, ftp_}) a->setEnabled(sim);
    arquivo_->setEnabled(sim);
    verifica_->setEnabled(sim);
}

// Returns false without touching the controls when the field is empty (after an error) or when
// there is no connection (silently); otherwise returns the operation's result.
bool PaginaBackup::executaBackup() {
    // Trimmed so a field holding only spaces counts as empty.
    const std::string arquivo = utf8(arquivo_->text().trimmed());
    if (arquivo.empty()) {
        prompt_.erro("Nenhum arquivo de backup selecionado !");
        return false;
    }
    if (!dm_.conexao) return false;
    habilita(false);
    OpcoesBackup opcoes;
    opcoes.pastaPrograma = dm_.FilePath;
    opcoes.verifica = verifica_->isChecked();
    // The qualified name calls the namespace-level backup operation, not this member of the same
    // name.
    const ResultadoBackup r =
        fiscora::executaBackup(dm_.conexao->parametros(), arquivo, opcoes, *journal_, prompt_);
    if (r.ok) {
        // Only a success stamps the date. A failure to write the INI is reported but does not turn
        // the backup into a failure.
        dm_.config.Backup.UltimoBkp = formataData(hoje());
        try {
            dm_.ConfigIni(true);
        } catch (const std::exception& e) {
            prompt_.erro(e.what());
        }
        ultimo_->setText(qtexto(dm_.config.Backup.UltimoBkp));
    }
    habilita(true);
    return r.ok;
}

// Puts the reminder's file into the field, so this run and later ones use it, then takes the
// button's path.
bool PaginaBackup::executaBackupDoLembrete(const QString& arquivo) {
    arquivo_->setText(arquivo);
    return executaBackup();
}

// The dialog opens in the current file's folder, or in its default folder when the field is empty.
// Cancelling leaves the field unchanged. A name without an extension gets ".bkp": "copia" becomes
// "copia.bkp", while "copia.zip" stays as typed.
void PaginaBackup::selecionaArquivo() {
    const QString atual = arquivo_->text();
    const QString pasta = atual.isEmpty() ? QString() : QFileInfo(atual).absolutePath();
    QString escolhido = QFileDialog::getSaveFileName(this, QString(), pasta,
                                                     QStringLiteral("Arquivos de backup (*.bkp)"));
    if (escolhido.isEmpty()) return;
    if (QFileInfo(escolhido).suffix().isEmpty()) escolhido += QStringLiteral(".bkp");
    arquivo_->setText(escolhido);
}

// The file to send is picked from the working directory, independent of the file field; both cases
// of the extension are accepted.
QString PaginaBackup::escolheBackup() {
    return QFileDialog::getOpenFileName(this, QString(), QDir::currentPath(),
                                        QStringLiteral("Arquivo de Backup (*.bkp *.BKP)"));
}

// The controls are disabled only after a file is chosen, so cancelling leaves them enabled.
void PaginaBackup::enviaFtp() {
    const QString arquivo = escolheBackup();
    if (arquivo.isEmpty()) return;
    habilita(false);
    enviaBackupFtp(destinoFtp(dm_.config.Backup), utf8(arquivo), *journal_, prompt_);
    habilita(true);
}

// The address is asked first; a cancelled prompt or an empty answer stops before the file dialog
// opens.
void PaginaBackup::enviaEmail() {
    const auto endereco = prompt_.pedeTexto("Envio do backup por email.", "Email", "");
    if (!endereco || endereco->empty()) return;
    const QString arquivo = escolheBackup();
    if (arquivo.isEmpty()) return;
    habilita(false);
    enviaBackupEmail(dm_.config.Saidas, utf8(arquivo), *endereco, *journal_, prompt_, progresso_);
    habilita(true);
}

}  // namespace fiscora
