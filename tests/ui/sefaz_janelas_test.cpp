// The SEFAZ commands of the main window over notes filed by the importers:
// the protocol, cancellation and correction-letter windows with what is
// stored, the notices instead of a window, and "Consultar"'s refusals and
// its enabling. No SEFAZ server is reached here.

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QItemSelectionModel>

#include "janela_teste.h"
#include "ui/faixa/faixa.h"
#include "ui/grade/grade.h"
#include "ui/janelas_sefaz/janela_cancelamento_cce.h"
#include "ui/janelas_sefaz/janela_protocolo.h"
#include "ui/janelas_sefaz/lista_propriedades.h"

namespace fiscora {
namespace {

using teste::InstalacaoJanela;

// What the dialog hook captured from the window that opened: its title, its page (set only for the
// cancellation/correction window) and its property rows as name → value.
struct JanelaVista {
    QString titulo;
    QString pagina;
    std::map<QString, QString> campos;
};

// Builds a minimal authorised consultation answer (`cStat` 100). `raiz`, `prot` and `chaveCampo`
// let one builder give the NF-e form (`retConsSitNFe`/`protNFe`/`chNFe`) or the CT-e form
// (`retConsSitCTe`/`protCTe`/`chCTe`).
std::string retConsSit(const std::string& raiz, const std::string& prot,
                       const std::string& chaveCampo, const std::string& chave,
                       const std::string& nProt) {
    return "<" + raiz +
           " versao=\"4.00\"><tpAmb>2</tpAmb><cStat>100</cStat>"
           "<xMotivo>Autorizado</xMotivo><" +
           prot +
           " versao=\"4.00\"><infProt><tpAmb>2</tpAmb>"
           "<verAplic>T1</verAplic><" +
           chaveCampo + ">" + chave + "</" + chaveCampo +
           "><dhRecbto>2025-01-02T10:00:00-03:00</dhRecbto><nProt>" + nProt +
           "</nProt><digVal>abc=</digVal><cStat>100</cStat>"
           "<xMotivo>Autorizado o uso</xMotivo></infProt></" +
           prot + "></" + raiz + ">";
}

class JanelasSefaz : public ::testing::Test {
protected:
    // Static, so the installation and its filed documents are built once for the whole suite.
    // Every test shares that database and configuration, and changes a test makes stay for the
    // tests after it.
    static inline InstalacaoJanela* amb = nullptr;
    static inline std::string chave101;
    static inline std::string chaveCTe;

    static void SetUpTestSuite() {
        amb = new InstalacaoJanela;
        amb->abre();
        // Note 201 is generated with `false` and ends up in `snfetns`, while 101 and 102 end up in
        // `snfetne`; the protocol test reads each from its own table.
        const auto n101 = amb->nfe(101, true);
        chave101 = n101.chave;
        // Both events refer to note 101's key and protocol. So 101 has a correction letter and a
        // cancellation, and 102 has neither, which is what the notices test relies on.
        gerador::OpcoesEvento evento;
        evento.chaveNFe = n101.chave;
        evento.protocoloNFe = n101.protocolo;
        evento.data = hoje();
        evento.correcao = "Onde se lê caixa, leia-se fardo.";
        // The CT-e references note 101 and names the installation's own company as recipient.
        gerador::OpcoesCTe cte;
        cte.chavesNFe = {n101.chave};
        cte.cnpjDestinatario = teste::kEmpresaPropria;
        cte.emissao = hoje();
        const auto docCTe = amb->gerador.geraCTe(cte);
        chaveCTe = docCTe.chave;
        amb->arquiva({{"a101.xml", n101.xml},
                      {"a102.xml", amb->nfe(102, true).xml},
                      {"a201.xml", amb->nfe(201, false).xml},
                      {"b_cte.xml", docCTe.xml},
                      {"c_cce.xml", amb->gerador.geraCartaCorrecao(evento).xml},
                      {"d_canc.xml", amb->gerador.geraCancelamento(evento).xml}});
    }

    static void TearDownTestSuite() {
        delete amb;
        amb = nullptr;
    }

    // Clears the captured boxes and any leftover hook so one test's messages or handler never
    // reach the next.
    void SetUp() override {
        amb->caixas.clear();
        amb->aoDialogo = nullptr;
    }

