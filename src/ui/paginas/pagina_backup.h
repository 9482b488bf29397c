#pragma once
// The "Backup" page: the journal the backup tool writes into as it runs,
// the information panel, and the ribbon's file field and commands (run the
// backup, send a backup file by FTP or mail). The work itself is the
// Qt-free backup operation; this page only asks, shows and remembers.

#include <QWidget>
#include <memory>

#include "core/journal.h"

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QTextEdit;

namespace fiscora {

class Progress;
class PromptJanela;
class ModuloDados;

class PaginaBackup final : public QWidget {
    Q_OBJECT
public:
    PaginaBackup(ModuloDados& dm, PromptJanela& prompt, Progress& progresso,
                 QWidget* pai = nullptr);
    ~PaginaBackup() override;

    QLineEdit& edtArqBackup() { return *arquivo_; }
    QAction& btnSelDirBkp() { return *seleciona_; }
    QAction& btnExecBkp() { return *executa_; }
    QAction& btnBkpEnvEmail() { return *email_; }
    QAction& btnBkpEnvFtp() { return *ftp_; }

    // The information panel and the file field as the window fills them at
    // creation (yesterday's file when a backup folder is set).
    void preenche();
    // Runs the backup into the file field's file; true when it succeeded.
    bool executaBackup();
    // The reminder's run: the controls stay disabled while it works.
    bool executaBackupDoLembrete(const QString& arquivo);

    void selecionaArquivo();
    void enviaFtp();
    void enviaEmail();

private:
    void habilita(bool sim);
    QString escolheBackup();

    ModuloDados& dm_;
    PromptJanela& prompt_;
    Progress& progresso_;
    QLineEdit* arquivo_;
    QAction* seleciona_;
    QAction* executa_;
    QAction* email_;
    QAction* ftp_;
    QCheckBox* verifica_;
    QTextEdit* mBackup_;
    QLabel* ultimo_;
    QLabel* diretorio_;
    QLabel* automatico_;
    QLabel* banco_;
    QLabel* usuario_;
    QLabel* tipo_;
    std::unique_ptr<Journal> journal_;
};

}  // namespace fiscora
