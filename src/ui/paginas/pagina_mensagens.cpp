/*
 * Builds the messages page: a grid of mail messages in a vertical splitter above read-only detail
 * fields and the message body viewer. pesquisa loads the grid for the two date fields and focuses
 * the first row. Each model reset and each focus change runs mostraFocada, which reads the focused
 * row and fills every detail field from its grid columns. elimina asks first, deletes the period's
 * messages, then searches again whether or not the deletion failed. detalhes_ is filled in the
 * order of camposDetalhe(), and mostraFocada relies on that to pair them by index.
 */
#include "pagina_mensagens.h"

#include <QAction>
#include <QDateEdit>
#include <QFormLayout>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QSplitter>
#include <QVBoxLayout>

#include "consulta/definicoes_grade.h"
#include "consulta/filtros_pesquisa.h"
#include "core/progresso.h"
#include "db/mensagens_email.h"
#include "ui/comum/prompt_janela.h"
#include "ui/comum/texto_qt.h"
#include "ui/grade/grade.h"
#include "ui/paginas/navegador_mensagem.h"
#include "ui/paginas/pagina_registros.h"

namespace fiscora {
namespace {

// The question elimina asks first; a "no" answer returns before anything is deleted or searched.
constexpr const char* kPerguntaEliminar =
    "ATENÇÃO: \n"
    "A referência entre as notas e a mensagem será eliminada porém as notas NÃO SERÃO "
    "excluídas.\n"
    "Deseja realmente eliminar a mensagem ? ";

// The detail fields: caption and the grid columns each one shows, as the grid shows them.
struct CampoDetalhe {
    const char* rotulo;
    // Several columns are joined with one space and empty ones are skipped, so a send date with an
    // empty time shows only the date.
    std::vector<const char*> campos;
};

const std::vector<CampoDetalhe>& camposDetalhe() {
    // Built once, on the first call; the constructor and mostraFocada both walk it, and its order
    // matches detalhes_ index for index.
    static const std::vector<CampoDetalhe> campos = {
        {"Remetente", {"DS_FROM"}},
        {"Destinatário", {"DS_TO"}},
        {"Assunto", {"DS_ASSUNTO"}},
        {"Enviada em", {"DT_ENVIO", "HR_ENVIO"}},
        {"Recebida em", {"DT_MSG", "HR_MSG"}},
        {"Status", {"TP_STATUS"}},
    };
    return campos;
}

}  // namespace

PaginaMensagens::PaginaMensagens(Conexao& conexao, PromptJanela& prompt, Progress& progresso,
                                 QWidget* pai)
    : QWidget(pai),
      conexao_(conexao),
      prompt_(prompt),
      progresso_(progresso),
      grade_(new Grade(conexao, gradeMensagens())),
      dtInicial_(novoCampoData(QStringLiteral("edtDtInicialM"))),
      dtFinal_(novoCampoData(QStringLiteral("edtDtFinalM"))),
      pesquisar_(new QAction(QStringLiteral("Pesquisar"), this)),
      redefinir_(new QAction(QStringLiteral("Redefinir"), this)),
      eliminar_(new QAction(QStringLiteral("Eliminar mensagens"), this)),
      navegador_(new NavegadorMensagem) {
    grade_->setObjectName(QStringLiteral("cxgrdSNFeTM"));
    navegador_->setObjectName(QStringLiteral("wbMensagem"));
    pesquisar_->setObjectName(QStringLiteral("btnPesqM"));
    redefinir_->setObjectName(QStringLiteral("btnLimparFiltroM"));
    eliminar_->setObjectName(QStringLiteral("btnEliminaM"));
    eliminar_->setToolTip(QStringLiteral("Exclui as mensagens recebidas por email"));
    eliminar_->setStatusTip(eliminar_->toolTip());
    connect(pesquisar_, &QAction::triggered, this, &PaginaMensagens::pesquisa);
    connect(redefinir_, &QAction::triggered, this, &PaginaMensagens::redefine);
    connect(eliminar_, &QAction::triggered, this, &PaginaMensagens::elimina);
    // Grid failures reach the user through the prompt's error box.
    grade_->defineAoFalhar([this](const std::string& erro) { prompt_.erro(erro); });
    connect(grade_->visao().selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &PaginaMensagens::mostraFocada);
    // A new search leaves no row focused, and says nothing of it.
    connect(&grade_->modelo(), &QAbstractItemModel::modelReset, this,
            &PaginaMensagens::mostraFocada);

    auto* detalhe = new QWidget;
    auto* formulario = new QFormLayout;
    formulario->setContentsMargins(0, 0, 0, 0);
    for (const CampoDetalhe& c : camposDetalhe()) {
        auto* campo = new QLineEdit;
        campo->setReadOnly(true);
        // Named after the first column, so the "Enviada em" field becomes "edtDetalhe_DT_ENVIO".
        campo->setObjectName(QStringLiteral("edtDetalhe_") + QLatin1String(c.campos.front()));
        formulario->addRow(QString::fromUtf8(c.rotulo), campo);
        // The caption is kept with its field so detalhe() can find a field by caption while
        // mostraFocada finds it by position.
        detalhes_.emplace_back(QString::fromUtf8(c.rotulo), campo);
    }
    auto* colunaDetalhe = new QVBoxLayout(detalhe);
    colunaDetalhe->setContentsMargins(4, 4, 4, 0);
    colunaDetalhe->addLayout(formulario);
    // Stretch 1: the body viewer takes whatever height the form leaves.
    colunaDetalhe->addWidget(navegador_, 1);

    auto* divisor = new QSplitter(Qt::Vertical);
    divisor->addWidget(grade_);
    divisor->addWidget(detalhe);
    // The grid gets three parts of the height for every two of the detail pane.
    divisor->setStretchFactor(0, 3);
    divisor->setStretchFactor(1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(divisor);
}

// Linear search by caption; an unknown caption gives an empty string.
QString PaginaMensagens::detalhe(const QString& rotulo) const {
    for (const auto& [r, campo] : detalhes_) {
        if (r == rotulo) return campo->text();
    }
    return {};
}

void PaginaMensagens::pesquisa() {
    // The progress note is hidden on both paths, and before the error is shown.
    progresso_.exibe(0, "Carregando registros...");
    try {
        grade_->pesquisa(
            condicoesMensagens(dataHoraDe(dtInicial_->date()), dataHoraDe(dtFinal_->date())));
    } catch (const std::exception& e) {
        progresso_.oculta();
        prompt_.erro(e.what());
        return;
    }
    progresso_.oculta();
    // Focusing the first row fires currentRowChanged and fills the detail pane; with no rows the
    // pane stays blank, as the model reset already cleared it.
    if (grade_->modelo().rowCount() > 0)
        grade_->visao().setCurrentIndex(grade_->modelo().index(0, 0));
}

void PaginaMensagens::redefine() {
    dtInicial_->setDate(QDate::currentDate());
    dtFinal_->setDate(QDate::currentDate());
    pesquisa();
}

void PaginaMensagens::elimina() {
    if (!prompt_.pergunta(kPerguntaEliminar)) return;
    progresso_.exibe(0, "Excluíndo registros...");
    try {
        excluiMensagens(conexao_, dataHoraDe(dtInicial_->date()), dataHoraDe(dtFinal_->date()));
    } catch (const std::exception& e) {
        // Rolled back: the notes keep their references.
        prompt_.erro(e.what());
    }
    // The page searches again after success and failure alike, so the grid shows the messages that
    // remain.
    progresso_.oculta();
    pesquisa();
}

void PaginaMensagens::limpaDetalhe() {
    for (const auto& [rotulo, campo] : detalhes_) campo->clear();
    navegador_->limpa();
}

void PaginaMensagens::mostraFocada() {
    // Cleared first, so an invalid index leaves the pane blank instead of showing the previous
    // row.
    limpaDetalhe();
    const QModelIndex focada = grade_->visao().currentIndex();
    if (!focada.isValid()) return;
    const int linha = focada.row();
    ModeloConsulta& modelo = grade_->modelo();
    // Asks the model to load just this one row before its texts and values are read.
    modelo.leLinhas(linha, linha);
    try {
        const auto& campos = camposDetalhe();
        for (std::size_t i = 0; i < campos.size(); ++i) {
            QStringList partes;
            for (const char* campo : campos[i].campos) {
                const QString texto = modelo.texto(linha, modelo.definicao().indice(campo));
                if (!texto.isEmpty()) partes << texto;
            }
            detalhes_[i].second->setText(partes.join(QLatin1Char(' ')));
            detalhes_[i].second->setCursorPosition(0);
        }
        // The body column is converted to bytes, then to text, for the viewer.
        navegador_->mostra(qtexto(bytesDe(modelo.valor(linha, "DS_MSG"))));
    } catch (const std::exception&) {
        // Any failure while reading the row blanks everything again, so no half-filled pane is
        // left.
        limpaDetalhe();
    }
}

}  // namespace fiscora
