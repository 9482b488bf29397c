/*
 * Builds the management page, which queries the notes of one direction and period through
 * consultaGerencial and shows them as paged column charts or as a tax table. The
 * "Gráfico"/"Tabela" actions form an exclusive group; modoTabela reads it, aplicaExibicao decides
 * what is visible from it and montaNivel decides what is queried and built. In chart mode
 * montaGraficos turns query rows into Dia entries in volumeDias_ and impostosDias_, and
 * desenhaPagina draws the current twelve-day slice of both lists, replacing the previous QChart
 * objects. In table mode montaTabela fills the table and keeps the raw result in linhasTabela_ for
 * tabelaExportada.
 */
#include "pagina_gerencial.h"

#include <QAction>
#include <QActionGroup>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedLayout>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <charconv>
#include <exception>

#include "consulta/formatos.h"
#include "ui/comum/prompt_janela.h"
#include "ui/comum/texto_qt.h"
#include "ui/paginas/pagina_registros.h"

namespace fiscora {
namespace {

// Days per chart page; paginas, mudaPagina and desenhaPagina all slice by this.
constexpr int kDiasPorPagina = 12;

// Reads a query value as a double. Integers are converted, decimals are parsed from their text
// with from_chars ("1234.56" gives 1234.56), and any other alternative gives 0. Text that does not
// parse leaves r at 0, since from_chars writes nothing on failure.
double numero(const Valor& v) {
    if (const auto* i = std::get_if<std::int64_t>(&v)) return static_cast<double>(*i);
    if (const auto* d = std::get_if<Decimal>(&v)) {
        double r = 0;
        std::from_chars(d->texto.data(), d->texto.data() + d->texto.size(), r);
        return r;
    }
    return 0;
}

// Truncates toward zero, so a decimal 15.9 gives 15.
int inteiro(const Valor& v) {
    return static_cast<int>(numero(v));
}

// Builds dd/mm/yyyy from the row's DIA, MES and ANO columns, zero-padded: day 5, month 3, year
// 2024 gives "05/03/2024". The three columns are looked up by name in the result.
QString rotuloDia(const Resultado& r, const std::vector<Valor>& linha) {
    return QStringLiteral("%1/%2/%3")
        .arg(inteiro(linha[r.coluna("DIA")]), 2, 10, QLatin1Char('0'))
        .arg(inteiro(linha[r.coluna("MES")]), 2, 10, QLatin1Char('0'))
        .arg(inteiro(linha[r.coluna("ANO")]), 4, 10, QLatin1Char('0'));
}

// The date parts are not taxes, so montaGraficos leaves them out of the tax series.
bool colunaDeData(const std::string& c) {
    return c == "DIA" || c == "MES" || c == "ANO";
}

// Formats through the money formatter; when that gives no value, the plain to_string text is shown
// instead, so 12.5 would read "12.500000".
QString emReais(double valor) {
    return qtexto(formataMoeda(std::to_string(valor)).value_or(std::to_string(valor)));
}

}  // namespace

// The ribbon controls are parented to the page, while niveis_, the chart views and the footer
// buttons get their parent from the layouts and the tab widget.
PaginaGerencial::PaginaGerencial(Conexao& conexao, PromptJanela& prompt, Progress& progresso,
                                 QWidget* pai)
    : QWidget(pai),
      conexao_(conexao),
      prompt_(prompt),
      progresso_(progresso),
      // Owned by the page until the ribbon takes them.
      documento_(new QComboBox(this)),
      inicio_(new QDateEdit(QDate::currentDate(), this)),
      fim_(new QDateEdit(QDate::currentDate(), this)),
      pesquisar_(new QAction(QStringLiteral("Pesquisar"), this)),
      redefinir_(new QAction(QStringLiteral("Redefinir"), this)),
      grafico_(new QAction(QStringLiteral("Gráfico"), this)),
      tabela_(new QAction(QStringLiteral("Tabela"), this)),
      salvarPng_(new QAction(QStringLiteral("Salvar PNG"), this)),
      niveis_(new QTabWidget),
      volume_(new QChartView),
      impostos_(new QChartView),
      tabelaImpostos_(new QTableWidget),
      impostosPagina_(new QWidget),
      anterior_(new QToolButton),
      proxima_(new QToolButton),
      rotuloPagina_(new QLabel) {
    documento_->setObjectName(QStringLiteral("tpDocumento"));
    documento_->addItems({QStringLiteral("NF-e Entrada"), QStringLiteral("NF-e Saída")});
    inicio_->setObjectName(QStringLiteral("edtDtInicialRela"));
    fim_->setObjectName(QStringLiteral("edtDtFinalRela"));
    for (QDateEdit* d : {inicio_, fim_}) d->setCalendarPopup(true);
    pesquisar_->setObjectName(QStringLiteral("btnPesqG"));
    redefinir_->setObjectName(QStringLiteral("btnRedefineG"));
    grafico_->setObjectName(QStringLiteral("btnGrafico"));
    tabela_->setObjectName(QStringLiteral("btnTabela"));
    salvarPng_->setObjectName(QStringLiteral("btnSalvarPNG"));
    // Both actions are checkable and belong to a QActionGroup, which is exclusive by default, so
    // one of them is checked at a time; Gráfico starts checked.
    grafico_->setCheckable(true);
    tabela_->setCheckable(true);
    auto* exibicao = new QActionGroup(this);
    exibicao->addAction(grafico_);
    exibicao->addAction(tabela_);
    grafico_->setChecked(true);
    connect(pesquisar_, &QAction::triggered, this, &PaginaGerencial::pesquisa);
    connect(redefinir_, &QAction::triggered, this, &PaginaGerencial::redefine);
    // setCurrentIndex emits currentChanged only when the tab actually changes, so the explicit
    // montaNivel makes sure the level is rebuilt in either case.
    connect(grafico_, &QAction::triggered, this, [this] {
        aplicaExibicao();
        niveis_->setCurrentIndex(0);
        montaNivel();
    });
    connect(tabela_, &QAction::triggered, this, [this] {
        aplicaExibicao();
        niveis_->setCurrentIndex(1);
        montaNivel();
    });
    connect(salvarPng_, &QAction::triggered, this, &PaginaGerencial::salvaPng);
    // A new choice changes what the next search asks for, not what shows.
    connect(documento_, &QComboBox::currentIndexChanged, this, [this] { aplicaExibicao(); });

    niveis_->setObjectName(QStringLiteral("grdGraf"));
    volume_->setObjectName(QStringLiteral("graficoVolume"));
    impostos_->setObjectName(QStringLiteral("graficoImpostos"));
    tabelaImpostos_->setObjectName(QStringLiteral("tabelaImpostos"));
    tabelaImpostos_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (QChartView* v : {volume_, impostos_}) v->setRenderHint(QPainter::Antialiasing);
    // The Impostos tab holds a stack with the tax chart at index 0 and the table at index 1;
    // aplicaExibicao picks between them.
    auto* pilha = new QStackedLayout(impostosPagina_);
    pilha->addWidget(impostos_);
    pilha->addWidget(tabelaImpostos_);
    niveis_->addTab(volume_, QStringLiteral("Volume total"));
    niveis_->addTab(impostosPagina_, QStringLiteral("Impostos"));
    // Any tab change rebuilds the shown level, which runs its queries again.
    connect(niveis_, &QTabWidget::currentChanged, this, [this] { montaNivel(); });

    anterior_->setText(QStringLiteral("<"));
    proxima_->setText(QStringLiteral(">"));
    anterior_->setObjectName(QStringLiteral("btnPaginaAnterior"));
    proxima_->setObjectName(QStringLiteral("btnPaginaSeguinte"));
    // The page buttons may ask for an out-of-range page; mudaPagina ignores such requests.
    connect(anterior_, &QToolButton::clicked, this, [this] { mudaPagina(pagina_ - 1); });
    connect(proxima_, &QToolButton::clicked, this, [this] { mudaPagina(pagina_ + 1); });
    auto* salvar = new QToolButton;
    salvar->setDefaultAction(salvarPng_);
    auto* rodape = new QHBoxLayout;
    rodape->addWidget(anterior_);
    rodape->addWidget(rotuloPagina_);
    rodape->addWidget(proxima_);
    rodape->addStretch();
    rodape->addWidget(salvar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(niveis_, 1);
    layout->addLayout(rodape);
    // Applies the starting chart mode, so the paging footer and Salvar PNG start visible and
    // enabled.
    aplicaExibicao();
}

bool PaginaGerencial::modoTabela() const {
    return tabela_->isChecked();
}

QChart& PaginaGerencial::graficoVolume() {
    return *volume_->chart();
}

QChart& PaginaGerencial::graficoImpostos() {
    return *impostos_->chart();
}

// Index 0 is the volume tab; any other index gives the tax chart view, even while the table is on
// show.
QChartView& PaginaGerencial::visaoAtual() {
    return niveis_->currentIndex() == 0 ? *volume_ : *impostos_;
}

// Changes visibility only, never data. In table mode the volume tab is hidden, the Impostos stack
// shows the table, the paging footer is hidden and PNG export is disabled; chart mode reverses all
// of this.
void PaginaGerencial::aplicaExibicao() {
    const bool tabela = modoTabela();
    niveis_->setTabVisible(0, !tabela);
    // The cast relies on the constructor having given impostosPagina_ a QStackedLayout.
    static_cast<QStackedLayout*>(impostosPagina_->layout())->setCurrentIndex(tabela ? 1 : 0);
    for (QWidget* w : std::initializer_list<QWidget*>{anterior_, proxima_, rotuloPagina_})
        w->setVisible(!tabela);
    salvarPng_->setEnabled(!tabela);
}

// Resets the direction to the first item (entries) and both dates to today, then searches; the
// display mode is kept.
void PaginaGerencial::redefine() {
    documento_->setCurrentIndex(0);
    inicio_->setDate(QDate::currentDate());
    fim_->setDate(QDate::currentDate());
    aplicaExibicao();
    pesquisa();
}

// An invalid date in either field is replaced by today before the build, so the queries get valid
// dates.
void PaginaGerencial::pesquisa() {
    for (QDateEdit* d : {inicio_, fim_}) {
        if (!d->date().isValid()) d->setDate(QDate::currentDate());
    }
    montaNivel();
}

void PaginaGerencial::montaNivel() {
    // In table mode a build runs only while the Impostos tab is current; in chart mode either tab
    // rebuilds both charts.
    if (modoTabela() && niveis_->currentIndex() != 1) return;
    // The progress display is hidden both after a normal build and before the error message of a
    // failed one.
    progresso_.exibe(1, "Analisando dados processados...");
    try {
        if (modoTabela()) {
            montaTabela();
        } else {
            montaGraficos();
        }
    } catch (const std::exception& e) {
        progresso_.oculta();
        prompt_.erro(e.what());
        return;
    }
    progresso_.oculta();
}

// Runs two queries over the same direction and period. Volume gives the TOTAL per day, and
// Impostos gives one column per tax besides the date parts. Each row becomes a Dia labelled with
// its date, and each tax row's values follow the order of nomesImpostos_, which desenhaPagina uses
// to match values to bar sets. The page returns to 0 because the day count may have changed.
void PaginaGerencial::montaGraficos() {
    const bool entradas = documento_->currentIndex() == 0;
    const DataHora inicio = dataHoraDe(inicio_->date());
    const DataHora fim = dataHoraDe(fim_->date());
    const Resultado volume =
        consultaGerencial(conexao_, ConsultaGerencial::Volume, entradas, inicio, fim);
    volumeDias_.clear();
    for (const auto& l : volume.linhas) {
        volumeDias_.push_back({rotuloDia(volume, l), {numero(l[volume.coluna("TOTAL")])}});
    }
    const Resultado impostos =
        consultaGerencial(conexao_, ConsultaGerencial::Impostos, entradas, inicio, fim);
    nomesImpostos_.clear();
    // Indexes of the non-date columns: columns DIA, MES, ANO, ICMS, IPI give indexes 3 and 4 and
    // the names ICMS and IPI.
    std::vector<std::size_t> colunas;
    for (std::size_t c = 0; c < impostos.colunas.size(); ++c) {
        if (colunaDeData(impostos.colunas[c])) continue;
        colunas.push_back(c);
        nomesImpostos_.push_back(qtexto(impostos.colunas[c]));
    }
    impostosDias_.clear();
    for (const auto& l : impostos.linhas) {
        Dia d{rotuloDia(impostos, l), {}};
        for (const std::size_t c : colunas) d.valores.push_back(numero(l[c]));
        impostosDias_.push_back(std::move(d));
    }
    pagina_ = 0;
    desenhaPagina();
}

// The larger day list divided by twelve, rounded up, with at least one page: 0 days give 1 page,
// 12 give 1, 13 give 2 and 25 give 3.
int PaginaGerencial::paginas() const {
    const std::size_t dias = std::max(volumeDias_.size(), impostosDias_.size());
    return std::max(1, static_cast<int>((dias + kDiasPorPagina - 1) / kDiasPorPagina));
}

// Out-of-range pages are ignored, which also covers "<" on the first page and ">" on the last.
void PaginaGerencial::mudaPagina(int pagina) {
    if (pagina < 0 || pagina >= paginas()) return;
    pagina_ = pagina;
    desenhaPagina();
}

// Builds fresh charts for the current page of both day lists. The lambda makes one bar set per
// name and, for each existing day from pagina_*12 to pagina_*12+11, appends one value per set;
// page index 1 covers days 12 to 23.
void PaginaGerencial::desenhaPagina() {
    const auto grafico = [this](const std::vector<Dia>& dias, const std::vector<QString>& nomes,
                                const QString& titulo, bool legenda) {
        auto* chart = new QChart;
        chart->setTitle(titulo);
        auto* series = new QBarSeries;
        std::vector<QBarSet*> conjuntos;
        for (const QString& nome : nomes) {
            conjuntos.push_back(new QBarSet(nome));
            conjuntos.back()->setLabelColor(Qt::black);
            series->append(conjuntos.back());
        }
        QStringList categorias;
        const std::size_t primeiro = static_cast<std::size_t>(pagina_) * kDiasPorPagina;
        double maior = 0;
        // Bounding by dias.size() keeps the last page short: with 30 days, page index 2 draws days
        // 24 to 29. When the other list is longer, a page beyond this list's end yields a chart
        // with no categories.
        for (std::size_t i = primeiro; i < dias.size() && i < primeiro + kDiasPorPagina; ++i) {
            categorias << dias[i].rotulo.left(5);  // dd/mm; the axis title gives the years
            for (std::size_t s = 0; s < conjuntos.size(); ++s) {
                conjuntos[s]->append(dias[i].valores[s]);
                maior = std::max(maior, dias[i].valores[s]);
            }
        }
        chart->addSeries(series);
        auto* eixoX = new QBarCategoryAxis;
        eixoX->append(categorias);
        chart->addAxis(eixoX, Qt::AlignBottom);
        series->attachAxis(eixoX);
        auto* eixoY = new QValueAxis;
        // The axis top sits 15% above the largest value, so the captions outside the bars stay in
        // view: a largest bar of 200 gives an axis up to 230. With no positive value the range is
        // 0 to 1.
        eixoY->setRange(0, maior > 0 ? maior * 1.15 : 1);
        eixoY->setLabelFormat(QStringLiteral("%.2f"));
        chart->addAxis(eixoY, Qt::AlignLeft);
        series->attachAxis(eixoY);
        // Value captions in reais, above the columns.
        series->setLabelsFormat(QStringLiteral("R$ @value"));
        // Twelve significant digits let amounts such as 1234567.89 show in full.
        series->setLabelsPrecision(12);
        series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
        series->setLabelsVisible(true);
        // The axis title gives the first and last full dates of the slice; the min keeps the last
        // index inside the list on a short final page.
        if (!categorias.isEmpty()) {
            eixoX->setTitleText(
                QStringLiteral("Dia (%1 a %2)")
                    .arg(dias[primeiro].rotulo,
                         dias[std::min(dias.size(), primeiro + kDiasPorPagina) - 1].rotulo));
        }
        chart->legend()->setVisible(legenda);
        chart->legend()->setAlignment(Qt::AlignBottom);
        return chart;
    };
    // The old charts are taken before setChart and deleted afterwards, since setChart does not
    // delete the chart it replaces.
    QChart* antigoVolume = volume_->chart();
    QChart* antigoImpostos = impostos_->chart();
    volume_->setChart(grafico(volumeDias_, {QStringLiteral("Valor total")},
                              QStringLiteral("Volume total"), false));
    impostos_->setChart(grafico(impostosDias_, nomesImpostos_,
                                QStringLiteral("Impostos - ") + documento_->currentText(), true));
    delete antigoVolume;
    delete antigoImpostos;
    // The label counts pages from 1, and each button is enabled only when a neighbouring page
    // exists.
    rotuloPagina_->setText(QStringLiteral("Página %1 de %2").arg(pagina_ + 1).arg(paginas()));
    anterior_->setEnabled(pagina_ > 0);
    proxima_->setEnabled(pagina_ + 1 < paginas());
}

// Runs the TabelaImpostos query and keeps the result in linhasTabela_ for export. Cells are filled
// one by one: dates through the grid date format, columns that somaGerencial marks by name as
// money (added to their sums), and the rest as plain text.
void PaginaGerencial::montaTabela() {
    const bool entradas = documento_->currentIndex() == 0;
    linhasTabela_ = consultaGerencial(conexao_, ConsultaGerencial::TabelaImpostos, entradas,
                                      dataHoraDe(inicio_->date()), dataHoraDe(fim_->date()));
    const Resultado& r = linhasTabela_;
    QTableWidget& t = *tabelaImpostos_;
    // clear() drops items and headers; the counts and captions are then set again from the new
    // result.
    t.clear();
    t.setColumnCount(static_cast<int>(r.colunas.size()));
    // The rows, then a footer: the row count under the first column and the
    // sum of every column whose name asks for one.
    t.setRowCount(static_cast<int>(r.linhas.size()) + 1);
    QStringList legendas;
    for (const auto& c : r.colunas) legendas << qtexto(legendaGerencial(c));
    t.setHorizontalHeaderLabels(legendas);
    std::vector<double> somas(r.colunas.size(), 0);
    for (std::size_t l = 0; l < r.linhas.size(); ++l) {
        for (std::size_t c = 0; c < r.colunas.size(); ++c) {
            const Valor& v = r.linhas[l][c];
            QString texto;
            if (const auto* d = std::get_if<DataHora>(&v)) {
                texto = qtexto(formataDataGrade(*d));
            } else if (somaGerencial(r.colunas[c])) {
                somas[c] += numero(v);
                texto = emReais(numero(v));
            } else {
                texto = qtexto(textoSimples(v));
            }
            t.setItem(static_cast<int>(l), static_cast<int>(c), new QTableWidgetItem(texto));
        }
    }
    // The footer is the row after the last data row. Column 0 shows the row count, unless it is
    // itself a summed column, in which case its sum overwrites the count.
    const int rodape = static_cast<int>(r.linhas.size());
    QFont negrito = t.font();
    negrito.setBold(true);
    for (std::size_t c = 0; c < r.colunas.size(); ++c) {
        QString texto;
        if (c == 0) texto = QString::number(r.linhas.size());
        if (somaGerencial(r.colunas[c])) texto = emReais(somas[c]);
        auto* item = new QTableWidgetItem(texto);
        item->setFont(negrito);
        t.setItem(rodape, static_cast<int>(c), item);
    }
    t.resizeColumnsToContents();
}

// Exports the raw rows of the last table search rather than the widget's text, with the same
// captions and money type the table shows.
TabelaExportada PaginaGerencial::tabelaExportada() const {
    TabelaExportada t = tabelaDoResultado("Impostos", linhasTabela_);
    for (std::size_t c = 0; c < t.campos.size(); ++c) {
        t.campos[c].titulo = legendaGerencial(linhasTabela_.colunas[c]);
        if (somaGerencial(linhasTabela_.colunas[c])) t.campos[c].tipo = TipoCampo::Moeda;
    }
    return t;
}

// Saves the chart view of the current tab as painted. A cancelled dialog or an empty selection
// does nothing, and a failed write is reported with the file name. The default suffix adds .png to
// a name typed without one.
void PaginaGerencial::salvaPng() {
    QFileDialog dialogo(this, QStringLiteral("Salvar gráfico"));
    dialogo.setAcceptMode(QFileDialog::AcceptSave);
    dialogo.setNameFilter(QStringLiteral("Imagem PNG (*.png)"));
    dialogo.setDefaultSuffix(QStringLiteral("png"));
    if (prompt_.executa(dialogo) != QDialog::Accepted || dialogo.selectedFiles().isEmpty()) return;
    const QString arquivo = dialogo.selectedFiles().front();
    if (!visaoAtual().grab().save(arquivo, "PNG")) {
        prompt_.erro("Não foi possível gravar " + utf8(arquivo));
    }
}

}  // namespace fiscora
