/*
 * Tests leEvento, which reads a fiscal event (cancellation, correction letter, manifestation) from
 * XML and says which wrapper it came in. A table of sample files covers processed events with
 * their registration's cStat and nProt (Processado), bare evento documents (Avulso), envEvento
 * requests (Pedido), and CT-e events, which carry chCTe instead of chNFe. Hand-written documents
 * check that the first event of a batch is taken and that other documents give no event. Malformed
 * XML throws ErroXml instead.
 */
#include "fiscal/evento.h"

#include <gtest/gtest.h>

#include <array>

#include "amostras.h"

namespace fiscora {
namespace {

using teste::amostra;
using teste::troca;

// Each sample's expected values. Each row fills at most one of chNFe and chCTe and leaves the
// other "". tpEvento and nSeqEvento are compared as text, so e.g. "99" stays "99".
struct CasoEvento {
    const char* arquivo;
    const char* chNFe;
    const char* chCTe;
    const char* tpEvento;
    const char* nSeqEvento;
    const char* cStat;  // of the registration; "" for a request
    const char* nProt;
    FormaEvento forma;
};

// clang-format off
const auto kCasos = std::to_array<CasoEvento>({
    // procEventoNFe: cancellation (110111) and correction letters (110110).
    {"brdanfe-nfce-authorized-cancellation-event.xml", "42200310845180000166550010000016291182910233", "", "110111", "1", "135", "342200000151784", FormaEvento::Processado},
    {"brdanfe-cce.xml", "42150303883369000188550010000000381000000381", "", "110110", "2", "135", "342150000178623", FormaEvento::Processado},
    {"nfephp-proccce.xml", "35110510142785000190551110000000131998817900", "", "110110", "1", "135", "135110004447087", FormaEvento::Processado},
    {"bfr-xml_cce_1.xml", "99999999999999999999999999999999999999999999", "", "110110", "99", "999", "999999999999999", FormaEvento::Processado},
    // A bare evento, and envEvento request bodies inside nfeDadosMsg
    // (cancellation, cancellation by substitution, manifestation 210210).
    {"nfelib-35180803102452000172550010000476051695511860-01-cce.xml", "35180803102452000172550010000476051695511860", "", "110110", "1", "", "", FormaEvento::Avulso},
    {"spednfe-exemplo_xml_request_cce_cnpj.xml", "35220605730928000145550010000048661583302923", "", "110110", "1", "", "", FormaEvento::Pedido},
    {"spednfe-exemplo_xml_sefazCancela.xml", "35150300822602000124550010009923461099234656", "", "110111", "1", "", "", FormaEvento::Pedido},
    {"spednfe-exemplo_xml_request_sefazCancelaPorSubstituicao.xml", "35240305730928000145650010000001421071400478", "", "110112", "1", "", "", FormaEvento::Pedido},
    {"spednfe-exemplo_xml_request_sefazManifesta.xml", "35240305730928000145650010000001421071400478", "", "210210", "1", "", "", FormaEvento::Pedido},
    // CT-e events: marked, with no NF-e key.
    {"nfelib-cce35150107565416000104570000000012301000012300-ped-eve.xml", "", "35150107565416000104570000000012301000012300", "110110", "1", "", "", FormaEvento::Avulso},
    {"spedda-proccce.xml", "", "35170110142785000190570010000000011544529520", "110110", "1", "135", "135170004447087", FormaEvento::Processado},
});
// clang-format on

TEST(LeEvento, RealSamples) {
    FISCORA_PULA_SEM_AMOSTRAS();
    for (const CasoEvento& c : kCasos) {
        SCOPED_TRACE(c.arquivo);
        // Sample files are read from the events/ folder of the samples, e.g.
        // events/brdanfe-cce.xml.
        const auto evento = leEvento(amostra(std::string("events/") + c.arquivo));
        ASSERT_TRUE(evento.has_value());
        EXPECT_EQ(evento->chNFe, c.chNFe);
        EXPECT_EQ(evento->chCTe, c.chCTe);
        // deCTe() must be true exactly for the rows that give a CT-e key.
        EXPECT_EQ(evento->deCTe(), std::string(c.chCTe) != "");
        EXPECT_EQ(evento->tpEvento, c.tpEvento);
        EXPECT_EQ(evento->nSeqEvento, c.nSeqEvento);
        EXPECT_EQ(evento->cStat, c.cStat);
        EXPECT_EQ(evento->nProt, c.nProt);
        EXPECT_EQ(evento->forma, c.forma);
        // Every sample, request or processed, has a dhEvento that the reader could parse.
        EXPECT_TRUE(evento->dhEvento.lida);
    }
}

TEST(LeEvento, ManifestationEvent210200) {
    FISCORA_PULA_SEM_AMOSTRAS();
    // No processed 210200 is among the samples: the CC-e of a real file
    // turned into a confirmation of the operation.
    std::string xml = amostra("events/brdanfe-cce.xml");
    // Each troca call receives the same target, so the note's event changes type from correction
    // letter 110110 to confirmation 210200 wherever the nested calls reach.
    xml = troca(troca(xml, "<tpEvento>110110</tpEvento>", "<tpEvento>210200</tpEvento>"),
                "<tpEvento>110110</tpEvento>", "<tpEvento>210200</tpEvento>");
    const auto evento = leEvento(xml);
    ASSERT_TRUE(evento.has_value());
    EXPECT_EQ(evento->tpEvento, "210200");
    // The key is the sample's own, so only the event type was altered and the reader still finds
    // the note the event refers to.
    EXPECT_EQ(evento->chNFe, "42150303883369000188550010000000381000000381");
}

TEST(LeEvento, FirstEventOfAnEnvEvento) {
    // A batch with two events: only the first is returned. The second lacks dhEvento and has a
    // different key, so returning it or merging it in would fail these checks.
    const auto evento = leEvento(std::string_view(
        "<envEvento xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\"><idLote>1</idLote>"
        "<evento versao=\"1.00\"><infEvento "
        "Id=\"a\"><chNFe>11111111111111111111111111111111111111111111</chNFe>"
        "<dhEvento>2024-01-01T10:00:00-03:00</dhEvento><tpEvento>110111</tpEvento><nSeqEvento>1</"
        "nSeqEvento></infEvento></evento>"
        "<evento versao=\"1.00\"><infEvento "
        "Id=\"b\"><chNFe>22222222222222222222222222222222222222222222</chNFe>"
        "<tpEvento>110110</tpEvento></infEvento></evento></envEvento>"));
    ASSERT_TRUE(evento.has_value());
    EXPECT_EQ(evento->chNFe, "11111111111111111111111111111111111111111111");
    EXPECT_EQ(evento->tpEvento, "110111");
    EXPECT_FALSE(evento->deCTe());
    // An envEvento root gives Pedido even without the nfeDadosMsg around it that the request
    // samples have.
    EXPECT_EQ(evento->forma, FormaEvento::Pedido);
}

TEST(LeEvento, OtherDocumentsYieldNoEvent) {
    // A root that is not an event wrapper gives no event, even though an infEvento with a key is
    // inside it.
    EXPECT_FALSE(
        leEvento(std::string_view("<root><infEvento><chNFe>1</chNFe></infEvento></root>")));
    // An evento with an empty infEvento gives no event.
    EXPECT_FALSE(leEvento(std::string_view("<evento><infEvento/></evento>")));
    // Malformed XML throws ErroXml instead of giving no event.
    EXPECT_THROW(leEvento(std::string_view("<evento>")), ErroXml);
    // The checks above run without sample files; those below need them.
    FISCORA_PULA_SEM_AMOSTRAS();
    // An NF-e carrying an appended retEvento is an NF-e file, not an event file.
    EXPECT_FALSE(leEvento(amostra("nfe/spedda-cancelada_55_new.xml")));
    EXPECT_FALSE(leEvento(amostra("nfe/spednfe-nfe_layout4.xml")));
    // A CT-e document and a distribution event summary (resEvento) are not event files either.
    EXPECT_FALSE(leEvento(amostra("cte/bfr-dacte_test_1.xml")));
    EXPECT_FALSE(leEvento(amostra("dist/unimake-resEvento.xml")));
}

}  // namespace
}  // namespace fiscora
