// The manifestation events against the test server's event service (every
// request validated against the official schema and its signature
// verified), what each answer does to the manifest row and its history, and
// the ERP hand-off queue.

#include "manifesto/manifestacao_destinatario.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "db/identificador.h"
#include "destinadas_teste.h"
#include "intake/importa_nfe.h"
#include "intake/notas_destinadas.h"
#include "manifesto/integracao_erp.h"

namespace fiscora {
namespace {

using namespace std::chrono_literals;
using teste::DestinadasTeste;
using teste::kEmpresaDestinada;
using ::testing::HasSubstr;

// A prompt with a person who answers "No" and gives no text.
class PromptNao final : public Prompt {
public:
    // Every question passed to confirma, in order, so a test can check what the person was asked.
    std::vector<std::string> perguntas;
    void erro(std::string_view, std::string_view) override {}
    void informacao(std::string_view, std::string_view) override {}
    // Always declines, which is the answer that must stop a send.
    bool confirma(std::string_view texto, bool) override {
        perguntas.emplace_back(texto);
        return false;
    }
    Resposta escolhe(std::string_view, Resposta) override { return Resposta::Nao; }
    std::optional<std::string> pedeTexto(std::string_view, std::string_view,
                                         std::string_view) override {
        return std::nullopt;
    }
};

class Manifestacao : public DestinadasTeste {
protected:
    // A context over the fixture's environment and session whose clock reads the test server's
    // time, so recorded event times follow the server's clock.
    ContextoManifestacao contexto() {
        ContextoManifestacao c{ambiente, *sessao};
        c.agora = [this] { return std::chrono::system_clock::time_point(servidor.agora()); };
        return c;
    }

    // A manifest row as the distribution writes it (flags 'N').
    std::int64_t linha(const std::string& chave, const char* flag = "N") {
        // Inserts a manifest row with a new id from the gn_snfetnm_id_nota generator: number 900,
        // st_nfe 1, st_manifesto 0, and both fg_ciencia and fg_confirmacao set to flag.
        return insereComIdentificador(conexao(), "snfetnm", "id_nota", "gn_snfetnm_id_nota",
                                      {{"nr_chave", chave},
                                       {"nr_nota", std::int64_t{900}},
                                       {"nr_cnpjd", std::string(kEmpresaDestinada)},
                                       {"st_nfe", std::int64_t{1}},
                                       {"st_manifesto", std::int64_t{0}},
                                       {"fg_ciencia", std::string(flag)},
                                       {"fg_confirmacao", std::string(flag)}});
    }

    // A fresh one-item NF-e key for the destination company at each call, so each case works on
    // its own row.
    std::string chave() {
        gerador::OpcoesNFe o;
        o.destinatario = kEmpresaDestinada;
        o.itens = 1;
        return gerador.geraNFe(o).chave;
    }

    // The row's st_nfe, st_manifesto and fg_ciencia plus its count of history rows in snfetnme.
    // The defaulted == lets a whole expected state be checked in one EXPECT_EQ.
    struct Estado {
        std::int64_t stNfe, stManifesto;
        std::string ciencia;
        std::int64_t historico;
        bool operator==(const Estado&) const = default;
    };
    Estado estado(std::int64_t id) {
        const Resultado r = conexao().consulta(
            "SELECT st_nfe, st_manifesto, fg_ciencia FROM snfetnm WHERE id_nota = :id",
            {{"id", id}});
        return {inteiroDe(r.linhas.at(0)[0]), inteiroDe(r.linhas.at(0)[1]),
                bytesDe(r.linhas.at(0)[2]),
                conta("SELECT COUNT(*) FROM snfetnme WHERE id_nota = :id", {{"id", id}})};
    }

