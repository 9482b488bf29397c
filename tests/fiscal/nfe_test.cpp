/*
 * Tests the NFe importer and its date reader. leNFe takes the raw bytes of an XML document and
 * returns one NFe per invoice it finds, each holding header fields, parties, items with their
 * ICMS, PIS and COFINS groups, and the protocol XML. The checks run against real sample files read
 * with amostra, against texts changed with troca, and against an inline document that carries the
 * rarer tax groups. Other documents must yield an empty list, while malformed XML must throw
 * ErroXml. leDataHoraDocumento is checked on its own for the local date and time as written.
 */
#include "fiscal/nfe.h"

#include <gtest/gtest.h>

#include <array>

#include "amostras.h"

namespace fiscora {
namespace {

using teste::amostra;
using teste::troca;

// Expected date and time of issue as plain integers, compared field by field with the parsed
// emissao.
struct Data {
    int ano, mes, dia, hora, minuto, segundo;
};

// One line per real sample: what the importer reads from the header, and the
// first item's ICMS group, CST/CSOSN, vICMS, PIS group, vPIS and vCOFINS.
struct CasoNFe {
    // Sample file name, looked up under the "nfe/" folder of the samples.
    const char* arquivo;
    const char* versao;
    const char* mod;
    const char* nNF;
    const char* serie;
    const char* chave;
    const char* emit;  // CNPJ or CPF
    const char* dest;  // CNPJ or CPF ("" for a foreign or absent recipient)
    std::size_t itens;
    const char* vNF;
    // Empty when the sample has no protocol; the loop also derives the expected temProtocolo() and
    // protocoloXml emptiness from this column.
    const char* nProt;
    const char* cStat;
    // Layout 2.00 samples carry only a date, so their hour, minute and second are expected as
    // zero.
    Data emissao;
    const char* icmsGrupo;
    // Compared against CST, or against CSOSN when CST is empty, so ICMSSN500 expects "500".
    const char* icmsCst;  // CST, or CSOSN in the ICMSSN groups
    // Empty where the first item's ICMS group has no vICMS, as in ICMS40 and the ICMSSN groups.
    const char* vICMS;
    // The PIS values below stay empty for PISNT, which carries only a CST.
    const char* pisGrupo;
    const char* vPIS;
    const char* vCOFINS;
};

// clang-format off
const auto kCasos = std::to_array<CasoNFe>({
    // Layout 2.00: dEmi, a Mercosul plate, no namespace with CRLF, ISSQN and
    // CSOSN 500 with CRLF, no XML declaration.
    {"brdanfe-nfe_with_ns.xml", "2.00", "55", "13415", "2", "25111012345678901234550020000134151000134151", "12345678901234", "98765432101234", 15, "110635.20", "325110012866320", "100", {2011, 10, 29, 0, 0, 0}, "ICMS00", "00", "0.00", "PISAliq", "0.00", "0.00"},
    {"brdanfe-nfe_without_ns.xml", "2.00", "55", "12118", "100", "31130212345678901234551000000121181911360507", "99984626000136", "98765432101234", 3, "10118.70", "131131006404486", "100", {2013, 2, 22, 0, 0, 0}, "ICMS90", "90", "0.00", "PISNT", "", ""},
    {"nfephp-11101284613439000180550010000004881093997017-nfe.xml", "2.00", "55", "488", "1", "11101284613439000180550010000004881093997017", "84613439000180", "04428897000100", 2, "540.00", "311100000046263", "100", {2010, 12, 2, 0, 0, 0}, "ICMSSN500", "500", "", "PISOutr", "0.00", "0.00"},
    {"nfephp-43141087235172000122550010008660511960855863.xml", "2.00", "55", "866051", "1", "43141084564563456345645610008660511960855863", "12323434322222", "12323434622222", 3, "117.87", "143140167232193", "100", {2014, 10, 1, 0, 0, 0}, "ICMS00", "00", "1.30", "PISAliq", "0.31", "1.41"},
    // Layout 3.10: an nfeProc whose infProt was written beside an empty
    // protNFe, and a bare NFe.
    {"nfephp-35150158716523000119550010000000071000000076-protNFe.xml", "3.10", "55", "7", "1", "35150158716523000119550010000000071000000076", "58716523000119", "99999999000191", 1, "19466.30", "135150000408219", "100", {2015, 1, 31, 14, 57, 19}, "ICMS00", "00", "2335.96", "PISAliq", "321.19", "1479.44"},
    {"spednfe-nfe_v310.xml", "3.10", "55", "30", "1", "35170358716523000119550010000000301000000300", "58716523000119", "02536490000170", 1, "19466.30", "", "", {2017, 3, 15, 18, 10, 30}, "ICMS00", "00", "2335.96", "PISAliq", "321.19", "1479.44"},
    // Layout 4.00.
    {"nfelib-35180803102452000172550010000476051695511860-nfe.xml", "4.00", "55", "47605", "1", "35180803102452000172550010000476051695511860", "34128745000152", "57647232000153", 4, "610.37", "135180550847249", "100", {2018, 8, 15, 16, 16, 57}, "ICMS70", "70", "18.49", "PISAliq", "1.00", "4.62"},
    {"nfelib-35180834128745000152550010000476781421693968-nfe.xml", "4.00", "55", "47678", "1", "35180834128745000152550010000476781421693968", "34128745000152", "62212286000126", 1, "313.92", "135180557153348", "100", {2018, 8, 17, 14, 47, 58}, "ICMS20", "20", "37.68", "PISAliq", "2.04", "9.42"},
    {"nfelib-26180875335849000115550010000016871192213331-nfe.xml", "4.00", "55", "1687", "1", "26180875335849000115550010000016871192213331", "75335849000115", "37148260000119", 3, "5780.00", "126180042806970", "100", {2018, 8, 16, 16, 28, 18}, "ICMS40", "40", "", "PISNT", "", ""},
    {"nfelib-42210775277525000178550030000266631762885493-procNFe.xml", "4.00", "55", "26663", "3", "42210775277525000178550030000266631762885493", "75277525000178", "", 3, "95700.68", "342210134258589", "100", {2021, 7, 22, 15, 5, 23}, "ICMS00", "00", "7695.11", "PISAliq", "819.46", "3765.61"},
    {"bfr-danfe_cnpj_alfanumerico.xml", "4.00", "55", "2", "1", "35200159594315000157550010000000022062777169", "XT9CDVWJ000172", "76586507812", 1, "1950.00", "", "", {2020, 1, 1, 12, 0, 0}, "ICMS20", "20", "171.60", "PISAliq", "12.68", "58.50"},
    {"nfelib-nfe_reforma_tributaria.xml", "4.00", "55", "664350", "1", "15231207933914000154550010006643501427015088", "00127786000102", "00127912000129", 1, "164746.81", "315230052780138", "100", {2025, 7, 1, 10, 0, 1}, "ICMS10", "10", "6812.24", "PISAliq", "824.28", "3796.69"},
    {"spedda-cancelada_55_new.xml", "4.00", "55", "57366", "0", "35210258716523000119550000000573661346317847", "58716523000119", "10702368000155", 2, "581.55", "135210128765156", "100", {2021, 2, 4, 13, 31, 0}, "ICMS00", "00", "74.68", "PISAliq", "6.85", "31.53"},
    {"nfelib-NFe35200159594315000157550010000000012062777161.xml", "4.00", "55", "1", "1", "35200159594315000157550010000000012062777161", "59594315000157", "81493979000189", 1, "14.00", "", "", {2020, 1, 1, 12, 0, 0}, "ICMSSN101", "101", "", "PISOutr", "0.00", "0.00"},
    {"spednfe-nfe_layout4.xml", "4.00", "55", "26", "1", "43180906929383000163550010000000261000010301", "06929383000163", "58716523000119", 1, "500.00", "", "", {2018, 9, 25, 0, 0, 0}, "ICMSSN202", "202", "", "PISOutr", "0.00", "0.00"},
    {"nfelib-41170706117473000150550010000463201612756527-procNFe.xml", "4.00", "55", "46320", "1", "41170706117473000150550010000463201612756527", "06117473000150", "27373722000148", 1, "84.90", "141170000487910", "100", {2017, 7, 12, 9, 45, 50}, "ICMSSN101", "101", "", "PISOutr", "0.00", "0.00"},
    {"spedda-nfe.xml", "4.00", "55", "69916", "1", "94567341576807000161550010000699161000436194", "90954334000197", "96274637000145", 41, "238643.07", "135259806782559", "100", {2025, 5, 12, 12, 34, 49}, "ICMS00", "00", "453.60", "PISAliq", "22.85", "105.46"},
    {"spednfe-nfe_4.0.xml", "4.00", "55", "5906225", "1", "32191107670813000825550010059062251133037938", "07670813000823", "014345733812", 1, "40.79", "332190059936977", "100", {2019, 11, 20, 0, 0, 0}, "ICMS00", "00", "4.89", "PISAliq", "0.55", "2.54"},
    // NFC-e (model 65) is read too; the importer skips it.
    {"brdanfe-nfce-authorized.xml", "4.00", "65", "1629", "1", "42200310845180000166550010000016291182910233", "10845180000166", "18191228000171", 4, "92.00", "342200000151784", "100", {2020, 3, 24, 13, 33, 20}, "ICMSSN102", "102", "", "PISOutr", "0.00", "0.00"},
    {"spednfe-nfce_com_qrcode.xml", "4.00", "65", "165439", "1", "29181033657677000156650010001654399001654399", "33657677000156", "", 2, "150.00", "", "", {2018, 10, 1, 7, 28, 14}, "ICMS60", "60", "", "PISNT", "", ""},
});
// clang-format on

TEST(LeNFe, RealSamplesOfEveryLayout) {
    // Every sample check in the file comes after this macro; the inline-text tests do not all use
    // it.
    FISCORA_PULA_SEM_AMOSTRAS();
    for (const CasoNFe& c : kCasos) {
        // Names the sample in every failure message, since all samples run in one test.
        SCOPED_TRACE(c.arquivo);
        const auto notas = leNFe(amostra(std::string("nfe/") + c.arquivo));
        // An ASSERT inside the loop leaves the whole test, so the samples after the first failing
        // one are not checked.
        ASSERT_EQ(notas.size(), 1U);
        const NFe& n = notas.front();
        EXPECT_EQ(n.versao, c.versao);
        EXPECT_EQ(n.mod, c.mod);
        EXPECT_EQ(n.nNF, c.nNF);
        EXPECT_EQ(n.serie, c.serie);
        EXPECT_EQ(n.chave, c.chave);
        // documento() is compared for both parties, so a CNPJ or a CPF fits the same column; the
        // last NFC-e row expects an empty one.
        EXPECT_EQ(n.emit.documento(), c.emit);
        EXPECT_EQ(n.dest.documento(), c.dest);
        EXPECT_EQ(n.itens.size(), c.itens);
        EXPECT_EQ(n.vNF, c.vNF);
        EXPECT_EQ(n.nProt, c.nProt);
        EXPECT_EQ(n.cStat, c.cStat);
        // Protocol presence must agree with nProt. For example, spednfe-nfe_v310 has nProt "" and
        // must report no protocol.
        EXPECT_EQ(n.temProtocolo(), std::string(c.nProt) != "");
        // The protocol XML text must be empty exactly when no nProt is expected.
        EXPECT_EQ(n.protocoloXml.empty(), std::string(c.nProt).empty());
        // On failure, prints the raw date text that could not be read.
        EXPECT_TRUE(n.emissao.lida) << n.emissao.texto;
        EXPECT_EQ(n.emissao.ano, c.emissao.ano);
        EXPECT_EQ(n.emissao.mes, c.emissao.mes);
        EXPECT_EQ(n.emissao.dia, c.emissao.dia);
        EXPECT_EQ(n.emissao.hora, c.emissao.hora);
        EXPECT_EQ(n.emissao.minuto, c.emissao.minuto);
        EXPECT_EQ(n.emissao.segundo, c.emissao.segundo);
        // Guards front() below: the item count is only checked with EXPECT, which does not stop
        // the test.
        ASSERT_FALSE(n.itens.empty());
        const ItemNFe& item = n.itens.front();
        EXPECT_EQ(item.icms.grupo, c.icmsGrupo);
        // One column covers both the normal regime and the Simples Nacional one, by falling back
        // to CSOSN when CST is empty.
        EXPECT_EQ(item.icms.CST.empty() ? item.icms.CSOSN : item.icms.CST, c.icmsCst);
        EXPECT_EQ(item.icms.vICMS, c.vICMS);
        EXPECT_EQ(item.pis.grupo, c.pisGrupo);
        EXPECT_EQ(item.pis.vPIS, c.vPIS);
        EXPECT_EQ(item.cofins.vCOFINS, c.vCOFINS);
        // Even the PISNT and COFINSNT groups must yield a CST, so it is never empty for a first
        // item.
        EXPECT_FALSE(item.pis.CST.empty());
        EXPECT_FALSE(item.cofins.CST.empty());
    }
}

// Reads one layout 4.00 sample in depth: header, both parties, and every filled field of its first
// item, ICMS70.
TEST(LeNFe, ItemFieldsOfALayout400Item) {
    FISCORA_PULA_SEM_AMOSTRAS();
    const auto notas =
        leNFe(amostra("nfe/nfelib-35180803102452000172550010000476051695511860-nfe.xml"));
    ASSERT_EQ(notas.size(), 1U);
    const NFe& n = notas.front();
    EXPECT_EQ(n.tpNF, "1");
    // The text is kept exactly as written, UTC offset included.
    EXPECT_EQ(n.emissao.texto, "2018-08-15T16:16:57-03:00");
    EXPECT_EQ(n.emit.xNome, "Alimentos Ltda.");
    EXPECT_EQ(n.emit.IE, "803879214167");
    // Endereco is built in member order, from street through country name, and compared whole.
    EXPECT_EQ(n.emit.endereco,
              (Endereco{"Rua Eisleben", "2", "Distrito III", "Sao Joao da Boa Vista", "SP",
                        "13877123", "3549102", "1058", "Brasil"}));
    EXPECT_EQ(n.dest.xNome, "SUPERMERCADOS LTDA");
    EXPECT_EQ(n.dest.endereco.xMun, "Jaguariuna");
    ASSERT_EQ(n.itens.size(), 4U);
    const ItemNFe& i = n.itens[0];
    EXPECT_EQ(i.nItem, "1");
    EXPECT_EQ(i.cProd, "1095");
    EXPECT_EQ(i.cEAN, "7897846900952");
    EXPECT_EQ(i.xProd, "GRANOLA BANANA & MEL 800G");
    EXPECT_EQ(i.NCM, "19041000");
    EXPECT_EQ(i.CFOP, "5910");
    EXPECT_EQ(i.uCom, "UN");
    EXPECT_EQ(i.qCom, "12.0000");
    // Values are kept as strings, so trailing zeros survive and "12.8400000" is not shortened to
    // "12.84".
    EXPECT_EQ(i.vUnCom, "12.8400000");  // full precision, as written
    EXPECT_EQ(i.vProd, "154.08");
    // A field absent from the item reads as an empty string, not as "0.00".
    EXPECT_EQ(i.vDesc, "");
    EXPECT_EQ(i.icms.orig, "0");
    EXPECT_EQ(i.icms.CST, "70");
    EXPECT_EQ(i.icms.CSOSN, "");
    EXPECT_EQ(i.icms.modBC, "3");
    EXPECT_EQ(i.icms.pRedBC, "33.33");
    EXPECT_EQ(i.icms.vBC, "102.73");
    EXPECT_EQ(i.icms.pICMS, "18.00");
    EXPECT_EQ(i.icms.modBCST, "4");
    EXPECT_EQ(i.icms.pMVAST, "71.35");
    EXPECT_EQ(i.icms.vBCST, "264.02");
    EXPECT_EQ(i.icms.pICMSST, "18.00");
    EXPECT_EQ(i.icms.vICMSST, "29.03");
    EXPECT_EQ(i.pis.CST, "01");
    EXPECT_EQ(i.pis.vBC, "154.08");
    EXPECT_EQ(i.pis.pPIS, "0.65");
    EXPECT_EQ(i.cofins.grupo, "COFINSAliq");
    EXPECT_EQ(i.cofins.pCOFINS, "3.00");
    // The item has no PISST or COFINSST group, so both stay default-constructed.
    EXPECT_EQ(i.pisST, PisItem{});
    EXPECT_EQ(i.cofinsST, CofinsItem{});
    // nItem is read from the attribute of the fourth det.
    EXPECT_EQ(n.itens[3].nItem, "4");
}

// Layout 2.00: the vehicle plate from transport, the date-only dEmi, and an item that carries
// ISSQN instead of ICMS.
TEST(LeNFe, Layout200PlateAndIssqnItem) {
    FISCORA_PULA_SEM_AMOSTRAS();
    const auto comPlaca = leNFe(amostra("nfe/brdanfe-nfe_with_ns.xml"));
    ASSERT_EQ(comPlaca.size(), 1U);
    EXPECT_EQ(comPlaca[0].placa, "ABC1D23");
    // dEmi holds a date only, and texto keeps it as such.
    EXPECT_EQ(comPlaca[0].emissao.texto, "2011-10-29");

    const auto servico =
        leNFe(amostra("nfe/nfephp-11101284613439000180550010000004881093997017-nfe.xml"));
    ASSERT_EQ(servico.size(), 1U);
    ASSERT_EQ(servico[0].itens.size(), 2U);
    const ItemNFe& mercadoria = servico[0].itens[0];
    EXPECT_EQ(mercadoria.vDesc, "50.00");
    // Retained ST values of "0.00" are kept as written even under ICMSSN500.
    EXPECT_EQ(mercadoria.icms.vBCSTRet, "0.00");
    EXPECT_EQ(mercadoria.icms.vICMSSTRet, "0.00");
    const ItemNFe& issqn = servico[0].itens[1];
    // Its whole ICMS record must stay default-constructed, while vISSQN is read.
    EXPECT_EQ(issqn.icms, IcmsItem{});  // a service item has no ICMS
    EXPECT_EQ(issqn.vISSQN, "4.50");
    EXPECT_EQ(issqn.CFOP, "5933");
}

TEST(LeNFe, NoNamespaceAndCrlfLeaveNoCarriageReturns) {
    FISCORA_PULA_SEM_AMOSTRAS();
    const std::string bytes = amostra("nfe/brdanfe-nfe_without_ns.xml");
    // Confirms the sample really holds CRLF, so the check on carriage returns below proves
    // something.
    ASSERT_NE(bytes.find("\r\n"), std::string::npos);
    const auto notas = leNFe(bytes);
    ASSERT_EQ(notas.size(), 1U);
    const NFe& n = notas[0];
    EXPECT_EQ(n.emit.xNome, "ACME SA");
    EXPECT_EQ(n.dest.endereco.xLgr, "AV. MARGINAL DO RIB. DOS CRISTAIS");
    for (const ItemNFe& i : n.itens) {
        EXPECT_EQ(i.icms.grupo, "ICMS90");
        EXPECT_EQ(i.icms.modBCST, "4");
        EXPECT_EQ(i.pis.grupo, "PISNT");
        EXPECT_EQ(i.pis.CST, "07");
        // Item text must hold no carriage return left over from CRLF line ends.
        EXPECT_EQ(i.xProd.find('\r'), std::string::npos);
    }
    // The protocol text is kept even though the file has no namespace.
    EXPECT_NE(n.protocoloXml.find("<protNFe"), std::string::npos);
}

// An entry note (tpNF "0") whose recipient is abroad, with IPI, import tax and other costs per
// item.
TEST(LeNFe, ForeignRecipientImportIpiAndII) {
    FISCORA_PULA_SEM_AMOSTRAS();
    const auto notas =
        leNFe(amostra("nfe/nfelib-42210775277525000178550030000266631762885493-procNFe.xml"));
    ASSERT_EQ(notas.size(), 1U);
    const NFe& n = notas[0];
    EXPECT_EQ(n.tpNF, "0");
    // The recipient counts as present although it has neither CNPJ nor CPF, only idEstrangeiro.
    EXPECT_TRUE(n.dest.presente);
    EXPECT_EQ(n.dest.documento(), "");
    EXPECT_EQ(n.dest.idEstrangeiro, "EXTERIOR");
    // Non-ASCII letters come back as UTF-8 bytes.
    EXPECT_EQ(n.dest.xNome, "E.G.O. Elektro-Gerätebau GmbH");  // UTF-8
    EXPECT_EQ(n.dest.endereco.UF, "EX");
    const ItemNFe& i = n.itens.at(0);
    EXPECT_EQ(i.vIPI, "4526.53");
    EXPECT_EQ(i.vII, "6243.50");
    EXPECT_EQ(i.vOutro, "89.06");
    EXPECT_EQ(i.icms.orig, "2");
    // The rate keeps its four decimals as written.
    EXPECT_EQ(i.icms.pICMS, "17.0000");
}

TEST(LeNFe, AlphanumericCnpjAndKeyKeepTheirLetters) {
    FISCORA_PULA_SEM_AMOSTRAS();
    const std::string bytes = amostra("nfe/bfr-danfe_cnpj_alfanumerico.xml");
    // Not const, because the same vector is reused for the changed document below.
    auto notas = leNFe(bytes);
    ASSERT_EQ(notas.size(), 1U);
    EXPECT_EQ(notas[0].emit.CNPJ, "XT9CDVWJ000172");
    EXPECT_EQ(notas[0].dest.CPF, "76586507812");
    EXPECT_EQ(notas[0].emit.endereco.xMun, "São Paulo");
    EXPECT_TRUE(notas[0].dest.presente);

    // A key of the new format: the letters are part of the key.
    const std::string chave = "35260712ABC34501DE355500100000000110000000170";
    // troca replaces the Id attribute text, prefix "NFe" included, so the parser meets a key with
    // letters in it.
    notas = leNFe(troca(bytes, "NFe35200159594315000157550010000000022062777169", "NFe" + chave));
    ASSERT_EQ(notas.size(), 1U);
    EXPECT_EQ(notas[0].chave, chave);
    // chave is Id without its "NFe" prefix, with the letters kept as they are.
    EXPECT_EQ(notas[0].Id, "NFe" + chave);
}

TEST(LeNFe, TaxReformGroupsAreIgnored) {
    FISCORA_PULA_SEM_AMOSTRAS();
    const std::string bytes = amostra("nfe/nfelib-nfe_reforma_tributaria.xml");
    // Confirms the tax-reform group really is in the sample, so ignoring it is tested.
    ASSERT_NE(bytes.find("<IBSCBS>"), std::string::npos);
    const auto notas = leNFe(bytes);
    ASSERT_EQ(notas.size(), 1U);
    const ItemNFe& i = notas[0].itens.at(0);
    EXPECT_EQ(i.icms.grupo, "ICMS10");
    EXPECT_EQ(i.icms.vBCST, "76637.69");
    EXPECT_EQ(i.icms.vICMSST, "2384.28");
    EXPECT_EQ(i.icms.pMVAST, "35.0000");
    // Shows that a same-named tag inside another group does not leak into the ICMS record.
    EXPECT_EQ(i.icms.pDif, "");  // the pDif of gIBSUF/gDif is not the ICMS one
    EXPECT_EQ(i.vDesc, "1.40");
    EXPECT_EQ(i.uCom, "UN1");
}

// A cancelled note whose file has a retEvento after protNFe: the protocol text must stop at
// protNFe.
TEST(LeNFe, RetEventoAppendedAfterTheProtocolIsIgnored) {
    FISCORA_PULA_SEM_AMOSTRAS();
    const auto notas = leNFe(amostra("nfe/spedda-cancelada_55_new.xml"));
    ASSERT_EQ(notas.size(), 1U);
    const NFe& n = notas[0];
    EXPECT_EQ(n.nProt, "135210128765156");
    EXPECT_EQ(n.protocoloXml.find("retEvento"), std::string::npos);
    // The protocol text is an XML of its own, with its namespace.
    EXPECT_EQ(n.protocoloXml.rfind("<protNFe", 0), 0U) << n.protocoloXml.substr(0, 80);
    EXPECT_NE(n.protocoloXml.find("xmlns=\"http://www.portalfiscal.inf.br/nfe\""),
              std::string::npos);
    // Parses the protocol text again to show it stands alone as XML, with its root, namespace and
    // child paths intact.
    const DocumentoXml protocolo = DocumentoXml::analisa(n.protocoloXml);
    EXPECT_EQ(protocolo.raiz().nomeLocal(), "protNFe");
    EXPECT_EQ(protocolo.raiz().espacoNomes(), "http://www.portalfiscal.inf.br/nfe");
    EXPECT_EQ(protocolo.raiz().texto("infProt/nProt"), "135210128765156");
    // The key inside the protocol must match the note's own key.
    EXPECT_EQ(protocolo.raiz().texto("infProt/chNFe"), n.chave);
}

TEST(LeNFe, ProtocolTextOfAFileWithoutNamespace) {
    FISCORA_PULA_SEM_AMOSTRAS();
    const auto notas = leNFe(amostra("nfe/brdanfe-nfe_without_ns.xml"));
    ASSERT_EQ(notas.size(), 1U);
    const DocumentoXml protocolo = DocumentoXml::analisa(notas[0].protocoloXml);
    // When the source had no namespace, the protocol text gets none either.
    EXPECT_EQ(protocolo.raiz().espacoNomes(), "");
    EXPECT_EQ(protocolo.raiz().texto("infProt/nProt"), "131131006404486");
}

// Builds an enviNFe batch from one sample and a changed copy, and expects two notes in document
// order.
TEST(LeNFe, SeveralDocumentsOfAnEnviNFe) {
    FISCORA_PULA_SEM_AMOSTRAS();
    std::string nfe = amostra("nfe/spednfe-nfe_layout4.xml");
    // Keeps only the NFe element onward, dropping the XML declaration, so the note can be nested
    // inside the envelope.
    nfe = nfe.substr(nfe.find("<NFe"));
    // The second note gets another nNF and another Id, so the two results can be told apart.
    const std::string segunda = troca(troca(nfe, "<nNF>26</nNF>", "<nNF>27</nNF>"),
                                      "NFe43180906929383000163550010000000261000010301",
                                      "NFe43180906929383000163550010000000271000010307");
    const std::string envio =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<enviNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">"
        "<idLote>1</idLote><indSinc>0</indSinc>" +
        nfe + segunda + "</enviNFe>";
    const auto notas = leNFe(envio);
    ASSERT_EQ(notas.size(), 2U);
    EXPECT_EQ(notas[0].nNF, "26");
    EXPECT_EQ(notas[1].nNF, "27");
    EXPECT_EQ(notas[1].chave, "43180906929383000163550010000000271000010307");
    // A bare NFe inside a batch has no protocol.
    EXPECT_FALSE(notas[0].temProtocolo());
}

// UTF-8 text to ISO-8859-1 bytes (the samples hold only Latin-1 letters).
std::string paraLatin1(const std::string& utf8) {
    // Decodes each two-byte UTF-8 sequence with lead byte C2 or C3 into its single Latin-1 byte
    // and copies every other byte as is. For example, "ã" is C3 A3, and ((0xC3 & 0x1F) << 6) |
    // (0xA3 & 0x3F) gives 0xC0 | 0x23 = 0xE3.
    std::string saida;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        // The bound check leaves a lead byte at the very end copied unchanged instead of reading
        // past the string.
        if ((c == 0xC2 || c == 0xC3) && i + 1 < utf8.size()) {
            const auto d = static_cast<unsigned char>(utf8[++i]);
            saida += static_cast<char>(((c & 0x1F) << 6) | (d & 0x3F));
        } else {
            saida += static_cast<char>(c);
        }
    }
    return saida;
}

// The same note in four byte forms must decode to the same UTF-8 text: Latin-1 declared as such,
// Latin-1 with no declaration, Latin-1 declared as UTF-8, and UTF-8 behind a byte order mark.
TEST(LeNFe, Iso88591WithAndWithoutDeclarationAndUtf8Bom) {
    FISCORA_PULA_SEM_AMOSTRAS();
    const std::string utf8 = amostra("nfe/bfr-danfe_cnpj_alfanumerico.xml");
    const std::string declaracao = R"(<?xml version="1.0" encoding="UTF-8" ?>)";
    // The cuts below depend on the sample starting with exactly this declaration.
    ASSERT_EQ(utf8.rfind(declaracao, 0), 0U);
    const std::string latin1 = paraLatin1(utf8);
    // Proves the sample holds non-ASCII letters, so the encoding cases differ from the UTF-8
    // original.
    ASSERT_NE(latin1, utf8);

    const std::string declarado =
        troca(latin1, declaracao, R"(<?xml version="1.0" encoding="ISO-8859-1"?>)");
    // Drops the declaration by its length, leaving the root element first.
    const std::string semDeclaracao = latin1.substr(declaracao.size());
    const std::string declaradoErrado = latin1;  // says UTF-8, holds Latin-1
    // EF BB BF is the UTF-8 byte order mark, placed before the declaration.
    const std::string comBom = "\xEF\xBB\xBF" + utf8;
    for (const std::string* bytes : {&declarado, &semDeclaracao, &declaradoErrado, &comBom}) {
        const auto notas = leNFe(*bytes);
        ASSERT_EQ(notas.size(), 1U);
        // "São Paulo" must come back in UTF-8 whatever the input encoding was.
        EXPECT_EQ(notas[0].emit.endereco.xMun, "São Paulo");
        EXPECT_EQ(notas[0].emit.CNPJ, "XT9CDVWJ000172");
    }
}

// Our own item with every tax group field the item table lists, in the
// groups that no real sample carries (ICMSPart, ICMS51, ICMSST, ICMS40 with
// relief, ICMSSN900, PISQtde, PISST, COFINSQtde, COFINSST).
constexpr const char* kNFeTodosImpostos = R"(<?xml version="1.0" encoding="UTF-8"?>
<NFe xmlns="http://www.portalfiscal.inf.br/nfe"><infNFe versao="4.00" Id="NFe35260712345678000195550010000000011000000010">
<ide><mod>55</mod><serie>1</serie><nNF>1</nNF><dhEmi>2026-07-01T08:00:00-03:00</dhEmi><tpNF>1</tpNF></ide>
<emit><CNPJ>12345678000195</CNPJ><xNome>Emitente</xNome><enderEmit><UF>SP</UF></enderEmit><IE>1</IE></emit>
<det nItem="1"><prod><cProd>A</cProd><cEAN/><xProd>Part</xProd><NCM>1</NCM><CFOP>6102</CFOP><uCom>UN</uCom><qCom>2.5000</qCom><vUnCom>10.1234567890</vUnCom><vProd>25.31</vProd><vOutro>1.10</vOutro></prod>
<imposto><ICMS><ICMSPart><orig>1</orig><CST>10</CST><modBC>3</modBC><vBC>100.00</vBC><pRedBC>10.00</pRedBC><pICMS>12.00</pICMS><vICMS>12.00</vICMS><modBCST>4</modBCST><pMVAST>40.00</pMVAST><pRedBCST>5.00</pRedBCST><vBCST>140.00</vBCST><pICMSST>18.00</pICMSST><vICMSST>13.20</vICMSST><vBCFCPST>140.00</vBCFCPST><pFCPST>2.00</pFCPST><vFCPST>2.80</vFCPST><pBCOp>50.00</pBCOp><UFST>MG</UFST></ICMSPart></ICMS>
<IPI><cEnq>999</cEnq><IPITrib><CST>50</CST><vBC>100.00</vBC><pIPI>5.00</pIPI><vIPI>5.00</vIPI></IPITrib></IPI>
<II><vBC>100.00</vBC><vDespAdu>1.00</vDespAdu><vII>7.77</vII><vIOF>0.00</vIOF></II>
<PIS><PISQtde><CST>03</CST><qBCProd>2.5000</qBCProd><vAliqProd>0.1234</vAliqProd><vPIS>0.31</vPIS></PISQtde></PIS>
<PISST><qBCProd>3.0000</qBCProd><vAliqProd>0.5000</vAliqProd><vPIS>1.50</vPIS></PISST>
<COFINS><COFINSQtde><CST>03</CST><qBCProd>2.5000</qBCProd><vAliqProd>0.5678</vAliqProd><vCOFINS>1.42</vCOFINS></COFINSQtde></COFINS>
<COFINSST><vBC>100.00</vBC><pCOFINS>7.60</pCOFINS><vCOFINS>7.60</vCOFINS></COFINSST></imposto></det>
<det nItem="2"><prod><cProd>B</cProd><xProd>Dif</xProd><qCom>1</qCom><vUnCom>1</vUnCom><vProd>1.00</vProd></prod>
<imposto><ICMS><ICMS51><orig>0</orig><CST>51</CST><modBC>3</modBC><vBC>1.00</vBC><pICMS>18.00</pICMS><vICMSOp>0.18</vICMSOp><pDif>33.3333</pDif><vICMSDif>0.06</vICMSDif><vICMS>0.12</vICMS><vBCFCP>1.00</vBCFCP><pFCP>2.00</pFCP><vFCP>0.02</vFCP></ICMS51></ICMS>
<PIS><PISNT><CST>04</CST></PISNT></PIS><COFINS><COFINSNT><CST>04</CST></COFINSNT></COFINS></imposto></det>
<det nItem="3"><prod><cProd>C</cProd></prod>
<imposto><ICMS><ICMSST><orig>0</orig><CST>41</CST><vBCSTRet>10.00</vBCSTRet><pST>18.00</pST><vICMSSTRet>1.80</vICMSSTRet><vBCFCPSTRet>10.00</vBCFCPSTRet><pFCPSTRet>2.00</pFCPSTRet><vFCPSTRet>0.20</vFCPSTRet><vBCSTDest>10.00</vBCSTDest><vICMSSTDest>1.20</vICMSSTDest></ICMSST></ICMS></imposto></det>
<det nItem="4"><prod><cProd>D</cProd></prod>
<imposto><ICMS><ICMS40><orig>0</orig><CST>40</CST><vICMSDeson>3.33</vICMSDeson><motDesICMS>9</motDesICMS></ICMS40></ICMS></imposto></det>
<det nItem="5"><prod><cProd>E</cProd></prod>
<imposto><ICMS><ICMSSN900><orig>0</orig><CSOSN>900</CSOSN><modBC>3</modBC><vBC>1.00</vBC><pRedBC>0.00</pRedBC><pICMS>1.00</pICMS><vICMS>0.01</vICMS><pCredSN>1.2500</pCredSN><vCredICMSSN>0.01</vCredICMSSN></ICMSSN900></ICMS></imposto></det>
<total><ICMSTot><vNF>30.00</vNF></ICMSTot></total>
<transp><modFrete>0</modFrete><veicTransp><placa>ABC1D23</placa><UF>SP</UF></veicTransp></transp>
</infNFe></NFe>)";

