// The ribbon of the main window: its tabs in their fixed order, their
// groups, fields and commands. Commands whose work is not part of this
// version are present, disabled, and say so in their tip.

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <initializer_list>

#include "core/versao.h"
#include "output/grava_tabela.h"
#include "ui/comum/prompt_janela.h"
#include "ui/dialogos/janela_consulta_cadastro.h"
#include "ui/faixa/comandos_faixa.h"
#include "ui/faixa/enter_pesquisa.h"
#include "ui/faixa/faixa.h"
#include "ui/faixa/lista_pesquisa.h"
#include "ui/grade/grade.h"
#include "ui/janela_principal/janela_principal.h"
#include "ui/paginas/pagina_backup.h"
#include "ui/paginas/pagina_gerencial.h"
#include "ui/paginas/pagina_manifesto.h"
#include "ui/paginas/pagina_mensagens.h"
#include "ui/paginas/pagina_processamento.h"
#include "ui/paginas/pagina_registros.h"

namespace fiscora {

// The tip and status text of every command built unavailable by novoComando.
const char* const kIndisponivel = "Ainda não disponível nesta versão do Fiscora.";

namespace {

// Text fields of the filters are upper case as the user types.
QLineEdit* campoMaiusculo(const QString& nome) {
    // textEdited fires only for user edits, not for setText, so the upper-casing does not call
    // itself again. The cursor is put back because setText moves it to the end.
    auto* campo = new QLineEdit;
    campo->setObjectName(nome);
    QObject::connect(campo, &QLineEdit::textEdited, campo, [campo](const QString& t) {
        const int pos = campo->cursorPosition();
        campo->setText(t.toUpper());
        campo->setCursorPosition(pos);
    });
    return campo;
}

// A ListaPesquisa named and tipped as given, at least 16 characters wide.
ListaPesquisa* listaEditavel(const QString& nome, const QString& dica) {
    auto* lista = new ListaPesquisa;
    lista->setObjectName(nome);
    lista->setToolTip(dica);
    lista->setMinimumContentsLength(16);
    return lista;
}

}  // namespace

// Every command is parented to the window. Later lookups by object name and the icon loop at the
// end of constroiFaixa depend on that. An unavailable command is disabled and carries
// kIndisponivel as both its tool tip and status tip.
QAction* JanelaPrincipal::novoComando(const QString& nome, const QString& rotulo, bool disponivel) {
    auto* acao = new QAction(rotulo, this);
    acao->setObjectName(nome);
    if (!disponivel) {
        acao->setEnabled(false);
        acao->setToolTip(QString::fromUtf8(kIndisponivel));
        acao->setStatusTip(QString::fromUtf8(kIndisponivel));
    }
    return acao;
}

// Each label becomes a disabled command whose object name is the prefix followed by the label.
std::vector<QAction*> JanelaPrincipal::indisponiveis(const QStringList& rotulos,
                                                     const QString& prefixo) {
    std::vector<QAction*> acoes;
    for (const auto& r : rotulos) acoes.push_back(novoComando(prefixo + r, r, false));
    return acoes;
}

// Finds the shared table tools and the export menu by object name. constroiFaixa must therefore
// create them before any tab calls this. The menu button opens its menu on the first click.
void JanelaPrincipal::constroiFerramentas(const QString& aba) {
    GrupoFaixa* g = faixa_->grupo(aba, QStringLiteral("Ferramentas tabela"));
    g->comando(comando(QStringLiteral("btnToolsAgrupar")));
    g->comando(comando(QStringLiteral("btnToolsColunas")));
    g->comando(comando(QStringLiteral("btnToolsFiltro")));
    QMenu* exportar = findChild<QMenu*>(QStringLiteral("mnuExportarTabela"));
    QToolButton* botao = g->comando(exportar->menuAction());
    botao->setPopupMode(QToolButton::InstantPopup);
}

// Builds the three export commands of the NF-e or CT-e page. Each one is named with the prefix and
// captures which page it serves.
std::vector<QAction*> JanelaPrincipal::exportacoes(const QString& prefixo, bool cte) {
    auto* individual =
        novoComando(prefixo + QStringLiteral("XML individual"), QStringLiteral("XML individual"));
    connect(individual, &QAction::triggered, this, [this, cte] { exportaXml(false, cte); });
    auto* compactado =
        novoComando(prefixo + QStringLiteral("Compactado"), QStringLiteral("Compactado"));
    connect(compactado, &QAction::triggered, this, [this, cte] { exportaXml(true, cte); });
    auto* email = novoComando(prefixo + QStringLiteral("Enviar por Email"),
                              QStringLiteral("Enviar por Email"));
    connect(email, &QAction::triggered, this, [this, cte] { enviaPorEmail(cte); });
    return {individual, compactado, email};
}

// The shared tools and the table export menu are built first, since constroiFerramentas looks them
// up by name for every tab. The icon loop and the tab signal come last.
void JanelaPrincipal::constroiFaixa() {
    // The table tools every grid page shares; they act on the current page's grid.
    auto* agrupar = novoComando(QStringLiteral("btnToolsAgrupar"), QStringLiteral("Agrupar"));
    agrupar->setCheckable(true);
    // The toggle acts on the grid of whichever page is current at that moment. It does nothing on
    // a page without a grid.
    connect(agrupar, &QAction::toggled, this, [this](bool mostrar) {
        if (Grade* g = gradeAtual()) g->mostraCaixaAgrupamento(mostrar);
    });
    auto* colunas = novoComando(QStringLiteral("btnToolsColunas"), QStringLiteral("Selecionar"));
    connect(colunas, &QAction::triggered, this, [this] {
        if (Grade* g = gradeAtual()) g->abreSeletorColunas();
    });
    auto* filtros = novoComando(QStringLiteral("btnToolsFiltro"), QStringLiteral("Filtros"));
    filtros->setCheckable(true);
    connect(filtros, &QAction::toggled, this, [this](bool mostrar) {
        if (Grade* g = gradeAtual()) g->mostraFiltro(mostrar);
    });
    auto* exportar = new QMenu(QStringLiteral("Exportar dados da tabela"), this);
    exportar->setObjectName(QStringLiteral("mnuExportarTabela"));
    // One command per table format, each capturing its format by value, so every menu entry writes
    // a different kind of file.
    for (const OpcaoTabela& opcao : opcoesTabela()) {
        const QString rotulo = QString::fromUtf8(opcao.comando);
        auto* a = novoComando(QStringLiteral("btnExportaTabela") + rotulo, rotulo);
        const FormatoTabela formato = opcao.formato;
        connect(a, &QAction::triggered, this, [this, formato] { exportaTabela(formato); });
        exportar->addAction(a);
    }
    exportar->menuAction()->setObjectName(QStringLiteral("btnExportarTabela"));

    // Entidades
    {
        GrupoFaixa* g =
            faixa_->grupo(QStringLiteral("Entidades"), QStringLiteral("Filtro Entidades"));
        edtCNPJ = campoMaiusculo(QStringLiteral("edtCNPJ"));
        // Digits, and letters for the alphanumeric CNPJ.
        edtCNPJ->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("[0-9A-Za-z]*")), edtCNPJ));
        // Lower-case letters typed into the CNPJ pass the validator and are then upper-cased by
        // campoMaiusculo.
        edtNome = campoMaiusculo(QStringLiteral("edtNome"));
        edtCidade = listaEditavel(QStringLiteral("edtCidade"), QStringLiteral("Cidade"));
        g->campo(QStringLiteral("CNPJ"), edtCNPJ);
        g->campo(QStringLiteral("Nome"), edtNome);
        g->campo(QStringLiteral("Cidade"), edtCidade);
        g->coluna();
        auto* pesquisar = novoComando(QStringLiteral("btnPesqT"), QStringLiteral("Pesquisar"));
        auto* redefinir = novoComando(QStringLiteral("btnParLimpa"), QStringLiteral("Redefinir"));
        connect(pesquisar, &QAction::triggered, this,
                [this] { pesquisaComProgresso([this] { pesquisaEntidades(); }); });
        // Redefinir empties the filters, including the city selection and its text, and then
        // searches again. The cleared filters therefore take effect at once.
        connect(redefinir, &QAction::triggered, this, [this] {
            edtCNPJ->clear();
            edtNome->clear();
            edtCidade->setCurrentIndex(-1);
            edtCidade->clearEditText();
            pesquisaComProgresso([this] { pesquisaEntidades(); });
        });
        g->comando(pesquisar);
        g->comando(redefinir);
        // Enter in any of these fields triggers the same Pesquisar command.
        for (QWidget* campo : std::initializer_list<QWidget*>{edtCNPJ, edtNome, edtCidade}) {
            pesquisaComEnter(*campo, *pesquisar);
        }
        auto* consultaCnpj =
            novoComando(QStringLiteral("btnConsultaCNPJ"), QStringLiteral("Consultar CPF/CNPJ"));
        connect(consultaCnpj, &QAction::triggered, this,
                [this] { consultaCnpjCpfDaEntidade(grade("sfnete"), dm_.config, prompt_, this); });
        faixa_->grupo(QStringLiteral("Entidades"), QStringLiteral("Opções"))->comando(consultaCnpj);
        constroiFerramentas(QStringLiteral("Entidades"));
    }

    // NF-e
    {
        const QString aba = QStringLiteral("NF-e");
        GrupoFaixa* g = faixa_->grupo(aba, QStringLiteral("Filtro NF-e"));
        // The group is kept in filtroNFe_ because the S@T/NFC-e tab borrows this filter.
        filtroNFe_ = g;
        rdGrpTipoNfe = new QComboBox;
        rdGrpTipoNfe->setObjectName(QStringLiteral("rdGrpTipoNfe"));
        // Index 0 is Entrada and index 1 is Saída. Changing it calls mostraDocumento.
        rdGrpTipoNfe->addItems({QStringLiteral("Entrada"), QStringLiteral("Saída")});
        edtEmit = listaEditavel(QStringLiteral("edtEmit"), QStringLiteral("Emitente"));
        edtDest = listaEditavel(QStringLiteral("edtDest"), QStringLiteral("Destinatário"));
        edtCdCampo = new QComboBox;
        edtCdCampo->setObjectName(QStringLiteral("edtCdCampo"));
        // The chosen name selects which field edtVrCampo's text is matched against.
        edtCdCampo->addItems({QStringLiteral("PLACA"), QStringLiteral("NRO")});
        edtVrCampo = campoMaiusculo(QStringLiteral("edtVrCampo"));
        edtVrCampo->setToolTip(QStringLiteral("Conteúdo de pesquisa"));
        edtVrCampo->setMaximumWidth(110);
        edtDtInicialN = novoCampoData(QStringLiteral("edtDtInicialN"));
        edtDtFinalN = novoCampoData(QStringLiteral("edtDtFinalN"));
        g->campo(QStringLiteral("Documento   "), rdGrpTipoNfe);
        g->campo(QStringLiteral("Emitente"), edtEmit);
        g->campo(QStringLiteral("Destinatário"), edtDest);
        g->coluna();
        g->campo(QStringLiteral("Campo "), edtCdCampo);
        g->campo(QStringLiteral(" ="), edtVrCampo);
        g->campo(QStringLiteral("Emissão"), edtDtInicialN);
        g->campo(QStringLiteral(" a "), edtDtFinalN);
        g->coluna();
        auto* pesquisar = novoComando(QStringLiteral("btnPesqN"), QStringLiteral("Pesquisar"));
        auto* redefinir =
            novoComando(QStringLiteral("btnLimparNotas"), QStringLiteral("Redefinir"));
        connect(pesquisar, &QAction::triggered, this,
                [this] { pesquisaComProgresso([this] { pesquisaFiltroNFe(); }); });
        connect(redefinir, &QAction::triggered, this, [this] {
            edtEmit->clearEditText();
            edtDest->clearEditText();
            edtVrCampo->clear();
            // Redefinir resets both emission dates to today, not to empty.
            edtDtInicialN->setDate(QDate::currentDate());
            edtDtFinalN->setDate(QDate::currentDate());
            pesquisaComProgresso([this] { pesquisaFiltroNFe(); });
        });
        connect(rdGrpTipoNfe, &QComboBox::currentIndexChanged, this, [this] { mostraDocumento(); });
        g->comando(pesquisar);
        g->comando(redefinir);
        for (QWidget* campo : std::initializer_list<QWidget*>{edtEmit, edtDest, edtVrCampo,
                                                              edtDtInicialN, edtDtFinalN}) {
            pesquisaComEnter(*campo, *pesquisar);
        }

        GrupoFaixa* op = faixa_->grupo(aba, QStringLiteral("Operações"));
        std::vector<QAction*> situacoes;
        const std::pair<const char*, const char*> marcas[] = {{"Recebida", "R"},
                                                              {"Pendente", "P"},
                                                              {"Devolvida", "D"},
                                                              {"Conferido", "C"},
                                                              {"Lançado", "L"}};
        // Each label pairs with a one-letter code, which both names the command (for example
        // "btnSituacaoR") and is passed on as the situation to mark.
        for (const auto& [rotulo, codigo] : marcas) {
            auto* a = novoComando(QStringLiteral("btnSituacao") + QLatin1String(codigo),
                                  QString::fromUtf8(rotulo));
            const std::string situacao = codigo;
            connect(a, &QAction::triggered, this,
                    [this, situacao] { marcaSituacaoMercadoria(situacao); });
            situacoes.push_back(a);
        }
        op->menu(QStringLiteral("Situação mercadoria"), situacoes);
        std::vector<QAction*> manifestacoes;
        // The manifestation codes are listed in this order, so the menu shows them as 4, 1, 2, 3,
        // each titled by tituloManifestacao.
        for (const int codigo : {4, 1, 2, 3}) {
            const QString titulo = tituloManifestacao(codigo);
            auto* a = novoComando(QStringLiteral("btnManifestaNFe") + titulo, titulo);
            connect(a, &QAction::triggered, this, [this, codigo] { manifestaEntradas(codigo); });
            manifestacoes.push_back(a);
        }
        op->menu(QStringLiteral("Manifestação (MD-e)"), manifestacoes);
        // The entry grid's menu holds the same commands as "Operações".
        if (Grade* entradas = grade("sfnetne")) {
            // The grid's menu receives these same QAction objects, so triggering one there runs
            // exactly what the ribbon entry runs.
            entradas->acrescentaMenu(situacoes);
            entradas->acrescentaMenu(manifestacoes, true);
        }
        auto* danfe = novoComando(QStringLiteral("btnDANFe"), QStringLiteral("DANFe"));
        connect(danfe, &QAction::triggered, this, &JanelaPrincipal::imprimeDanfe);
        // DANFe is added to the menus of both the entry grid and the exit grid.
        for (const char* nome : {"sfnetne", "sfnetns"}) {
            if (Grade* notas = grade(nome)) notas->acrescentaMenu({danfe}, true);
        }

        GrupoFaixa* opc = faixa_->grupo(aba, QStringLiteral("Opções NF-e"));
        // The large commands first, the small ones stacked after them.
        opc->comando(danfe);
        auto* consultar =
            novoComando(QStringLiteral("btnConsultarNFe"), QStringLiteral("Consultar"));
        connect(consultar, &QAction::triggered, this,
                [this] { consultaProtocoloSelecionados(false); });
        opc->comando(consultar);
        auto* itens = novoComando(QStringLiteral("btnItensNFe"), QStringLiteral("Itens da NF-e"));
        connect(itens, &QAction::triggered, this, [this] { abreItens(false); });
        opc->comando(itens);
        auto* cfop = novoComando(QStringLiteral("btnCFOP"), QStringLiteral("CFOP"));
        connect(cfop, &QAction::triggered, this, &JanelaPrincipal::abreCfop);
        opc->comando(cfop);
        auto* protocolo =
            novoComando(QStringLiteral("btnVisualizaNFeProtocolo"), QStringLiteral("Protocolo"));
        connect(protocolo, &QAction::triggered, this, [this] { mostraProtocolo(false); });
        auto* cancelamento = novoComando(QStringLiteral("btnVisualizaNFeCancelamento"),
                                         QStringLiteral("Cancelamento"));
        connect(cancelamento, &QAction::triggered, this, &JanelaPrincipal::mostraCancelamento);
        auto* cce = novoComando(QStringLiteral("btnVisualizaNFeCC-e"), QStringLiteral("CC-e"));
        connect(cce, &QAction::triggered, this, &JanelaPrincipal::mostraCartaCorrecao);
        std::vector<QAction*> visualizar = {protocolo, cancelamento, cce};
        // "Manifesto" is added disabled, named "btnVisualizaNFeManifesto".
        for (QAction* a : indisponiveis({"Manifesto"}, "btnVisualizaNFe")) visualizar.push_back(a);
        opc->menu(QStringLiteral("Visualizar"), visualizar);
        opc->menu(QStringLiteral("Exportar"), exportacoes(QStringLiteral("btnExportaNFe"), false));
        constroiFerramentas(aba);
    }

    // CT-e
    {
        const QString aba = QStringLiteral("CT-e");
        GrupoFaixa* g = faixa_->grupo(aba, QStringLiteral("Filtro CT-e"));
        edtEmitCT = listaEditavel(QStringLiteral("edtEmitCT"), QStringLiteral("Emitente"));
        edtDestCT = listaEditavel(QStringLiteral("edtDestCT"), QStringLiteral("Destinatário"));
        edtDtInicialCT = novoCampoData(QStringLiteral("edtDtInicialCT"));
        edtDtFinalCT = novoCampoData(QStringLiteral("edtDtFinalCT"));
        g->campo(QStringLiteral("Emitente"), edtEmitCT);
        g->campo(QStringLiteral("Destinatário"), edtDestCT);
        g->coluna();
        g->campo(QStringLiteral("Emissão"), edtDtInicialCT);
        g->campo(QStringLiteral("a"), edtDtFinalCT);
        g->coluna();
        auto* pesquisar =
            novoComando(QStringLiteral("btnPesquisarCTe"), QStringLiteral("Pesquisar"));
        auto* redefinir = novoComando(QStringLiteral("btnRedefineCT"), QStringLiteral("Redefinir"));
        connect(pesquisar, &QAction::triggered, this,
                [this] { pesquisaComProgresso([this] { pesquisaCTe(); }); });
        connect(redefinir, &QAction::triggered, this, [this] {
            edtEmitCT->clearEditText();
            edtDestCT->clearEditText();
            edtDtInicialCT->setDate(QDate::currentDate());
            edtDtFinalCT->setDate(QDate::currentDate());
            pesquisaComProgresso([this] { pesquisaCTe(); });
        });
        g->comando(pesquisar);
        g->comando(redefinir);
        for (QWidget* campo :
             std::initializer_list<QWidget*>{edtEmitCT, edtDestCT, edtDtInicialCT, edtDtFinalCT}) {
            pesquisaComEnter(*campo, *pesquisar);
        }
        GrupoFaixa* opc = faixa_->grupo(aba, QStringLiteral("Opções CT-e"));
        auto* dacte = novoComando(QStringLiteral("btnDACTe"), QStringLiteral("DACTe"));
        connect(dacte, &QAction::triggered, this, &JanelaPrincipal::imprimeDacte);
        opc->comando(dacte);
        // DACTe is also added to the CT-e grid's menu.
        if (Grade* ctes = grade("sfnetct")) ctes->acrescentaMenu({dacte}, true);
        auto* consultar =
            novoComando(QStringLiteral("btnConsultarCTe"), QStringLiteral("Consultar"));
        connect(consultar, &QAction::triggered, this,
                [this] { consultaProtocoloSelecionados(true); });
        opc->comando(consultar);
        auto* protocolo =
            novoComando(QStringLiteral("btnVisualizaCTeProtocolo"), QStringLiteral("Protocolo"));
        connect(protocolo, &QAction::triggered, this, [this] { mostraProtocolo(true); });
        opc->menu(QStringLiteral("Visualizar"), {protocolo});
        opc->menu(QStringLiteral("Exportar"), exportacoes(QStringLiteral("btnExportaCTe"), true));
        constroiFerramentas(aba);
    }

    // S@T/NFC-e: kept hidden, as nothing shows it. Its filter is the NF-e
    // tab's, which moves here while this tab is active; the detail view of
    // the items and the export are not part of this version.
    {
        const QString aba = QStringLiteral("S@T/NFC-e");
        GrupoFaixa* g = faixa_->grupo(aba, QStringLiteral("Opções S@T/NFC-e"));
        auto* itensSat = novoComando(QStringLiteral("btnItensSAT"), QStringLiteral("Itens"));
        connect(itensSat, &QAction::triggered, this, [this] { abreItens(true); });
        g->comando(itensSat);
        // Exportar XML is built unavailable, disabled with the standard tip.
        g->comando(
            novoComando(QStringLiteral("btnExportaSAT"), QStringLiteral("Exportar XML"), false));
        constroiFerramentas(aba);
    }

    // Manifesto (MD-e)
    {
        const QString aba = QStringLiteral("Manifesto (MD-e)");
        PaginaManifesto& m = *manifesto_;
        GrupoFaixa* g = faixa_->grupo(aba, QStringLiteral("Destinatário e período"));
        // One column: the tab's groups must fit the narrowest screen we show.
        g->campo(QStringLiteral("Destinatário"), &m.edtDestinatario());
        g->campo(QStringLiteral("Período"), &m.dtInicial());
        g->campo(QStringLiteral("a"), &m.dtFinal());
        GrupoFaixa* status = faixa_->grupo(aba, QStringLiteral("Status"));
        status->campo(QStringLiteral("Manifesto"), &m.cbManifesto());
        status->campo(QStringLiteral("NF-e"), &m.cbSituacaoNFe());
        GrupoFaixa* dados = faixa_->grupo(aba, QStringLiteral("Dados NF-e"));
        dados->campo(QStringLiteral("Chave NF-e "), &m.edtChave());
        dados->campo(QStringLiteral("Número       "), &m.edtNumeroInicial());
        dados->campo(QStringLiteral("a"), &m.edtNumeroFinal());
        dados->coluna();
        dados->campo(QStringLiteral("Série"), &m.edtSerie());
        dados->campo(QStringLiteral("CNPJ Emit.  "), &m.edtCnpjEmitente());
        dados->coluna();
        dados->comando(&m.btnPesquisar());
        dados->comando(&m.btnRedefinir());
        for (QWidget* campo : std::initializer_list<QWidget*>{
                 &m.dtInicial(), &m.dtFinal(), &m.edtChave(), &m.edtNumeroInicial(),
                 &m.edtNumeroFinal(), &m.edtSerie(), &m.edtCnpjEmitente()}) {
            // Enter in each of these fields triggers the page's own Pesquisar button.
            pesquisaComEnter(*campo, m.btnPesquisar());
        }
    }

    // Processamento
    {
        const QString aba = QStringLiteral("Processamento");
        GrupoFaixa* g = faixa_->grupo(aba, QStringLiteral("Processamento"));
        g->campo(QStringLiteral("E-mail"), &processamento_->edtEmailProc());
        g->campo(QStringLiteral("Iniciar"), &processamento_->edtMsgIniciar());
        g->comando(&processamento_->btnRecebeEmail());
        g->comando(&processamento_->btnStopEmail());
        g->coluna();
        g->campo(QStringLiteral("Diretório"), &processamento_->edtDirProc());
        g->comando(&processamento_->btnSelDirProcEnt());
        g->comando(&processamento_->btnProcArq());
        g->comando(&processamento_->btnStopProcFolder());
        GrupoFaixa* xml = faixa_->grupo(aba, QStringLiteral("XML"));
        auto* recuperar = novoComando(QStringLiteral("btnRecuperaXML"),
                                      QStringLiteral("Recuperar XML por consulta"));
        connect(recuperar, &QAction::triggered, this, &JanelaPrincipal::recuperaXml);
        // Two independent switches apply here. The option hides the command itself, and the mode
        // hides the whole XML group.
        recuperar->setVisible(dm_.config.Opcoes.ShowDownXmlCons);
        xml->comando(recuperar);
        xml->setVisible(dm_.modos.RecXML);
    }

    // Mensagens
    {
        const QString aba = QStringLiteral("Mensagens");
        GrupoFaixa* g = faixa_->grupo(aba, QStringLiteral("Filtro Mensagens"));
        g->campo(QStringLiteral("Período"), &mensagens_->dtInicial());
        g->campo(QStringLiteral("a"), &mensagens_->dtFinal());
        g->coluna();
        g->comando(&mensagens_->btnPesquisar());
        pesquisaComEnter(mensagens_->dtInicial(), mensagens_->btnPesquisar());
        pesquisaComEnter(mensagens_->dtFinal(), mensagens_->btnPesquisar());
        g->comando(&mensagens_->btnRedefinir());
        g->comando(&mensagens_->btnEliminar());
        constroiFerramentas(aba);
    }

    // Gerencial
    {
        const QString aba = QStringLiteral("Gerencial");
        GrupoFaixa* f = faixa_->grupo(aba, QStringLiteral("Filtro"));
        f->campo(QStringLiteral("Documento"), &gerencial_->tpDocumento());
        f->coluna();
        f->campo(QStringLiteral("Emissão"), &gerencial_->edtDtInicialRela());
        f->campo(QStringLiteral("a"), &gerencial_->edtDtFinalRela());
        f->coluna();
        f->comando(&gerencial_->btnPesquisar());
        f->comando(&gerencial_->btnRedefinir());
        pesquisaComEnter(gerencial_->edtDtInicialRela(), gerencial_->btnPesquisar());
        pesquisaComEnter(gerencial_->edtDtFinalRela(), gerencial_->btnPesquisar());
        GrupoFaixa* e = faixa_->grupo(aba, QStringLiteral("Exibição"));
        e->comando(&gerencial_->btnGrafico());
        e->comando(&gerencial_->btnTabela());
        e->comando(&gerencial_->btnSalvarPng());
        constroiFerramentas(aba);
        // The table tools serve the tax table only.
        GrupoFaixa* ferramentas = faixa_->grupo(aba, QStringLiteral("Ferramentas tabela"));
        // Reads modoTabela rather than the toggled value. It runs once here to set the starting
        // state, and again on every toggle of the chart button.
        const auto mostraFerramentas = [this, ferramentas] {
            ferramentas->setVisible(gerencial_->modoTabela());
        };
        connect(&gerencial_->btnGrafico(), &QAction::toggled, this, mostraFerramentas);
        mostraFerramentas();
    }

    // Registros
    {
        const QString aba = QStringLiteral("Registros");
        GrupoFaixa* g = faixa_->grupo(aba, QStringLiteral("Filtro Registros"));
        g->campo(QStringLiteral("Período"), &registros_->dtInicial());
        g->campo(QStringLiteral("a"), &registros_->dtFinal());
        g->coluna();
        g->comando(&registros_->btnPesquisar());
        pesquisaComEnter(registros_->dtInicial(), registros_->btnPesquisar());
        pesquisaComEnter(registros_->dtFinal(), registros_->btnPesquisar());
        g->comando(&registros_->btnRedefinir());
        g->comando(&registros_->btnEliminar());
        auto* analisar =
            novoComando(QStringLiteral("btnAnalisaXML"), QStringLiteral("Analisar XML"));
        connect(analisar, &QAction::triggered, this, &JanelaPrincipal::analisaXml);
        g->comando(analisar);
        constroiFerramentas(aba);
    }

    // Backup
    {
        GrupoFaixa* g = faixa_->grupo(QStringLiteral("Backup"), QStringLiteral("Opções de backup"));
        g->campo(QStringLiteral("Arquivo"), &backup_->edtArqBackup());
        g->coluna();
        g->comando(&backup_->btnSelDirBkp());
        g->comando(&backup_->btnExecBkp());
        g->comando(&backup_->btnBkpEnvEmail());
        g->comando(&backup_->btnBkpEnvFtp());
    }

    // Fiscora
    {
        GrupoFaixa* cores =
            faixa_->grupo(QStringLiteral("Fiscora"), QStringLiteral("Esquema de cores"));
        const std::pair<const char*, const char*> esquemas[] = {
            {"Azul", "Blue"}, {"Prata", "Silver"}, {"Preto", "Black"}};
        for (const auto& [rotulo, esquema] : esquemas) {
            // Each scheme's command is named after its English name, for example "btnCorBlue".
            // That English name is applied and then saved.
            auto* a = novoComando(QStringLiteral("btnCor") + QLatin1String(esquema),
                                  QString::fromUtf8(rotulo));
            a->setCheckable(true);
            const QString nome = QLatin1String(esquema);
            connect(a, &QAction::triggered, this, [this, nome] {
                aplicaCorLookAndFeel(nome);
                salvaCorLookAndFeel();
            });
            cores->comando(a);
        }
        GrupoFaixa* sistema = faixa_->grupo(QStringLiteral("Fiscora"), QStringLiteral("Sistema"));
        auto* parametros =
            novoComando(QStringLiteral("btnParametros"), QStringLiteral("Parâmetros"));
        connect(parametros, &QAction::triggered, this, &JanelaPrincipal::executaParametros);
        sistema->comando(parametros);
        auto* sobre = novoComando(QStringLiteral("btnSobre"), QStringLiteral("Sobre Fiscora"));
        connect(sobre, &QAction::triggered, this, [this] {
            // The about box shows the version string returned by versaoExe(true).
            prompt_.informacao("Fiscora | Gerenciador de XML\nVersão atual : " + versaoExe(true),
                               "Fiscora - Sobre");
        });
        sistema->comando(sobre);
    }

    // The commands only in menus (the grids' own ones) take their icons too.
    for (QAction* a : findChildren<QAction*>()) {
        if (a->icon().isNull()) aplicaIcone(*a);
    }
    // The S@T/NFC-e tab is hidden once its groups exist.
    faixa_->mostraAba(QStringLiteral("S@T/NFC-e"), false);
    // Connected last, so tab changes while the ribbon is being built do not reach abaMudou.
    connect(faixa_, &Faixa::abaMudou, this, &JanelaPrincipal::abaMudou);
}

}  // namespace fiscora