    // Checks every envEvento request the server received: schema checked and valid, signature
    // valid, and cOrgao 91. Other requests are skipped.
    void esperaPedidosValidos() {
        for (const auto& p : servidor.pedidos()) {
            if (p.raizMensagem != "envEvento") continue;
            EXPECT_TRUE(p.schemaVerificado && p.schemaValido) << p.erroSchema;
            EXPECT_TRUE(p.assinaturaValida) << p.erroAssinatura;
            EXPECT_THAT(p.mensagem, HasSubstr("<cOrgao>91</cOrgao>"));
        }
    }
};

TEST_F(Manifestacao, EachAnswerToAnAwarenessSetsTheRowAsTheServiceSaid) {
    struct Caso {
        const char* cStat;
        Estado esperado;
    };
    // 135 and 136 set awareness with one history row, and 573 sets it without one. 650 sets st_nfe
    // 3 and leaves the manifest empty, and 596 changes nothing.
    const Caso casos[] = {
        {"135", {1, kCiencia, "S", 1}},         {"136", {1, kCiencia, "S", 1}},
        {"573", {1, kCiencia, "S", 0}},          // registered before: no history row
        {"650", {3, kSemManifestacao, "N", 0}},  // cancelled note
        {"596", {1, kSemManifestacao, "N", 0}},  // refused: unchanged
    };
    ContextoManifestacao c = contexto();
    for (const Caso& caso : casos) {
        const std::string k = chave();
        const std::int64_t id = linha(k);
        servidor.proximosEventos({caso.cStat});
        // manifestaLinha returns true for every one of these answers, including the cancelled note
        // and the refusal.
        EXPECT_TRUE(manifestaLinha(c, kCiencia, kEmpresaDestinada, k, id, ""));
        EXPECT_EQ(estado(id), caso.esperado) << caso.cStat;
    }
    esperaPedidosValidos();
    // One request per case: none of these answers is sent again.
    EXPECT_EQ(servidor.pedidos().size(), std::size(casos));
}

TEST_F(Manifestacao, AWrongOrganAnswerIsSentOnceMoreAndTheHistoryKeepsTheResendTime) {
    const std::string k = chave();
    const std::int64_t id = linha(k);
    servidor.proximosEventos({"657", "135"});
    int chamadas = 0;
    const auto inicio = servidor.agora();
    ContextoManifestacao c = contexto();
    // Each read of the clock is five minutes after the previous one, so the first send is stamped
    // inicio and the resend inicio + 5 min.
    c.agora = [&] {
        return std::chrono::system_clock::time_point(inicio + std::chrono::minutes(5 * chamadas++));
    };

    // Answered 657 and then 135, the event is sent twice and the result reports the resend with
    // the final 135.
    const ResultadoManifestacao r = enviaManifestacao(c, kEmpresaDestinada, k, kConfirmacao, "");
    EXPECT_TRUE(r.reenviado);
    EXPECT_EQ(r.cStat, "135");
    ASSERT_EQ(servidor.pedidos().size(), 2U);
    esperaPedidosValidos();

    servidor.proximosEventos({"657", "135"});
    // The clock is reset so the second round's resend is stamped inicio + 5 min again.
    chamadas = 0;
    ASSERT_TRUE(manifestaLinha(c, kConfirmacao, kEmpresaDestinada, k, id, ""));
    const Resultado h = conexao().consulta(
        "SELECT dt_evento, tp_operacao, cd_status, nr_protocolo FROM snfetnme "
        "WHERE id_nota = :id",
        {{"id", id}});
    // Both attempts leave a single history row, which holds the resend's time. Its minute is
    // compared with the local-time minute of inicio + 5 min.
    ASSERT_EQ(h.linhas.size(), 1U);
    const auto enviado = std::get<DataHora>(h.linhas[0][0]);
    const std::time_t t =
        std::chrono::system_clock::to_time_t(std::chrono::system_clock::time_point(inicio + 5min));
    std::tm local{};
    localtime_r(&t, &local);
    EXPECT_EQ(enviado.minuto, local.tm_min);
    EXPECT_EQ(bytesDe(h.linhas[0][1]), "1");
    EXPECT_EQ(bytesDe(h.linhas[0][2]), "135");
    // Operation "1", status 135 and the protocol number from the test server's answer.
    EXPECT_EQ(bytesDe(h.linhas[0][3]), "891240000000135");
}

TEST_F(Manifestacao, UnknownOperationOnAConfirmedSelectionAsksFirstAndNoSendsNothing) {
    const std::string k = chave();
    // Flags 'S' mark a row already confirmed, which is what makes the unknown-operation event ask
    // first.
    const std::int64_t id = linha(k, "S");
    PromptNao nao;
    AmbienteIntake comPessoa{conexao(), config, modos, nao, gerouLog};
    ContextoManifestacao c{comPessoa, *sessao};

    // manifestaLinhas returns 0 events sent. The person was asked once, with "CONFIRMAÇÃO DA
    // OPERAÇÃO" in the question, and the "No" answer stopped the send.
    EXPECT_EQ(manifestaLinhas(c, {id}, kDesconhecimento, true), 0);
    ASSERT_EQ(nao.perguntas.size(), 1U);
    EXPECT_THAT(nao.perguntas[0], HasSubstr("CONFIRMAÇÃO DA OPERAÇÃO"));
    // Operation not performed without a justification sends nothing either.
    EXPECT_EQ(manifestaLinhas(c, {id}, kNaoRealizada, true), 0);
    EXPECT_TRUE(servidor.pedidos().empty());
}

TEST_F(Manifestacao, VerificationReadsTheRegisteredEventsOnlyForRowsWithoutStoredFlags) {
    const std::string k = chave();
    // A manifest row inserted with neither flag column set, unlike linha, which always stores 'N'.
    const std::int64_t semFlags =
        insereComIdentificador(conexao(), "snfetnm", "id_nota", "gn_snfetnm_id_nota",
                               {{"nr_chave", k},
                                {"nr_cnpjd", std::string(kEmpresaDestinada)},
                                {"st_nfe", std::int64_t{1}}});
    const std::int64_t comN = linha(chave());
    // The protocol answer for this key lists a registered 210210 event with cStat 135.
    servidor.respostaConsulta(
        k,
        "<retConsSitNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">"
        "<tpAmb>2</tpAmb><verAplic>T</verAplic><cStat>100</cStat><xMotivo>Autorizado</xMotivo>"
        "<cUF>43</cUF><dhRecbto>2026-12-01T10:00:00-03:00</dhRecbto><chNFe>" +
            k +
            "</chNFe><procEventoNFe versao=\"1.00\"><evento versao=\"1.00\"><infEvento>"
            "<tpEvento>210210</tpEvento></infEvento></evento><retEvento versao=\"1.00\">"
            "<infEvento><cStat>135</cStat><tpEvento>210210</tpEvento></infEvento></retEvento>"
            "</procEventoNFe></retConsSitNFe>");
    ContextoManifestacao c = contexto();
    // The row with stored 'N' flags makes no query. The row without flags queries once and takes
    // awareness, st_manifesto kCiencia and fg_ciencia 'S', from the listed event.
    verificaEventosRegistrados(c, comN);
    EXPECT_TRUE(servidor.pedidos().empty());
    verificaEventosRegistrados(c, semFlags);
    ASSERT_EQ(servidor.pedidos().size(), 1U);
    EXPECT_EQ(estado(semFlags).stManifesto, kCiencia);
    EXPECT_EQ(estado(semFlags).ciencia, "S");
}

class ManifestacaoEntradas : public Manifestacao {
protected:
    ManifestacaoEntradas() { config.SEFAZ.Verificar = false; }

