// The "Mensagens" page over a database of its own: messages of a period, the
// focused one's fields and body, deletion by period after asking (the entry
// notes only lose their reference), failures shown and the progress window
// hidden on every path; the body pane never reads what a message names.

#include "ui/paginas/pagina_mensagens.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QMessageBox>
#include <QTextDocument>
#include <QToolButton>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "core/datas.h"
#include "core/progresso.h"
#include "janela_teste.h"
#include "support/banco_teste.h"
#include "support/pasta_temporaria.h"
#include "ui/comum/prompt_janela.h"
#include "ui/faixa/faixa.h"
#include "ui/grade/grade.h"
#include "ui/paginas/navegador_mensagem.h"

namespace fiscora {
namespace {

// Tests the messages page on a fresh test database, then its body viewer on its own and its tab in
// the main window. dia and hora build date-only and time-only values in the form the message key
// uses. The fixture seeds four messages keyed by date, time and sequence and three entry notes
// that point to the March ones. It records every progress call in ProgressoGravado and sends each
// message box through the prompt into caixas, answering with resposta. Tests act through the
// page's buttons, then compare the grid rows, the detail fields, the progress calls and what
// remains in snfetm and snfetne.
DataHora dia(int d) {
    return DataHora{2024, 3, d, 0, 0, 0};
}
// Time values carry the date 1 January 1900, so only the hour and minute vary; minutes default to
// 0.
DataHora hora(int h, int m = 0) {
    return DataHora{1900, 1, 1, h, m, 0};
}

// Every call, in order: "Exibir:<texto>" or "Ocultar".
class ProgressoGravado final : public Progress {
public:
    std::vector<std::string> chamadas;
    // Holds whether the last call left the window shown, so a test can prove it was hidden even on
    // a failing path.
    bool visivel = false;

    void exibe(int, std::string_view texto, bool) override {
        chamadas.push_back("Exibir:" + std::string(texto));
        visivel = true;
    }
    void avanca() override {}
    void oculta() override {
        chamadas.emplace_back("Ocultar");
        visivel = false;
    }
};

// Messages of 5, 6 and 9 March 2024 and of today; entry notes 1, 2 and 3
// came in the March ones.
class PaginaMensagensTest : public teste::ComBancoTeste {
protected:
    void SetUp() override {
        banco.criaEsquema();
        emTransacao(conexao(), [&] {
            insereMensagem(dia(5), hora(10), 1, "<p>Segue a <b>NF-e 101</b></p>");
            insereMensagem(dia(6), hora(11), 2, "Linha 1\nLinha 2");
            insereMensagem(dia(9), hora(8), 3, "c");
            insereMensagem(dataHoraDoDia(hoje()), hora(7), 4, "de hoje");
            // Note id points to the message of day d, hour h and sequence sq: notes 1, 2 and 3
            // point to the messages of 5, 6 and 9 March.
            for (const auto& [id, d, h, sq] :
                 {std::tuple{1, 5, 10, 1}, {2, 6, 11, 2}, {3, 9, 8, 3}}) {
                conexao().executa(
                    "INSERT INTO snfetne (id_nota, dt_msg, hr_msg, sq_msg) "
                    "VALUES (:id, :dt, :hr, :sq)",
                    {{"id", std::int64_t{id}},
                     {"dt", dia(d)},
                     {"hr", hora(h)},
                     {"sq", std::int64_t{sq}}});
            }
        });
        // Every dialog is treated as a QMessageBox; a dynamic_cast to a reference throws bad_cast
        // if the page opens any other kind. The answer is resposta, which is Yes unless a test
        // changes it.
        prompt.defineExecutor([this](QDialog& d) {
            auto& box = dynamic_cast<QMessageBox&>(d);
            caixas.push_back({box.windowTitle(), box.text()});
            return static_cast<int>(resposta);
        });
        pagina = std::make_unique<PaginaMensagens>(conexao(), prompt, progresso);
    }

