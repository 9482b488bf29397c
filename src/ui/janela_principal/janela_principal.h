#pragma once
// The "TfrmDEdA_m" window, the main window: the ribbon, the page control with one page per store,
// the scrolling system-message line and the status bar. It reaches the
// database, the settings and the messages only through the data module.

#include <QMainWindow>
#include <QTimer>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/modulo_dados.h"
#include "app/trava_manifesto.h"
#include "db/acervo.h"
#include "intake/exclusao_nota.h"
#include "output/exporta_documentos.h"
#include "ui/faixa/lista_pesquisa.h"

class QAction;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QSystemTrayIcon;

namespace fiscora {

enum class FormatoTabela;
class BarraRolante;
class CarregadorListas;
class Faixa;
class GrupoFaixa;
class Grade;
class PaginaManifesto;
class PaginaGerencial;
class PaginaMensagens;
class PaginaProcessamento;
class PaginaRegistros;
class PaginaBackup;
class PromptJanela;
class JanelaProgresso;

// The tip of every command whose work is not part of this version.
extern const char* const kIndisponivel;

class JanelaPrincipal final : public QMainWindow {
    Q_OBJECT
public:
    JanelaPrincipal(ModuloDados& dm, PromptJanela& prompt, QWidget* pai = nullptr);
    ~JanelaPrincipal() override;

    // The window's creation work: the start-up check, then the pages over
    // the database. false when the start failed (the check told the user
    // why, or another manifest task runs): the window must not be shown.
    bool inicia();
    bool podeExibir() const { return podeExibir_; }

    // Counters of the system page and the manifestation reminders.
    void atualizaInformacoes();
    // Goods-receipt status ("R", "P", "D", "C", "L") of the selected entry notes.
    void marcaSituacaoMercadoria(const std::string& situacao);

    // "Consultar" of the notes page (the grid the document choice shows) or
    // of the CT-e page: the selected rows at SEFAZ, then the search again.
    void consultaProtocoloSelecionados(bool cte);
    // "Protocolo", "Cancelamento" and "CC-e" of the focused row.
    void mostraProtocolo(bool cte);
    void mostraCancelamento();
    void mostraCartaCorrecao();
    // The delete key on a document grid: the selected rows (or the focused
    // one) after asking, with their files, items and a log row each.
    void excluiRegistros(Grade& grade, Acervo acervo);

    // The grids' column layouts, each in its ".grd" file in the program folder.
    void restauraLayouts();
    void salvaLayouts();

    // Searches of the pages.
    void pesquisaEntidades();
    void pesquisaNotas();
    void pesquisaCTe();
    // The receipts of the S@T/NFC-e page, with the filter of the NF-e tab.
    void pesquisaSAT();

    Faixa& faixa() { return *faixa_; }
    QStackedWidget& pgCtrlProc() { return *paginas_; }
    BarraRolante& barraMensagens() { return *barra_; }
    JanelaProgresso& progresso() { return *progresso_; }
    Grade* grade(const std::string& nome) const;  // "sfnete", "sfnetne", ...
    Grade* gradeAtual() const;
    PaginaProcessamento* paginaProcessamento() const { return processamento_; }
    PaginaGerencial* paginaGerencial() const { return gerencial_; }
    PaginaRegistros* paginaRegistros() const { return registros_; }
    PaginaMensagens* paginaMensagens() const { return mensagens_; }
    PaginaManifesto* paginaManifesto() const { return manifesto_; }
    QAction* comando(const QString& nome) const;  // by object name
    QTimer& tmrSNFeT() { return tmrSNFeT_; }
    QSystemTrayIcon* trayIcon() const { return trayIcon_; }
    // Under /TAREFA: 0 when the one cycle did every step's work, 1 otherwise
    // (also when the window closed before the cycle ran).
    int codigoTarefa() const { return codigoTarefa_; }

