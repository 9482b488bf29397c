// "Consultar" of the notes page for real: an installation whose settings
// send the protocol consultation to our HTTPS test server and sign in with
// the test PKI's company certificate, notes filed by the folder run without
// consulting, then rows selected and the command triggered as the user does.
// The grid and the database show what SEFAZ answered.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <set>

#include "core/chave_segredo.h"
#include "core/codificador_segredo.h"
#include "core/segredo_no_ini.h"
#include "janela_teste.h"
#include "secoes_sefaz_teste.h"
#include "sefaz/ambiente_sefaz_teste.h"
#include "ui/faixa/faixa.h"
#include "ui/grade/grade.h"

namespace fiscora {
namespace {

using teste::pkiTeste;

// Builds a retConsSitNFe answer carrying the key both at the outer level and in protNFe, with the
// given cStat, xMotivo and nProt; the inner infProt always carries cStat 100 whatever the outer
// status.
std::string retConsSitNFe(const std::string& chave, const std::string& cStat,
                          const std::string& xMotivo, const std::string& nProt) {
    return "<retConsSitNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">"
           "<tpAmb>2</tpAmb><verAplic>T1</verAplic><cStat>" +
           cStat + "</cStat><xMotivo>" + xMotivo +
           "</xMotivo><cUF>35</cUF><dhRecbto>2026-12-01T10:00:00-03:00</dhRecbto><chNFe>" + chave +
           "</chNFe><protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>T1</verAplic>"
           "<chNFe>" +
           chave + "</chNFe><dhRecbto>2026-12-01T10:00:00-03:00</dhRecbto><nProt>" + nProt +
           "</nProt><digVal>ZGlnZXN0bw==</digVal><cStat>100</cStat>"
           "<xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe></retConsSitNFe>";
}

// One SEFAZ test server and one installation are built once for the whole suite and shared by its
// tests through static pointers; chaves maps each filed note number to its access key, used to set
// answers and to recognise requests.
class ConsultarSefaz : public ::testing::Test {
protected:
    static inline teste::ServidorSefazTeste* servidor = nullptr;
    static inline teste::InstalacaoJanela* amb = nullptr;
    static inline std::map<int, std::string> chaves;  // by note number

    static void SetUpTestSuite() {
        // The server is built first because secoesSefaz derives the installation's settings
        // sections from it.
        servidor = new teste::ServidorSefazTeste(teste::opcoesServidor(pkiTeste().servidor));
        amb = new teste::InstalacaoJanela("", true, "Ambiente=2\nVersao=1\nVerificar=1\n",
                                          teste::secoesSefaz(*servidor));
        amb->abre();
        std::vector<std::pair<std::string, std::string>> arquivos;
        // Notes 301 to 303 are filed as entries and 401 as an exit, per the flag passed to nfe;
        // each key is kept for the tests.
        for (const auto& [numero, entrada] :
             {std::pair{301, true}, {302, true}, {303, true}, {401, false}}) {
            const auto nota = amb->nfe(static_cast<std::uint32_t>(numero), entrada);
            chaves[numero] = nota.chave;
            arquivos.emplace_back("n" + std::to_string(numero) + ".xml", nota.xml);
        }
        // Filed unverified ("Consultar Protocolo no SEFAZ" off for this run):
        // what the command stores is then the only answer on file.
        amb->aoDialogo = [](QDialog& opcoes) {
            opcoes.findChild<QCheckBox*>(QStringLiteral("chkVerificar"))->setChecked(false);
            opcoes.accept();
            return static_cast<int>(QDialog::Accepted);
        };
        amb->arquiva(arquivos);
        amb->aoDialogo = nullptr;
    }

    // The installation is deleted before the server it was set up to reach.
    static void TearDownTestSuite() {
        delete amb;
        amb = nullptr;
        delete servidor;
        servidor = nullptr;
    }