    // The sent time is one hour earlier at minute 58, so hora(10) gives 09:58, which the detail
    // shows under "Enviada em"; the subject is "NF-e " followed by the sequence.
    void insereMensagem(const DataHora& dt, const DataHora& hr, int sq, const std::string& corpo) {
        conexao().executa(
            "INSERT INTO snfetm (dt_msg, hr_msg, sq_msg, ds_from, ds_to, ds_assunto, dt_envio, "
            "hr_envio, tp_status, ds_msg) VALUES (:dt, :hr, :sq, 'fornecedor@alfa.com.br', "
            "'nfe@propria.com.br', :assunto, :dt, :envio, 'N', :corpo)",
            {{"dt", dt},
             {"hr", hr},
             {"sq", std::int64_t{sq}},
             {"assunto", "NF-e " + std::to_string(sq)},
             {"envio", hora(hr.hora - 1, 58)},
             {"corpo", corpo}});
    }

    void periodo(int de, int ate) {
        pagina->dtInicial().setDate(QDate(2024, 3, de));
        pagina->dtFinal().setDate(QDate(2024, 3, ate));
    }

    int linhas() { return pagina->grade().modelo().rowCount(); }

    // Per note, the day of the message it points to (0: none).
    std::vector<int> mensagensDasNotas() {
        std::vector<int> dias;
        // A null dt_msg means the note lost its reference, and it is counted as 0.
        for (const auto& l :
             conexao().consulta("SELECT dt_msg FROM snfetne ORDER BY id_nota").linhas) {
            dias.push_back(std::holds_alternative<Nulo>(l[0]) ? 0 : std::get<DataHora>(l[0]).dia);
        }
        return dias;
    }

    std::int64_t mensagens() { return conexao().inteiro("SELECT COUNT(*) FROM snfetm"); }

    // Blank means the four labelled fields and the body pane are all empty.
    bool detalheEmBranco() {
        for (const char* rotulo : {"Remetente", "Assunto", "Enviada em", "Status"}) {
            if (!pagina->detalhe(QString::fromUtf8(rotulo)).isEmpty()) return false;
        }
        return pagina->navegador().toPlainText().isEmpty();
    }