    JanelaPrincipal& janela() { return *amb->janela; }

    // Shows the page and focuses the row whose `campo` reads `valor`.
    Grade& foca(const QString& aba, int documento, const std::string& grade,
                const std::string& campo, const QString& valor) {
        // A negative `documento` leaves the NF-e type choice alone; the CT-e page uses this. Index
        // 0 shows the `sfnetne` grid and index 1 the `sfnetns` grid.
        if (documento >= 0) janela().rdGrpTipoNfe->setCurrentIndex(documento);
        janela().faixa().selecionaAba(aba);
        QApplication::processEvents();
        Grade& g = *janela().grade(grade);
        // Searching before the scan makes the grid hold current rows, including changes a test
        // just wrote; the CT-e page has its own search command.
        janela()
            .comando(aba == "CT-e" ? QStringLiteral("btnPesquisarCTe") : QStringLiteral("btnPesqN"))
            ->trigger();
        for (int linha = 0; linha < g.modelo().rowCount(); ++linha) {
            // Compares the displayed text of column `campo`, and the first matching row gets
            // focus.
            if (g.modelo().texto(linha, g.definicao().indice(campo)) == valor) {
                g.visao().setCurrentIndex(g.modelo().index(linha, 0));
                return g;
            }
        }
        // With no match the test records a failure but still returns the grid, leaving the focus
        // as it was.
        ADD_FAILURE() << "sem a linha " << valor.toStdString();
        return g;
    }

    // Triggers the command and returns the window it opened, if any.
    std::optional<JanelaVista> abreJanela(const char* comando) {
        std::optional<JanelaVista> vista;
        // The hook captures `vista` by reference, so it is reset right after the trigger rather
        // than outliving this call.
        amb->aoDialogo = [&](QDialog& d) {
            ListaPropriedades* lista = nullptr;
            // Any other dialog still yields a vista, with only its title filled in.
            JanelaVista v{d.windowTitle(), {}, {}};
            if (auto* r = qobject_cast<JanelaProtocolo*>(&d)) lista = &r->propriedades();
            if (auto* q = qobject_cast<JanelaCancelamentoCce*>(&d)) {
                lista = &q->propriedades();
                v.pagina = q->pagina();
            }
            if (lista != nullptr) {
                // Column 0 holds the field name and column 1 its value; if a name repeats, the
                // last row wins.
                for (int i = 0; i < lista->rowCount(); ++i) {
                    v.campos[lista->item(i, 0)->text()] = lista->item(i, 1)->text();
                }
            }
            vista = v;
            return static_cast<int>(QDialog::Rejected);
        };
        janela().comando(QLatin1String(comando))->trigger();
        amb->aoDialogo = nullptr;
        // An empty result means no dialog opened, for example when a notice box was shown instead.
        return vista;
    }

