/*
 * Builds the "Registros" page: a grid over the connection, two date fields and three actions wired
 * to searching, resetting and deleting. Every action reads both date fields through dataHoraDe and
 * hands that period either to the grid's search or to the log deletion. Failures reach the user
 * through the prompt's error box, whether they are thrown by a search or reported by the grid
 * itself through its failure hook.
 */
#include "pagina_registros.h"

#include <QAction>
#include <QDateEdit>
#include <QVBoxLayout>

#include "consulta/definicoes_grade.h"
#include "consulta/filtros_pesquisa.h"
#include "core/progresso.h"
#include "db/registro_eventos.h"
#include "ui/comum/prompt_janela.h"
#include "ui/grade/grade.h"

namespace fiscora {

// The field starts on the current date, so a first search with untouched fields covers a period
// that begins and ends today.
QDateEdit* novoCampoData(const QString& nome) {
    auto* campo = new QDateEdit(QDate::currentDate());
    campo->setObjectName(nome);
    campo->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    campo->setCalendarPopup(true);
    return campo;
}

// The time is always zeroed, so both ends of a period fall at midnight. For example, day 5 of
// month 3 gives {year, 3, 5, 0, 0, 0}.
DataHora dataHoraDe(const QDate& data) {
    return DataHora{data.year(), data.month(), data.day(), 0, 0, 0};
}

PaginaRegistros::PaginaRegistros(Conexao& conexao, PromptJanela& prompt, Progress& progresso,
                                 QWidget* pai)
    : QWidget(pai),
      conexao_(conexao),
      prompt_(prompt),
      progresso_(progresso),
      grade_(new Grade(conexao, gradeRegistros())),
      dtInicial_(novoCampoData(QStringLiteral("edtDtInicialL"))),
      dtFinal_(novoCampoData(QStringLiteral("edtDtFinalL"))),
      pesquisar_(new QAction(QStringLiteral("Pesquisar"), this)),
      redefinir_(new QAction(QStringLiteral("Redefinir"), this)),
      eliminar_(new QAction(QStringLiteral("Eliminar registros de eventos"), this)) {
    grade_->setObjectName(QStringLiteral("cxgrdSNFeTL"));
    pesquisar_->setObjectName(QStringLiteral("btnPesqL"));
    redefinir_->setObjectName(QStringLiteral("btnRedefineL"));
    eliminar_->setObjectName(QStringLiteral("btnEliminaL"));
    connect(pesquisar_, &QAction::triggered, this, &PaginaRegistros::pesquisa);
    connect(redefinir_, &QAction::triggered, this, &PaginaRegistros::redefine);
    connect(eliminar_, &QAction::triggered, this, &PaginaRegistros::elimina);
    // The grid's own failures go to the same error box as the page's.
    grade_->defineAoFalhar([this](const std::string& erro) { prompt_.erro(erro); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grade_);
}

void PaginaRegistros::pesquisa() {
    try {
        // An exception thrown while building the conditions or running the search is shown to the
        // user and does not leave the slot.
        grade_->pesquisa(
            condicoesRegistros(dataHoraDe(dtInicial_->date()), dataHoraDe(dtFinal_->date())));
    } catch (const std::exception& e) {
        prompt_.erro(e.what());
    }
}

void PaginaRegistros::redefine() {
    // Both ends are moved to today before the search, so the grid shows only the current day's
    // period.
    dtInicial_->setDate(QDate::currentDate());
    dtFinal_->setDate(QDate::currentDate());
    pesquisa();
}

void PaginaRegistros::elimina() {
    // Declining the question leaves both the log and the grid untouched.
    if (!prompt_.pergunta("Deseja realmente eliminar todos log's ?")) return;
    progresso_.exibe(0, "Excluíndo registros...");
    // Only the rows of the chosen period go; a failure is rolled back and
    // the grid simply shows what is still there.
    excluiLog(conexao_, dataHoraDe(dtInicial_->date()), dataHoraDe(dtFinal_->date()));
    progresso_.oculta();
    // The search runs again so the grid shows the rows that remain after the deletion.
    pesquisa();
}

}  // namespace fiscora