// Uses only the inline document, so it needs no sample files.
TEST(LeNFe, EveryTaxGroupFieldOfTheItemTable) {
    const auto notas = leNFe(std::string_view(kNFeTodosImpostos));
    ASSERT_EQ(notas.size(), 1U);
    const NFe& n = notas[0];
    // The document has no dest element, so the recipient is not present and its documento() is
    // empty.
    EXPECT_FALSE(n.dest.presente);
    EXPECT_EQ(n.dest.documento(), "");
    EXPECT_EQ(n.placa, "ABC1D23");
    EXPECT_EQ(n.vNF, "30.00");
    ASSERT_EQ(n.itens.size(), 5U);

    // The cEAN element is empty and must read as an empty string.
    const ItemNFe& part = n.itens[0];
    EXPECT_EQ(part.cEAN, "");
    EXPECT_EQ(part.vUnCom, "10.1234567890");
    EXPECT_EQ(part.vOutro, "1.10");
    // Built field by field and compared whole, so any extra field filled by the parser would also
    // fail the test.
    IcmsItem esperado;
    esperado.grupo = "ICMSPart";
    esperado.orig = "1";
    esperado.CST = "10";
    esperado.modBC = "3";
    esperado.vBC = "100.00";
    esperado.pRedBC = "10.00";
    esperado.pICMS = "12.00";
    esperado.vICMS = "12.00";
    esperado.modBCST = "4";
    esperado.pMVAST = "40.00";
    esperado.pRedBCST = "5.00";
    esperado.vBCST = "140.00";
    esperado.pICMSST = "18.00";
    esperado.vICMSST = "13.20";
    esperado.vBCFCPST = "140.00";
    esperado.pFCPST = "2.00";
    esperado.vFCPST = "2.80";
    esperado.pBCOp = "50.00";
    esperado.UFST = "MG";
    EXPECT_EQ(part.icms, esperado);
    EXPECT_EQ(part.vIPI, "5.00");
    EXPECT_EQ(part.vII, "7.77");
    // PisItem and CofinsItem are given in member order: group, CST, base, rate, value, quantity
    // base and rate per unit.
    EXPECT_EQ(part.pis, (PisItem{"PISQtde", "03", "", "", "0.31", "2.5000", "0.1234"}));
    // PISST carries no CST in the document, so that field stays empty.
    EXPECT_EQ(part.pisST, (PisItem{"PISST", "", "", "", "1.50", "3.0000", "0.5000"}));
    EXPECT_EQ(part.cofins, (CofinsItem{"COFINSQtde", "03", "", "", "1.42", "2.5000", "0.5678"}));
    EXPECT_EQ(part.cofinsST, (CofinsItem{"COFINSST", "", "100.00", "7.60", "7.60", "", ""}));

    const IcmsItem& dif = n.itens[1].icms;
    EXPECT_EQ(dif.grupo, "ICMS51");
    EXPECT_EQ(dif.vICMSOp, "0.18");
    EXPECT_EQ(dif.pDif, "33.3333");
    EXPECT_EQ(dif.vICMSDif, "0.06");
    EXPECT_EQ(dif.vICMS, "0.12");
    EXPECT_EQ(dif.vBCFCP, "1.00");
    EXPECT_EQ(dif.pFCP, "2.00");
    EXPECT_EQ(dif.vFCP, "0.02");
    // PISNT fills only the group and its CST.
    EXPECT_EQ(n.itens[1].pis, (PisItem{"PISNT", "04", "", "", "", "", ""}));
    // Item 2 has no IPI group, so vIPI stays empty.
    EXPECT_EQ(n.itens[1].vIPI, "");

    const IcmsItem& st = n.itens[2].icms;
    EXPECT_EQ(st.grupo, "ICMSST");
    // ICMSST keeps its CST 41 even though the group name is not ICMS41.
    EXPECT_EQ(st.CST, "41");
    EXPECT_EQ(st.vBCSTRet, "10.00");
    EXPECT_EQ(st.pST, "18.00");
    EXPECT_EQ(st.vICMSSTRet, "1.80");
    EXPECT_EQ(st.vBCFCPSTRet, "10.00");
    EXPECT_EQ(st.pFCPSTRet, "2.00");
    EXPECT_EQ(st.vFCPSTRet, "0.20");
    EXPECT_EQ(st.vBCSTDest, "10.00");
    EXPECT_EQ(st.vICMSSTDest, "1.20");
    EXPECT_EQ(n.itens[2].pis, PisItem{});  // no PIS group: every field empty

    // An ICMS40 with relief fills the relieved value and its reason.
    EXPECT_EQ(n.itens[3].icms.vICMSDeson, "3.33");
    EXPECT_EQ(n.itens[3].icms.motDesICMS, "9");

    const IcmsItem& sn = n.itens[4].icms;
    EXPECT_EQ(sn.grupo, "ICMSSN900");
    // In an ICMSSN group the code goes to CSOSN and CST stays empty.
    EXPECT_EQ(sn.CST, "");
    EXPECT_EQ(sn.CSOSN, "900");
    EXPECT_EQ(sn.pCredSN, "1.2500");
    EXPECT_EQ(sn.vCredICMSSN, "0.01");
    // An explicit "0.00" is kept, unlike an absent field, which stays empty.
    EXPECT_EQ(sn.pRedBC, "0.00");
}

