#pragma once
// The management page: the stored notes of one direction over an issue
// period as a column chart of the total per day ("Volume total"), a column
// chart of the taxes per day and a table of the taxes per note with footer
// sums ("Impostos"). "Gráfico" and "Tabela" switch the display; charts go
// twelve days a page and can be saved as PNG.

#include <QWidget>
#include <vector>

#include "consulta/gerencial.h"
#include "core/progresso.h"
#include "db/conexao.h"
#include "output/tabela_exportada.h"

class QAction;
class QComboBox;
class QDateEdit;
class QLabel;
class QTabWidget;
class QTableWidget;
class QToolButton;

QT_BEGIN_NAMESPACE
class QChart;
class QChartView;
QT_END_NAMESPACE

namespace fiscora {

class PromptJanela;

class PaginaGerencial final : public QWidget {
    Q_OBJECT
public:
    PaginaGerencial(Conexao& conexao, PromptJanela& prompt, Progress& progresso,
                    QWidget* pai = nullptr);

    // The ribbon's part.
    QComboBox& tpDocumento() { return *documento_; }
    QDateEdit& edtDtInicialRela() { return *inicio_; }
    QDateEdit& edtDtFinalRela() { return *fim_; }
    QAction& btnPesquisar() { return *pesquisar_; }
    QAction& btnRedefinir() { return *redefinir_; }
    QAction& btnGrafico() { return *grafico_; }
    QAction& btnTabela() { return *tabela_; }
    QAction& btnSalvarPng() { return *salvarPng_; }

    // "Pesquisar": the active level, built again.
    void pesquisa();
    void redefine();
    bool modoTabela() const;

    QTabWidget& niveis() { return *niveis_; }
    QChart& graficoVolume();
    QChart& graficoImpostos();
    QTableWidget& tabelaImpostos() { return *tabelaImpostos_; }
    // The tax table of the last search as "Exportar dados da tabela" writes
    // it: the captions shown, the "#" columns as money, dates as dates.
    TabelaExportada tabelaExportada() const;
    // The chart on show, for the tests' look and for "Salvar PNG".
    QChartView& visaoAtual();
    int paginaAtual() const { return pagina_; }
    int paginas() const;
    void mudaPagina(int pagina);

private:
    struct Dia {
        QString rotulo;  // dd/mm/yyyy
        std::vector<double> valores;
    };
    void aplicaExibicao();
    void montaNivel();
    void montaGraficos();
    void montaTabela();
    void desenhaPagina();
    void salvaPng();

    Conexao& conexao_;
    PromptJanela& prompt_;
    Progress& progresso_;
    QComboBox* documento_;
    QDateEdit* inicio_;
    QDateEdit* fim_;
    QAction* pesquisar_;
    QAction* redefinir_;
    QAction* grafico_;
    QAction* tabela_;
    QAction* salvarPng_;
    QTabWidget* niveis_;
    QChartView* volume_;
    QChartView* impostos_;
    QTableWidget* tabelaImpostos_;
    QWidget* impostosPagina_;
    QToolButton* anterior_;
    QToolButton* proxima_;
    QLabel* rotuloPagina_;
    // The days of the last search, for the twelve-a-page paging.
    std::vector<Dia> volumeDias_;
    std::vector<Dia> impostosDias_;
    std::vector<QString> nomesImpostos_;
    Resultado linhasTabela_;  // the tax table's rows as they came
    int pagina_ = 0;
};

}  // namespace fiscora