    std::vector<QString> textos() const {
        std::vector<QString> t;
        for (const auto& c : amb->caixas) t.push_back(c.texto);
        return t;
    }
};

TEST_F(JanelasSefaz, TheProtocolWindowShowsTheStoredAnswerOfEachKindOfDocument) {
    Conexao& c = amb->conexao();
    // Note 201's key was not kept during setup, so it is read back from `snfetns`.
    const std::string chave201 =
        bytesDe(c.consulta("SELECT nr_chave FROM snfetns WHERE nr_nota = 201").linhas.at(0).at(0));
    // Each document gets a different `nProt`, so the number a window shows proves which row it
    // read.
    c.executa(
        "UPDATE snfetne SET ds_protocolo = :p WHERE nr_nota = 101",
        {{"p", retConsSit("retConsSitNFe", "protNFe", "chNFe", chave101, "135250000000101")}});
    c.executa(
        "UPDATE snfetns SET ds_protocolo = :p WHERE nr_nota = 201",
        {{"p", retConsSit("retConsSitNFe", "protNFe", "chNFe", chave201, "135250000000201")}});
    c.executa("UPDATE snfetct SET ds_protocolo = :p WHERE nr_chave = :c",
              {{"p", retConsSit("retConsSitCTe", "protCTe", "chCTe", chaveCTe, "135250000000301")},
               {"c", chaveCTe}});
    // Each case gives the page, the type index, the grid, the column and value to focus, the
    // command, the name of the key field in the answer, and the expected key and protocol.
    const struct {
        QString aba;
        int documento;
        std::string grade;
        std::string campo;
        QString valor;
        const char* comando;
        const char* campoChave;
        std::string chave;
        QString protocolo;
    } casos[] = {
        {"NF-e", 0, "sfnetne", "NR_NOTA", "101", "btnVisualizaNFeProtocolo", "chNFe", chave101,
         "135250000000101"},
        {"NF-e", 1, "sfnetns", "NR_NOTA", "201", "btnVisualizaNFeProtocolo", "chNFe", chave201,
         "135250000000201"},
        {"CT-e", -1, "sfnetct", "NR_CHAVE", QString::fromStdString(chaveCTe),
         "btnVisualizaCTeProtocolo", "chCTe", chaveCTe, "135250000000301"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.grade);
        foca(caso.aba, caso.documento, caso.grade, caso.campo, caso.valor);
        const auto vista = abreJanela(caso.comando);
        ASSERT_TRUE(vista);
        EXPECT_EQ(vista->titulo, "Fiscora - Protocolo");
        EXPECT_EQ(vista->campos.at("nProt"), caso.protocolo);
        EXPECT_EQ(vista->campos.at(caso.campoChave), QString::fromStdString(caso.chave));
        EXPECT_EQ(vista->campos.at("xMotivo"), "Autorizado o uso");
        EXPECT_EQ(vista->campos.at("cStat"), "100");
        // No box at all: each window opened directly.
        EXPECT_TRUE(amb->caixas.empty());
    }
    // The second case left the type index at 1, and the fixture is shared, so it is set back to 0.
    janela().rdGrpTipoNfe->setCurrentIndex(0);
}

TEST_F(JanelasSefaz, TheCorrectionLetterWindowShowsTheFiledEvent) {
    foca("NF-e", 0, "sfnetne", "NR_NOTA", "101");
    const auto vista = abreJanela("btnVisualizaNFeCC-e");
    ASSERT_TRUE(vista);
    EXPECT_EQ(vista->titulo, QString::fromUtf8("Fiscora - Carta de correção"));
    EXPECT_EQ(vista->pagina, QString::fromUtf8("Dados da carta de correção"));
    EXPECT_EQ(vista->campos.at("chNFe"), QString::fromStdString(chave101));
    EXPECT_EQ(vista->campos.at("xCorrecao"), QString::fromUtf8("Onde se lê caixa, leia-se fardo."));
    // The event's protocol comes from the generator and is not known here, so only its presence is
    // checked.
    EXPECT_FALSE(vista->campos.at("nProt").isEmpty());
}

TEST_F(JanelasSefaz, TheCancellationWindowShowsTheFiledEvent) {
    foca("NF-e", 0, "sfnetne", "NR_NOTA", "101");
    const auto vista = abreJanela("btnVisualizaNFeCancelamento");
    ASSERT_TRUE(vista);
    EXPECT_EQ(vista->titulo, "Fiscora - Cancelamento");
    EXPECT_EQ(vista->pagina, "Dados do cancelamento");
    // Only the presence of each field is checked, not its value.
    for (const char* campo : {"tpAmb", "xServ", "chNFe", "nProt", "xJust"}) {
        EXPECT_EQ(vista->campos.count(campo), 1U) << campo;
    }
}

TEST_F(JanelasSefaz, NoticesStandInForWindowsWithNothingToShow) {
    Conexao& c = amb->conexao();
    // Maps an `snfetne` note number to its `id_nota`, which the `snfetnef` updates key on.
    const auto idDe = [&](int numero) {
        return c.inteiro("SELECT id_nota FROM snfetne WHERE nr_nota = :n", {{"n", numero}});
    };
    const struct {
        const char* comando;
        std::function<void()> prepara;
        const char* aviso;
    } casos[] = {
        {"btnVisualizaNFeCancelamento", [] {},
         "Não há nenhum Evento de Cancelamento para esta NFe."},
        {"btnVisualizaNFeCC-e", [] {}, "Não há nenhum Evento de Carta de Correção para esta NFe."},
        // A consultation answer stored as the cancellation is printed as an
        // event, which this version cannot do: it says so.
        {"btnVisualizaNFeCancelamento",
         [&] {
             c.executa("UPDATE snfetnef SET df_xmlcan = :x WHERE id_nota = :id",
                       {{"x", Binario{"<retConsSitNFe><cStat>101</cStat></retConsSitNFe>"}},
                        {"id", idDe(102)}});
         },
         "relatório de eventos, que ainda não está disponível nesta versão do Fiscora."},
        {"btnVisualizaNFeProtocolo",
         [&] {
             c.executa("UPDATE snfetnef SET df_xml = NULL WHERE id_nota = :id",
                       {{"id", idDe(102)}});
         },
         "Não há nenhum Protocolo para esta NF-e."},
    };
    // The cases run in order and each `prepara` change stays in place. The fourth case removes
    // `df_xml` after the third has altered `df_xmlcan`, and later tests in the suite see note 102
    // changed.
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.aviso);
        caso.prepara();
        foca("NF-e", 0, "sfnetne", "NR_NOTA", "102");
        // Cleared after `foca`, so only boxes raised by the command itself are counted.
        amb->caixas.clear();
        EXPECT_FALSE(abreJanela(caso.comando));
        ASSERT_EQ(amb->caixas.size(), 1U);
        // Only the end of the box text is compared, because the notice may carry text before it.
        EXPECT_TRUE(amb->caixas[0].texto.endsWith(QString::fromUtf8(caso.aviso)))
            << amb->caixas[0].texto.toStdString();
    }