    // An incoming note filed by the importer.
    std::pair<std::int64_t, std::string> notaEntrada() {
        gerador::OpcoesNFe o;
        o.destinatario = kEmpresaDestinada;
        o.itens = 1;
        const auto doc = gerador.geraNFe(o);
        // Writes the note's XML into the fixture folder and imports it as an incoming note with
        // direction "M". Returns the snfetne id found by its key, together with the key.
        const auto arquivo = pasta.escreve(doc.chave + ".xml", doc.xml);
        std::string direcao = "M";
        bool jaExiste = false;
        EXPECT_TRUE(importaNFe(ambiente, arquivo, direcao, false, jaExiste, nullptr));
        return {conta("SELECT id_nota FROM snfetne WHERE nr_chave = :c", {{"c", doc.chave}}),
                doc.chave};
    }
};

TEST_F(ManifestacaoEntradas, AnIncomingNoteShowsTheManifestationOnlyWhenSefazRegisteredIt) {
    const auto [aceita, chaveAceita] = notaEntrada();
    const auto [recusada, chaveRecusada] = notaEntrada();
    servidor.proximosEventos({"135", "596"});
    ContextoManifestacao c = contexto();

    // Counts 1: only the note whose event was answered 135.
    EXPECT_EQ(manifestaNotasEntrada(c, {aceita, recusada}, kConfirmacao), 1);

    // Only the accepted note shows kConfirmacao; the refused one keeps st_manifesto 0.
    EXPECT_EQ(conta("SELECT st_manifesto FROM snfetne WHERE id_nota = :id", {{"id", aceita}}),
              kConfirmacao);
    EXPECT_EQ(conta("SELECT st_manifesto FROM snfetne WHERE id_nota = :id", {{"id", recusada}}), 0);
    // The manifest rows were made from the notes, with the attempts in their
    // history.
    for (const auto& k : {chaveAceita, chaveRecusada}) {
        // Each key now has a manifest row created from its note, with fg_download 'S' and the
        // company as nr_cnpjd, and one history row for its attempt.
        const auto id = idManifestoDaChave(conexao(), k);
        ASSERT_TRUE(id) << k;
        EXPECT_EQ(conta("SELECT COUNT(*) FROM snfetnme WHERE id_nota = :id", {{"id", *id}}), 1);
        EXPECT_EQ(conta("SELECT COUNT(*) FROM snfetnm WHERE id_nota = :id AND fg_download = 'S' "
                        "AND nr_cnpjd = :c",
                        {{"id", *id}, {"c", std::string(kEmpresaDestinada)}}),
                  1);
    }
    esperaPedidosValidos();
}

TEST_F(ManifestacaoEntradas, AnAnswerThatTheNoteIsCancelledMarksTheIncomingNoteCancelledToo) {
    struct Caso {
        const char* cStat;
        int codigo;
    };
    // 650 to an awareness and 651 to an unknown operation both mark the note as cancelled: 101 in
    // snfetne and 3 in snfetnm.
    const Caso casos[] = {{"650", kCiencia}, {"651", kDesconhecimento}};
    ContextoManifestacao c = contexto();
    for (const Caso& caso : casos) {
        const auto [id, chave] = notaEntrada();
        servidor.proximosEventos({caso.cStat});
        manifestaNotasEntrada(c, {id}, caso.codigo);
        EXPECT_EQ(conta("SELECT st_nfe FROM snfetne WHERE id_nota = :id", {{"id", id}}), 101)
            << caso.cStat;
        EXPECT_EQ(conta("SELECT st_nfe FROM snfetnm WHERE nr_chave = :c", {{"c", chave}}), 3)
            << caso.cStat;
    }
}

TEST_F(ManifestacaoEntradas, EveryPendingERPRequestIsAnsweredInOneRunAndTheRegisteredOnesGo) {
    std::vector<std::string> chaves;
    for (int i = 0; i < 4; ++i) chaves.push_back(notaEntrada().second);
    // Four requests, ids 1 to 4, for event 4 on the four imported notes, each left at cd_cstat
    // 999.
    for (int i = 0; i < 4; ++i) {
        conexao().executa(
            "INSERT INTO snfetnmqlv (id_nota, nr_chave, nr_cnpje, tp_evento, cd_orgao, cd_cstat) "
            "VALUES (:id, :chave, :cnpj, 4, 91, 999)",
            {{"id", std::int64_t{i + 1}},
             {"chave", chaves[static_cast<std::size_t>(i)]},
             {"cnpj", std::string(kEmpresaDestinada)}});
    }
    // Answered earlier: not sent again.
    conexao().executa(
        "INSERT INTO snfetnmqlv (id_nota, nr_chave, nr_cnpje, tp_evento, cd_orgao, cd_cstat, "
        "ds_motivo) VALUES (9, :chave, :cnpj, 4, 91, 596, 'antes')",
        {{"chave", chaves[0]}, {"cnpj", std::string(kEmpresaDestinada)}});
    // One answer per pending request, taken in queue order.
    servidor.proximosEventos({"135", "573", "596", "136"});
    ContextoManifestacao c = contexto();
    // What the desktop's integration window is told.
    struct Janela : AcompanhamentoIntegracao {
        std::vector<std::int64_t> ids;
        std::vector<std::optional<int>> respostas;
        bool encerrada = false;
        // Records the ids of the queue as it is announced to the window.
        void iniciaFila(const std::vector<PedidoIntegracao>& pedidos) override {
            for (const auto& p : pedidos) ids.push_back(p.id);
        }
        void concluiPedido(std::size_t, std::optional<int> cStat, std::string_view) override {
            respostas.push_back(cStat);
        }
        void encerraFila() override { encerrada = true; }
    } janela;

    const ResultadoIntegracao r = processaFilaIntegracao(c, &janela);
    // Only the four rows at 999 are announced and answered, in id order. Row 9, already answered
    // with 596, is neither announced nor sent.
    EXPECT_EQ(janela.ids, (std::vector<std::int64_t>{1, 2, 3, 4}));
    EXPECT_EQ(janela.respostas, (std::vector<std::optional<int>>{135, 573, 596, 136}));
    EXPECT_TRUE(janela.encerrada);

    EXPECT_EQ(r.pendentes, 4);
    EXPECT_EQ(r.respondidos, 4);
    EXPECT_EQ(r.falhas, 0);
    // Three rows are removed, the ones answered 135, 573 and 136. Row 3 stays with 596 and a
    // motive containing it, and row 9 stays as it was.
    EXPECT_EQ(r.removidos, 3);
    EXPECT_EQ(servidor.pedidos().size(), 4U);
    const Resultado resta =
        conexao().consulta("SELECT id_nota, cd_cstat, ds_motivo FROM snfetnmqlv ORDER BY id_nota");
    ASSERT_EQ(resta.linhas.size(), 2U);
    EXPECT_EQ(inteiroDe(resta.linhas[0][0]), 3);
    EXPECT_EQ(inteiroDe(resta.linhas[0][1]), 596);
    EXPECT_THAT(bytesDe(resta.linhas[0][2]), HasSubstr("596"));
    EXPECT_EQ(inteiroDe(resta.linhas[1][0]), 9);
    esperaPedidosValidos();
}

// A request that can never become an event is answered without asking
// SEFAZ: left at 999 it would be tried, and fail, at every run.
TEST_F(ManifestacaoEntradas, AnERPRequestThatCannotBeSentIsAnsweredWithALocalRefusalAndItsReason) {
    const std::string chave = notaEntrada().second;
    std::string digitoErrado = chave;
    // A key whose check digit is wrong, so it is rejected before any request is made.
    digitoErrado.back() = digitoErrado.back() == '0' ? '1' : '0';
    struct Caso {
        std::string chave;
        std::int64_t evento;
        const char* justificativa;
        const char* motivo;
    };
    // A missing or short justification, an unknown event code, a bad check digit and a key too
    // short each get a local refusal, and each must give its own motive.
    const Caso casos[] = {
        {chave, kNaoRealizada, "", "exige justificativa"},
        {chave, kNaoRealizada, "curta", "de 15 a 255 caracteres"},
        {chave, 7, "", "Código de evento 7 desconhecido"},
        {digitoErrado, kCiencia, "", "Chave de acesso inválida"},
        {"3526", kCiencia, "", "Chave de acesso inválida"},
    };
    std::int64_t id = 0;
    for (const Caso& caso : casos) {
        conexao().executa(
            "INSERT INTO snfetnmqlv (id_nota, nr_chave, nr_cnpje, tp_evento, cd_orgao, ds_just, "
            "cd_cstat) VALUES (:id, :chave, :cnpj, :evento, 91, :just, 999)",
            {{"id", ++id},
             {"chave", caso.chave},
             {"cnpj", std::string(kEmpresaDestinada)},
             {"evento", caso.evento},
             {"just", std::string(caso.justificativa)}});
    }
    // A good request among them still goes.
    conexao().executa(
        "INSERT INTO snfetnmqlv (id_nota, nr_chave, nr_cnpje, tp_evento, cd_orgao, cd_cstat) "
        "VALUES (99, :chave, :cnpj, 4, 91, 999)",
        {{"chave", chave}, {"cnpj", std::string(kEmpresaDestinada)}});
    ContextoManifestacao c = contexto();

    // Six requests are answered, five of them with local refusals. Only the good one reaches the
    // server.
    const ResultadoIntegracao r = processaFilaIntegracao(c);
    EXPECT_EQ(r.pendentes, 6);
    EXPECT_EQ(r.respondidos, 6);
    EXPECT_EQ(r.recusados, 5);
    EXPECT_EQ(r.falhas, 0);
    ASSERT_EQ(servidor.pedidos().size(), 1U);
    esperaPedidosValidos();

    const Resultado resta =
        conexao().consulta("SELECT id_nota, cd_cstat, ds_motivo FROM snfetnmqlv ORDER BY id_nota");
    ASSERT_EQ(resta.linhas.size(), std::size(casos));
    for (std::size_t i = 0; i < std::size(casos); ++i) {
        // Every refused row stays in the queue with kRecusaLocal and a motive naming its cause.
        EXPECT_EQ(inteiroDe(resta.linhas[i][1]), kRecusaLocal) << casos[i].motivo;
        EXPECT_THAT(bytesDe(resta.linhas[i][2]), HasSubstr(casos[i].motivo));
    }
    // Nothing is left at 999, so a second run finds no pending requests and sends nothing more.
    EXPECT_EQ(processaFilaIntegracao(c).pendentes, 0);
    EXPECT_EQ(servidor.pedidos().size(), 1U);
}

}  // namespace
}  // namespace fiscora