    // Filter fields of the ribbon.
    QLineEdit* edtCNPJ = nullptr;
    QLineEdit* edtNome = nullptr;
    ListaPesquisa* edtCidade = nullptr;
    QComboBox* rdGrpTipoNfe = nullptr;
    ListaPesquisa* edtEmit = nullptr;
    ListaPesquisa* edtDest = nullptr;
    QComboBox* edtCdCampo = nullptr;
    QLineEdit* edtVrCampo = nullptr;
    QDateEdit* edtDtInicialN = nullptr;
    QDateEdit* edtDtFinalN = nullptr;
    ListaPesquisa* edtEmitCT = nullptr;
    ListaPesquisa* edtDestCT = nullptr;
    QDateEdit* edtDtInicialCT = nullptr;
    QDateEdit* edtDtFinalCT = nullptr;
    QLabel* lblUsuario = nullptr;

protected:
    void showEvent(QShowEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;
    void hideEvent(QHideEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void constroiFaixa();
    void constroiFerramentas(const QString& aba);
    void constroiPaginas();
    QAction* novoComando(const QString& nome, const QString& rotulo, bool disponivel = true);
    std::vector<QAction*> indisponiveis(const QStringList& rotulos, const QString& prefixo);
    // "XML individual", "Compactado" and the mail command of an Exportar menu.
    std::vector<QAction*> exportacoes(const QString& prefixo, bool cte);
    void abaMudou(const QString& aba);
    void paginaMudou();
    void primeiraAtivacao();
    void mostraDocumento();
    // configFilterFields: the issuer and recipient lists, loaded by a worker.
    void carregaPickLists();
    void preenchePickLists(const QStringList& nomes);
    // The issuer, recipient and city lists search the store as the user types.
    void configuraListas();
    void ativaTrayIcon();
    void cicloAutomatico();
    // An event-log row for a cycle step that failed as a whole.
    void registraFalhaDoCiclo(const std::string& erro);
    // "Parar processamento": stops or restarts the timer; whether it now runs.
    bool alternaProcessamento();
    // The four events of the entry grid's menu for its selected notes.
    void manifestaEntradas(int codigo);
    void executaParametros();
    void aplicaCorLookAndFeel(const QString& esquema);
    void salvaCorLookAndFeel();
    void setBtnDownTabs();
    void emExecucao(bool executando);
    void pesquisaComProgresso(const std::function<void()>& pesquisa);
    // "Pesquisar" of the NF-e filter: the receipts while the tab "S@T/NFC-e"
    // is active, otherwise the notes after the document choice.
    void pesquisaFiltroNFe();
    void mostraNotasCanceladas();
    // The missing-backup reminder; true when it ran a backup.
    bool lembraBackup(bool fechando);
    void atualizaComandosSefaz();
    Grade* gradeNotas() const;              // the entry or exit grid, after the document choice
    Acervo acervoDe(const Grade* g) const;  // the store a document grid shows
    // Re-runs the page's search and puts the focus back on the same row index.
    void repetePesquisa(Grade& grade, int linhaFocada);
    // The documents an export takes: the grid's selected rows and the kinds
    // chosen in the export chooser. Nothing when no row is focused (said)
    // or no kind was chosen.
    struct EscolhaExportacao {
        Grade* grade;
        Acervo acervo;
        int focada;
        std::vector<std::int64_t> ids;
        TiposExportacao tipos;
    };
    std::optional<EscolhaExportacao> escolheExportacao(bool cte);
    // "XML individual" and "Compactado" of the NF-e and CT-e pages.
    void exportaXml(bool compactado, bool cte);
    // "Enviar por Email" of the NF-e and CT-e pages: the documents exported
    // into the mail folder, sent to the addresses ticked in JanelaDestinatariosEmail.
    void enviaPorEmail(bool cte);
    // "Itens da NF-e" and the S@T page's "Itens": the focused document's
    // header and items. "CFOP": the breakdown of the NF-e filter's notes.
    void abreItens(bool sat);
    void abreCfop();
    // "Analisar XML": the analysis tool on the focused log row's file.
    void analisaXml();
    // "Recuperar XML por consulta": the warning, the recovery window, then
    // what to do with the XML files of the downloads folder.
    void recuperaXml();
    // "DANFe" and "DACTe": the focused document's printout, stored or drawn.
    void imprimeDanfe();
    void imprimeDacte();
    // A stored printout, copied into DirTemp and opened with the system's
    // program; the copies go when the window closes.
    void abreImpressaoGuardada(std::int64_t id, const std::string& pdf);
    void removeImpressoesTemporarias();
    // "Exportar dados da tabela": the current page's grid, every row.
    void exportaTabela(FormatoTabela formato);

    ModuloDados& dm_;
    PromptJanela& prompt_;
    Faixa* faixa_;
    QStackedWidget* paginas_;
    QStackedWidget* paginasNotas_ = nullptr;
    BarraRolante* barra_;
    std::unique_ptr<JanelaProgresso> progresso_;
    std::vector<std::filesystem::path> impressoesTemporarias_;
    std::map<QString, QWidget*> paginaDaAba_;
    std::map<std::string, Grade*> grades_;
    PaginaProcessamento* processamento_ = nullptr;
    PaginaRegistros* registros_ = nullptr;
    PaginaBackup* backup_ = nullptr;
    PaginaMensagens* mensagens_ = nullptr;
    PaginaGerencial* gerencial_ = nullptr;
    PaginaManifesto* manifesto_ = nullptr;
    // The NF-e filter serves the tabs "NF-e" and "S@T/NFC-e"; it stands on
    // the one that is active.
    GrupoFaixa* filtroNFe_ = nullptr;
    QLabel* informacoes_ = nullptr;
    QSystemTrayIcon* trayIcon_ = nullptr;
    CarregadorListas* carregadorListas_ = nullptr;  // thrdNMQLV
    std::unique_ptr<TravaManifesto> trava_;
    QTimer tmrSNFeT_;
    QString esquemaCores_ = QStringLiteral("Blue");
    bool podeExibir_ = true;
    bool primeiraAtivacaoPendente_ = true;
    bool fecharAoTerminar_ = false;
    int codigoTarefa_ = 1;
};

}  // namespace fiscora