    // Nothing focused: every command says so.
    Grade& g = foca("NF-e", 0, "sfnetne", "NR_NOTA", "101");
    for (const char* comando :
         {"btnVisualizaNFeProtocolo", "btnVisualizaNFeCancelamento", "btnVisualizaNFeCC-e"}) {
        // The selection is cleared on every pass, so each command runs with no row focused.
        g.visao().selectionModel()->clear();
        amb->caixas.clear();
        EXPECT_FALSE(abreJanela(comando));
        ASSERT_EQ(amb->caixas.size(), 1U) << comando;
        EXPECT_EQ(amb->caixas[0].texto, "Nenhum registro selecionado.");
    }
}

TEST_F(JanelasSefaz, ConsultarRefusesWhenConsultationIsOffOrNothingIsFocused) {
    QAction* consultar = janela().comando(QStringLiteral("btnConsultarNFe"));
    // The installation has SEFAZ configured, so the command starts enabled even though
    // consultation (`Verificar`) is off.
    ASSERT_TRUE(consultar->isEnabled());
    EXPECT_TRUE(janela().comando(QStringLiteral("btnConsultarCTe"))->isEnabled());

    foca("NF-e", 0, "sfnetne", "NR_NOTA", "101");
    consultar->trigger();
    ASSERT_EQ(textos(), std::vector<QString>{"Não configurado para consultar protocolo."});

    // Switches consultation on directly in the shared configuration, so the refusal now comes from
    // the missing focus.
    amb->dm->config.SEFAZ.Verificar = true;
    Grade& g = foca("NF-e", 0, "sfnetne", "NR_NOTA", "101");
    g.visao().selectionModel()->clear();
    amb->caixas.clear();
    consultar->trigger();
    // Restored to false before the checks, so a failing check cannot leave the suite's shared
    // configuration changed.
    amb->dm->config.SEFAZ.Verificar = false;
    EXPECT_EQ(textos(), std::vector<QString>{"Nenhum registro selecionado."});
}

TEST_F(JanelasSefaz, ConsultarIsDisabledWithoutSefaz) {
    // Built with `false`, this installation has no company, so `consultaSefaz` returns null and
    // both Consultar commands start disabled.
    InstalacaoJanela semEmpresa("", false);
    semEmpresa.abre();
    ASSERT_EQ(semEmpresa.dm->consultaSefaz(), nullptr);
    for (const char* nome : {"btnConsultarNFe", "btnConsultarCTe"}) {
        QAction* a = semEmpresa.janela->comando(QLatin1String(nome));
        ASSERT_NE(a, nullptr);
        EXPECT_FALSE(a->isEnabled()) << nome;
        // The tooltip states why the command is disabled.
        EXPECT_TRUE(a->toolTip().contains(QString::fromUtf8("não configurada"))) << nome;
    }
    // Only this local installation is closed here; the suite's shared one is deleted in
    // `TearDownTestSuite`.
    semEmpresa.fecha();
}

}  // namespace
}  // namespace fiscora