    PromptJanela prompt;
    ProgressoGravado progresso;
    std::vector<teste::CaixaVista> caixas;
    QMessageBox::StandardButton resposta = QMessageBox::Yes;
    std::unique_ptr<PaginaMensagens> pagina;
};

// A search must show the progress once and hide it once; any other sequence means it was left
// shown or shown twice.
const std::vector<std::string> kBuscaCompleta = {"Exibir:Carregando registros...", "Ocultar"};

TEST_F(PaginaMensagensTest, SearchesThePeriodAndShowsTheFocusedMessage) {
    // 5..9 covers the three March messages, 6..6 covers one, and 10..31 covers none, so the detail
    // must be blank exactly when the result is empty.
    const struct { int de, ate, linhas; } casos[] = {{5, 9, 3}, {6, 6, 1}, {10, 31, 0}};
    for (const auto& c : casos) {
        SCOPED_TRACE(std::to_string(c.de) + ".." + std::to_string(c.ate));
        progresso.chamadas.clear();
        periodo(c.de, c.ate);
        pagina->btnPesquisar().trigger();
        EXPECT_EQ(linhas(), c.linhas);
        EXPECT_EQ(progresso.chamadas, kBuscaCompleta);
        EXPECT_EQ(detalheEmBranco(), c.linhas == 0);
    }
    EXPECT_TRUE(caixas.empty());

    // The first row is focused after a search; its fields as the grid shows them.
    periodo(5, 9);
    pagina->btnPesquisar().trigger();
    EXPECT_EQ(pagina->detalhe("Remetente"), "fornecedor@alfa.com.br");
    EXPECT_EQ(pagina->detalhe("Assunto"), "NF-e 1");
    EXPECT_EQ(pagina->detalhe("Enviada em"), "05/03/2024 09:58:00");
    EXPECT_EQ(pagina->detalhe("Recebida em"), "05/03/2024 10:00:00");
    EXPECT_EQ(pagina->detalhe("Status"), "NFE");
    EXPECT_EQ(pagina->grade().modelo().texto(0, gradeMensagens().indice("TP_STATUS")), "NFE");
    // The HTML body is rendered, so its plain text keeps the words without the tags.
    EXPECT_EQ(pagina->navegador().toPlainText(), "Segue a NF-e 101");
    // A plain-text body keeps its line breaks.
    pagina->grade().visao().setCurrentIndex(pagina->grade().modelo().index(1, 0));
    EXPECT_EQ(pagina->navegador().toPlainText(), "Linha 1\nLinha 2");
    // With no current row, every detail field and the body are cleared.
    pagina->grade().visao().setCurrentIndex({});
    EXPECT_TRUE(detalheEmBranco());

    // Redefinir sets both dates to today and searches again, which finds only today's message.
    pagina->btnRedefinir().trigger();
    EXPECT_EQ(pagina->dtInicial().date(), QDate::currentDate());
    EXPECT_EQ(pagina->dtFinal().date(), QDate::currentDate());
    ASSERT_EQ(linhas(), 1);
    EXPECT_EQ(pagina->navegador().toPlainText(), "de hoje");
}

TEST_F(PaginaMensagensTest, EliminarDetachesTheNotesAndDeletesOnlyThePeriodAfterAsking) {
    periodo(5, 6);
    pagina->btnPesquisar().trigger();
    ASSERT_EQ(linhas(), 2);

    // When the answer is No, the question is the only effect: no progress is shown and both tables
    // stay as they were.
    resposta = QMessageBox::No;
    progresso.chamadas.clear();
    pagina->btnEliminar().trigger();
    ASSERT_EQ(caixas.size(), 1U);
    EXPECT_EQ(caixas[0].titulo, QString::fromUtf8("Confirmação"));
    EXPECT_EQ(caixas[0].texto,
              QString::fromUtf8("ATENÇÃO: \nA referência entre as notas e a mensagem será "
                                "eliminada porém as notas NÃO SERÃO excluídas.\nDeseja "
                                "realmente eliminar a mensagem ? "));
    EXPECT_TRUE(progresso.chamadas.empty());
    EXPECT_EQ(mensagens(), 4);
    EXPECT_EQ(mensagensDasNotas(), (std::vector<int>{5, 6, 9}));
    EXPECT_EQ(linhas(), 2);

    resposta = QMessageBox::Yes;
    pagina->btnEliminar().trigger();
    EXPECT_EQ(caixas.size(), 2U);  // the question only
    // The deletion and the search after it each show and hide the progress once.
    EXPECT_EQ(progresso.chamadas,
              (std::vector<std::string>{"Exibir:Excluíndo registros...", "Ocultar",
                                        "Exibir:Carregando registros...", "Ocultar"}));
    EXPECT_EQ(linhas(), 0);
    EXPECT_TRUE(detalheEmBranco());
    EXPECT_EQ(mensagens(), 2);
    // The messages of 5 and 6 March are gone and notes 1 and 2 point nowhere, while note 3 still
    // points to 9 March.
    EXPECT_EQ(mensagensDasNotas(), (std::vector<int>{0, 0, 9}));
}

TEST_F(PaginaMensagensTest, AFailedDeletionShowsTheErrorAndChangesNothing) {
    // Something else still refers to the message of 6 March: the DELETE
    // fails after the notes were detached, and all of it is rolled back.
    banco.executa(
        {"CREATE TABLE ref_msg (dt_msg TIMESTAMP, hr_msg TIME, sq_msg INTEGER, "
         "FOREIGN KEY (dt_msg, hr_msg, sq_msg) REFERENCES snfetm)"});
    conexao().executa("INSERT INTO ref_msg VALUES (:dt, :hr, 2)",
                      {{"dt", dia(6)}, {"hr", hora(11)}});
    periodo(5, 6);
    // No search comes first: the deletion uses the dates set on the page, and the two boxes are
    // the question and then the error.
    pagina->btnEliminar().trigger();
    ASSERT_EQ(caixas.size(), 2U);
    EXPECT_EQ(caixas[1].titulo, "Erro");
    EXPECT_TRUE(caixas[1].texto.startsWith(QString::fromUtf8("Erro na exclusão da mensagem !\n")))
        << caixas[1].texto.toStdString();
    // The progress window is hidden again even though the deletion failed.
    EXPECT_FALSE(progresso.visivel);
    EXPECT_EQ(mensagens(), 4);
    EXPECT_EQ(mensagensDasNotas(), (std::vector<int>{5, 6, 9}));
    EXPECT_EQ(linhas(), 2);  // searched again
}

TEST_F(PaginaMensagensTest, AFailedSearchHidesTheProgressAndBlanksTheDetail) {
    periodo(5, 9);
    pagina->btnPesquisar().trigger();
    ASSERT_FALSE(detalheEmBranco());
    // The constraint is dropped first so the table can be dropped; after that the next search
    // fails in the database.
    banco.executa({"ALTER TABLE snfetne DROP CONSTRAINT R_SNFeTM_SNFeTN", "DROP TABLE snfetm"});
    progresso.chamadas.clear();
    pagina->btnPesquisar().trigger();
    ASSERT_EQ(caixas.size(), 1U);
    EXPECT_EQ(caixas[0].titulo, "Erro");
    EXPECT_EQ(progresso.chamadas, kBuscaCompleta);
    EXPECT_EQ(linhas(), 0);
    EXPECT_TRUE(detalheEmBranco());
}

// The key is the date, the time and the sequence together: a page that ends
// inside a run of equal dates and times goes on with the next sequence.
TEST_F(PaginaMensagensTest, MessagesSharingDateAndTimeAreReadPageByPage) {
    // Three runs of 70 messages each share a date and a time, 210 rows in all.
    emTransacao(conexao(), [&] {
        for (const auto& [d, h] : {std::pair{20, 8}, {20, 9}, {21, 8}}) {
            for (int sq = 1; sq <= 70; ++sq) insereMensagem(dia(d), hora(h), sq, "x");
        }
    });
    periodo(20, 21);
    pagina->btnPesquisar().trigger();
    QApplication::processEvents();  // the count follows the first page
    ModeloConsulta& m = pagina->grade().modelo();
    EXPECT_EQ(m.totalLinhas(), 210);
    EXPECT_EQ(m.rowCount(), 210);
    // Only the first page is read after the search, even though the count already covers all 210
    // rows; leLinhas then reads the rest.
    EXPECT_EQ(m.linhasLidas(), ModeloConsulta::kTamanhoPagina);
    m.leLinhas(0, m.rowCount() - 1);
    ASSERT_EQ(m.linhasLidas(), 210);
    // 210 different date, time and sequence keys across 210 rows means no row was read twice and
    // none was skipped at a page boundary.
    std::set<QString> chaves;
    for (int linha = 0; linha < m.rowCount(); ++linha) {
        QStringList chave;
        for (const char* campo : {"DT_MSG", "HR_MSG", "SQ_MSG"})
            chave << m.texto(linha, gradeMensagens().indice(campo));
        chaves.insert(chave.join(QLatin1Char(' ')));
    }
    EXPECT_EQ(chaves.size(), 210U);
    // The last row is the last sequence of the last run, which confirms the order is date, then
    // time, then sequence.
    EXPECT_EQ(m.texto(209, gradeMensagens().indice("SQ_MSG")), "70");
    EXPECT_EQ(m.texto(209, gradeMensagens().indice("DT_MSG")), "21/03/2024");
    EXPECT_TRUE(caixas.empty());
}

// Whatever a body names is never read: the network, a local file or the
// program's resources; only what it carries inline (data: URLs) is shown.
TEST(NavegadorMensagem, ReadsNothingTheBodyNames) {
    // A real local file whose contents would come back if the viewer read it.
    teste::PastaTemporaria pasta;
    const auto arquivo = pasta.escreve("imagem.png", "conteudo local");
    NavegadorMensagem navegador;
    // The body names a remote image and the local file, yet its text must still show.
    navegador.mostra(QStringLiteral("<p>Segue a nota</p><img src=\"http://rastreio.invalid/p.png\">"
                                    "<img src=\"") +
                     QUrl::fromLocalFile(QString::fromStdString(arquivo.string())).toString() +
                     QStringLiteral("\">"));
    EXPECT_TRUE(navegador.toPlainText().contains(QStringLiteral("Segue a nota")));

    const struct {
        const char* caso;
        QUrl url;
        QByteArray esperado;
    } casos[] = {
        {"http", QUrl(QStringLiteral("http://rastreio.invalid/p.png")), {}},
        {"https", QUrl(QStringLiteral("https://rastreio.invalid/estilo.css")), {}},
        {"local file", QUrl::fromLocalFile(QString::fromStdString(arquivo.string())), {}},
        {"bare path", QUrl(QString::fromStdString(arquivo.string())), {}},
        {"resource",
         QUrl(QStringLiteral("qrc:/qt-project.org/styles/commonstyle/images/up-16.png")),
         {}},
        {"inline", QUrl(QStringLiteral("data:text/plain;base64,T2zh")), QByteArray("Ol\xe1")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // loadResource answers empty in every case, inline data included; the document's resource
        // lookup returns bytes only for the data: URL, for both images and style sheets.
        EXPECT_EQ(navegador.loadResource(QTextDocument::ImageResource, c.url).toByteArray(),
                  QByteArray());
        for (const int tipo : {QTextDocument::ImageResource, QTextDocument::StyleSheetResource}) {
            EXPECT_EQ(navegador.document()->resource(tipo, c.url).toByteArray(), c.esperado);
        }
    }
}

// In the main window: the tab "Mensagens" shows the page, its search runs on
// entering it, the ribbon holds its commands and the grid tools act on its grid.
TEST(JanelaMensagens, TheTabShowsTheMessagesOfThePeriod) {
    teste::InstalacaoJanela amb;
    amb.abre();
    // The row is inserted after the window opens, so it shows only if entering the tab runs the
    // search.
    amb.conexao().executa(
        "INSERT INTO snfetm (dt_msg, hr_msg, sq_msg, tp_status, ds_msg) "
        "VALUES (:dt, :hr, 1, 'N', 'corpo')",
        {{"dt", dataHoraDoDia(hoje())}, {"hr", hora(9)}});
    amb.janela->faixa().selecionaAba(QStringLiteral("Mensagens"));
    QApplication::processEvents();
    PaginaMensagens& pagina = *amb.janela->paginaMensagens();
    ASSERT_EQ(amb.janela->gradeAtual(), &pagina.grade());
    EXPECT_EQ(pagina.grade().modelo().rowCount(), 1);
    EXPECT_EQ(pagina.navegador().toPlainText(), "corpo");
    for (const char* nome : {"btnPesqM", "btnLimparFiltroM", "btnEliminaM"}) {
        // Each ribbon button is named "btn_" followed by the command's name, and it carries that
        // command as its default action.
        auto* botao = amb.janela->findChild<QToolButton*>(QStringLiteral("btn_") + nome);
        ASSERT_NE(botao, nullptr) << nome;
        EXPECT_TRUE(botao->isVisible()) << nome;
        EXPECT_EQ(botao->defaultAction(), amb.janela->comando(QString::fromLatin1(nome)));
    }
    EXPECT_EQ(amb.janela->comando(QStringLiteral("btnEliminaM"))->toolTip(),
              "Exclui as mensagens recebidas por email");
    // btnToolsFiltro acts on the current grid, which the earlier check showed to be this page's
    // grid, turning its filter row on and then off.
    amb.janela->comando(QStringLiteral("btnToolsFiltro"))->trigger();
    EXPECT_TRUE(pagina.grade().filtroVisivel());
    amb.janela->comando(QStringLiteral("btnToolsFiltro"))->trigger();
    EXPECT_FALSE(pagina.grade().filtroVisivel());
    EXPECT_TRUE(amb.caixas.empty());
    amb.fecha();
}

}  // namespace
}  // namespace fiscora