// Well-formed XML that holds no NFe yields an empty list, not an error.
TEST(LeNFe, OtherDocumentsYieldNoNFe) {
    EXPECT_TRUE(leNFe(std::string_view("<?xml version=\"1.0\"?><html><body/></html>")).empty());
    // An NFe element without infNFe yields no note.
    EXPECT_TRUE(
        leNFe(std::string_view("<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"/>")).empty());
    // A protocol without any NFe beside it yields no note.
    EXPECT_TRUE(leNFe(std::string_view("<nfeProc><protNFe/></nfeProc>")).empty());
    FISCORA_PULA_SEM_AMOSTRAS();
    // A CT-e, an event and a status response yield no note either.
    EXPECT_TRUE(leNFe(amostra("cte/bfr-dacte_test_1.xml")).empty());
    EXPECT_TRUE(leNFe(amostra("events/brdanfe-cce.xml")).empty());
    EXPECT_TRUE(leNFe(amostra("responses/oca-retConsSitNFe-autorizado.xml")).empty());
}

// Unlike the documents above, text that cannot be parsed throws ErroXml, empty input included.
TEST(LeNFe, MalformedXmlThrows) {
    EXPECT_THROW(leNFe(std::string_view("<NFe><infNFe></NFe>")), ErroXml);
    EXPECT_THROW(leNFe(std::string_view("")), ErroXml);
    EXPECT_THROW(leNFe(std::string_view("not xml at all")), ErroXml);
}

TEST(DataHoraDocumento, LocalDateAndTimeAsWritten) {
    // The parts are taken from the text as written: the "-03:00" offset is not applied.
    auto d = leDataHoraDocumento("2018-08-06T10:41:07-03:00");
    EXPECT_TRUE(d.lida);
    EXPECT_EQ(d.texto, "2018-08-06T10:41:07-03:00");
    EXPECT_EQ((std::array{d.ano, d.mes, d.dia, d.hora, d.minuto, d.segundo}),
              (std::array{2018, 8, 6, 10, 41, 7}));
    d = leDataHoraDocumento("2020-03-24T23:59:59+01:00");  // not moved to another day
    EXPECT_EQ((std::array{d.dia, d.hora}), (std::array{24, 23}));
    // A date alone is accepted, with the time set to zero.
    d = leDataHoraDocumento("2013-10-18");
    EXPECT_TRUE(d.lida);
    EXPECT_EQ((std::array{d.ano, d.mes, d.dia, d.hora}), (std::array{2013, 10, 18, 0}));
    // A date followed only by an offset is still read.
    EXPECT_TRUE(leDataHoraDocumento("2013-10-18-03:00").lida);
    // A "Z" suffix is accepted, and 29 February is valid in the leap year 2024.
    EXPECT_TRUE(leDataHoraDocumento("2024-02-29T00:00:00Z").lida);
    EXPECT_FALSE(leDataHoraDocumento("").lida);
    // 2023 is not a leap year, so 29 February is rejected.
    EXPECT_FALSE(leDataHoraDocumento("2023-02-29").lida);
    EXPECT_FALSE(leDataHoraDocumento("18/10/2013").lida);
    // Hour 25 is out of range and the text is not read.
    EXPECT_FALSE(leDataHoraDocumento("2013-10-18T25:00:00").lida);
    // texto keeps the input even when it could not be read.
    EXPECT_EQ(leDataHoraDocumento("lixo").texto, "lixo");
}

}  // namespace
}  // namespace fiscora