    // The grid of the document chosen, searched, with the notes `numeros`
    // selected.
    static Grade& seleciona(int documento, const std::vector<int>& numeros) {
        // documento 0 shows entries (grid sfnetne) and 1 exits (sfnetns); the events are served
        // before the search command is triggered.
        JanelaPrincipal& janela = *amb->janela;
        janela.rdGrpTipoNfe->setCurrentIndex(documento);
        janela.faixa().selecionaAba(QStringLiteral("NF-e"));
        QApplication::processEvents();
        janela.comando(QStringLiteral("btnPesqN"))->trigger();
        Grade& g = *janela.grade(documento == 0 ? "sfnetne" : "sfnetns");
        // The grid is shared across tests, so an earlier selection is cleared or it would add
        // notes to the request.
        g.visao().selectionModel()->clear();
        for (const int numero : numeros) {
            const int linha = linhaDaNota(g, numero);
            // linhaDaNota has already recorded the failure; the note is skipped so only found rows
            // are selected.
            if (linha < 0) continue;
            // Select | Rows adds the row to the selection and also moves the current index, so the
            // last note listed ends as the current row.
            g.visao().selectionModel()->setCurrentIndex(
                g.modelo().index(linha, 0),
                QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        return g;
    }

    // Scans for the row whose NR_NOTA text equals the number; when none does it records a failure
    // and returns -1, which callers check.
    static int linhaDaNota(Grade& g, int numero) {
        for (int linha = 0; linha < g.modelo().rowCount(); ++linha) {
            if (celula(g, linha, "NR_NOTA") == QString::number(numero)) return linha;
        }
        ADD_FAILURE() << "sem a nota " << numero;
        return -1;
    }

    static QString celula(Grade& g, int linha, const std::string& campo) {
        return g.modelo().texto(linha, g.definicao().indice(campo));
    }

    // Collects the keys of every request the server has received, checking that each is a
    // consSitNFe message, valid against its schema whenever one was checked, and sent under a
    // client certificate whose subject contains the company's CNPJ.
    static std::set<std::string> chavesPedidas() {
        std::set<std::string> pedidas;
        for (const auto& p : servidor->pedidos()) {
            EXPECT_EQ(p.raizMensagem, "consSitNFe");
            EXPECT_TRUE(p.schemaValido || !p.schemaVerificado) << p.erroSchema;
            EXPECT_NE(p.sujeitoCliente.find(teste::kEmpresaPropria), std::string::npos);
            const auto inicio = p.mensagem.find("<chNFe>");
            // inicio + 7 skips the seven characters of <chNFe>, and the next 44 characters are
            // taken as the key.
            if (inicio != std::string::npos) pedidas.insert(p.mensagem.substr(inicio + 7, 44));
        }
        return pedidas;
    }
};

TEST_F(ConsultarSefaz, TheSelectedEntryNotesTakeTheStatusAndProtocolSefazAnswers) {
    servidor->respostaConsulta(
        chaves[301],
        retConsSitNFe(chaves[301], "100", "Autorizado o uso da NF-e", "135260000000301"));
    servidor->respostaConsulta(
        chaves[302],
        retConsSitNFe(chaves[302], "101", "Cancelamento de NF-e homologado", "135260000000302"));
    Grade& g = seleciona(0, {301, 302});
    // Requests are counted from here, since earlier tests in the suite leave theirs in the
    // server's list.
    const std::size_t pedidosAntes = servidor->pedidos().size();

    amb->janela->comando(QStringLiteral("btnConsultarNFe"))->trigger();

    EXPECT_TRUE(amb->caixas.empty()) << amb->caixas.front().texto.toStdString();
    EXPECT_EQ(servidor->pedidos().size() - pedidosAntes, 2U);
    EXPECT_EQ(chavesPedidas(), (std::set<std::string>{chaves[301], chaves[302]}));
    const struct {
        int numero;
        QString situacao;
        QString protocolo;
        std::int64_t stNfe;
    } casos[] = {
        {301, "Autorizada", "135260000000301", 100},
        {302, "Cancelada", "135260000000302", 101},
        {303, "Não verificada", "", 999},  // not selected: never asked
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.numero);
        const int linha = linhaDaNota(g, caso.numero);
        ASSERT_GE(linha, 0);
        // Each note is checked in the grid, where the status reads as text, and in the database,
        // where it equals the cStat its answer carried.
        EXPECT_EQ(celula(g, linha, "ST_NFE"), caso.situacao);
        EXPECT_EQ(amb->conexao().inteiro("SELECT st_nfe FROM snfetne WHERE nr_nota = :n",
                                         {{"n", caso.numero}}),
                  caso.stNfe);
        if (!caso.protocolo.isEmpty()) {
            EXPECT_EQ(celula(g, linha, "NR_PROTOCOLO"), caso.protocolo);
        }
    }
    // The cancelled note keeps the answer as its cancellation.
    EXPECT_EQ(amb->conexao().inteiro(
                  "SELECT count(*) FROM snfetnef f JOIN snfetne n ON n.id_nota = f.id_nota "
                  "WHERE n.nr_nota = :n AND f.df_xmlcan IS NOT NULL",
                  {{"n", 302}}),
              1);
}

TEST_F(ConsultarSefaz, OnExitsTheExitNoteIsConsultedAndKeepsTheWholeAnswer) {
    const std::string resposta =
        retConsSitNFe(chaves[401], "100", "Autorizado o uso da NF-e", "135260000000401");
    servidor->respostaConsulta(chaves[401], resposta);
    Grade& g = seleciona(1, {401});
    const std::size_t pedidosAntes = servidor->pedidos().size();

    amb->janela->comando(QStringLiteral("btnConsultarNFe"))->trigger();

    EXPECT_TRUE(amb->caixas.empty()) << amb->caixas.front().texto.toStdString();
    ASSERT_EQ(servidor->pedidos().size() - pedidosAntes, 1U);
    EXPECT_NE(servidor->pedidos().back().mensagem.find(chaves[401]), std::string::npos);
    const int linha = linhaDaNota(g, 401);
    ASSERT_GE(linha, 0);
    EXPECT_EQ(celula(g, linha, "ST_NFE"), "Autorizada");
    // The consulted note must still be the focused row after the command.
    EXPECT_EQ(g.linhaFocada(), linha);
    const Resultado r = amb->conexao().consulta(
        "SELECT nr_protocolo, ds_protocolo FROM snfetns WHERE nr_nota = :n", {{"n", 401}});
    // The protocol number is stored alone, while ds_protocolo keeps the answer text, recognised
    // here by a cStat element it contains.
    EXPECT_EQ(bytesDe(r.linhas.at(0).at(0)), "135260000000401");
    EXPECT_NE(bytesDe(r.linhas.at(0).at(1)).find("<cStat>100</cStat>"), std::string::npos);
    // The choice goes back to entries so later tests on the shared installation start from it.
    amb->janela->rdGrpTipoNfe->setCurrentIndex(0);
}

// With consultation on but nothing to consult with, the command says what is
// missing and where it is set, instead of ending as if SEFAZ had been asked.
TEST(ConsultarSefazSemConfiguracao, SaysWhatIsMissingAndWhereToSetIt) {
    const std::string cnpj = teste::kEmpresaPropria;
    const struct {
        const char* caso;
        std::string secoes;
        std::vector<const char*> dizeres;
    } casos[] = {
        {"no certificate",
         "",
         {"Nenhum certificado digital configurado", "Empresas e certificados"}},
        {"no service at the address",
         "[Certificados]\nLibSSL=9\nCNPJ_PADRAO=" + cnpj + "\n" + cnpj +
             "_C=" + pkiTeste().cliente.pfx.string() + "\n" + cnpj +
             "_P=" + segredoParaIni(codifica(pkiTeste().cliente.senha, kChavePadrao)) +
             "\n[WebServices]\nCAFile=" + pkiTeste().caPem.string() +
             "\nNFeConsultaProtocolo4=https://127.0.0.1:1/ws\n",
         {"O SEFAZ não foi consultado para 1 documento(s)", "Erro na consulta", "SEFAZ"}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caso);
        // Each case builds its own installation with Verificar=1, so the outcome depends only on
        // the sections the case supplies.
        teste::InstalacaoJanela amb("", true, "Ambiente=2\nVersao=1\nVerificar=1\n", caso.secoes);
        amb.abre();
        // Filing still runs with verification unchecked in the options dialog, leaving one note
        // for the command to consult.
        amb.aoDialogo = [](QDialog& opcoes) {
            opcoes.findChild<QCheckBox*>(QStringLiteral("chkVerificar"))->setChecked(false);
            opcoes.accept();
            return static_cast<int>(QDialog::Accepted);
        };
        amb.arquiva({{"n.xml", amb.nfe(901, true).xml}});
        amb.aoDialogo = nullptr;
        JanelaPrincipal& janela = *amb.janela;
        janela.rdGrpTipoNfe->setCurrentIndex(0);
        janela.faixa().selecionaAba(QStringLiteral("NF-e"));
        QApplication::processEvents();
        janela.comando(QStringLiteral("btnPesqN"))->trigger();
        Grade& g = *janela.grade("sfnetne");
        ASSERT_EQ(g.modelo().rowCount(), 1);
        g.focaLinha(0);
        // Boxes from filing and searching are discarded so the one counted next is the command's.
        amb.caixas.clear();

        janela.comando(QStringLiteral("btnConsultarNFe"))->trigger();

        ASSERT_EQ(amb.caixas.size(), 1U);
        for (const char* dizer : caso.dizeres) {
            EXPECT_TRUE(amb.caixas[0].texto.contains(QString::fromUtf8(dizer)))
                << amb.caixas[0].texto.toStdString();
        }
        // The note keeps the 999 it was filed with, so a failed consultation stores no status.
        EXPECT_EQ(amb.conexao().inteiro("SELECT st_nfe FROM snfetne"), 999);
        amb.fecha();
    }
}

}  // namespace
}  // namespace fiscora
