/*
 * Checks `leCTe` against real sample files read through `amostra`. Every test that needs the files
 * skips when the sample folder is missing. A table gives the expected identification, parties,
 * totals, protocol and carried NF-e keys for each sample, across layouts 1.04 to 4.00 and CT-e OS
 * (model 67). Other tests cover party blocks with addresses, choosing the payer among `toma3`,
 * `toma03` and `toma4`, a protocol that is followed by a cancellation event, and input that is not
 * a CT-e. A small string edit replaces a sample's `toma3` block with a `toma4` block, so that
 * reading the payer's own data can be checked.
 */
#include "fiscal/cte.h"

#include <gtest/gtest.h>

#include <array>

#include "amostras.h"

namespace fiscora {
namespace {

using teste::amostra;

// A `tomador` of "" skips the payer check. A `chaves` of 0 skips the key checks, and an
// `ultimaChave` of "" checks only the first key.
struct CasoCTe {
    const char* arquivo;
    const char* versao;
    const char* mod;
    const char* nCT;
    const char* serie;
    const char* chave;
    const char* emit;
    const char* toma;     // code of toma3 (or "4")
    const char* tomador;  // the payer's CNPJ/CPF
    const char* vTPrest;
    const char* vRec;
    const char* nProt;
    const char* cStat;
    std::size_t chaves;
    const char* primeiraChave;
    const char* ultimaChave;
};

// clang-format off
const auto kCasos = std::to_array<CasoCTe>({
    // Layout 4.00, toma3 = 0 (sender) and = 3 (recipient), alphanumeric
    // CNPJs, tax-reform groups, 14 carried keys.
    {"bfr-dacte_test_1.xml", "4.00", "57", "99203223", "2", "42240302484555000343570020003396861082134657", "92382301841312", "0", "23924902942209", "221.19", "221.19", "2324240111249023", "100", 1, "02394910232349239234934138491040891884149930", "02394910232349239234934138491040891884149930"},
    {"bfr-dacte_aereo_test.xml", "4.00", "57", "574", "1", "35240781583054000129570010000057411040645890", "81583054000129", "3", "46081676000158", "47.00", "47.00", "", "", 1, "41190806117473000150550010000586251016759484", "41190806117473000150550010000586251016759484"},
    {"bfr-dacte_cnpj_alfanumerico.xml", "4.00", "57", "99203223", "2", "42240302484555000343570020003396861082134657", "LWNDT383000182", "0", "992Z30KX000193", "221.19", "221.19", "2324240111249023", "100", 1, "02394910232349239234934138491040891884149930", "02394910232349239234934138491040891884149930"},
    {"bfr-dacte_reforma_tributaria.xml", "4.00", "57", "99203223", "2", "42240302484555000343570020003396861082134657", "92382301841312", "0", "23924902942209", "221.19", "221.19", "2324240111249023", "100", 1, "02394910232349239234934138491040891884149930", "02394910232349239234934138491040891884149930"},
    {"bfr-dacte_test_overload.xml", "4.00", "57", "99203223", "2", "42240302484555000343570020003396861081564321", "92382301841312", "0", "23924902942209", "221.19", "221.19", "2324240111249023", "100", 14, "62367248427294724924247484294724947224924724", "42232387690480348792673297204795735037539474"},
    // Layout 3.00: UTF-8 BOM with 8 keys, upper-case .XML with a CPF sender,
    // a cancelled one without XML declaration, one with an appended event.
    {"nfelib-35190602427026001207570040000522031000522035-cte-multimodal.xml", "3.00", "57", "22222", "4", "35190611111111111111570040000222221000222222", "11111111111111", "3", "99999999999999", "11807.75", "11807.75", "", "", 8, "99999999999999999999999999999999999999999999", "99999999999999999999999999999999999999999999"},
    {"nfelib-43120178408960000182570010000000041000000047-cte.xml", "3.00", "57", "4", "1", "43120178408960000182570010000000041000000047", "78408960000182", "0", "78408960000182", "2300.00", "2300.00", "", "", 0, "", ""},
    {"nfelib-51160624686092000173570010000000031000000020-cte.XML", "3.00", "57", "3", "1", "51160624686092000173570010000000031000000020", "24686092000173", "0", "72304553915", "4000.00", "4000.00", "", "", 0, "", ""},
    {"spedda-24210231626841000132570010000007811746401259.xml", "3.00", "57", "781", "1", "24210231626841000132570010000007811746401259", "31626841000132", "3", "01318353000105", "4840.42", "4840.42", "324210000930048", "101", 1, "24210234533611000117550010000005081684535350", "24210234533611000117550010000005081684535350"},
    {"spedda-41200679549135000160570260000000141828508111-procCancCTe.xml", "3.00", "57", "14", "26", "41200679549135000160570260000000141828508111", "79549135000160", "0", "09356277907", "100.00", "100.00", "141200000043917", "100", 0, "", ""},
    // CT-e OS (model 67): the payer is a party block of its own.
    {"spedda-cteos-cte_hom_com_prot.xml", "3.00", "67", "8", "26", "41181010776992000105670260000000081307453250", "10776992000105", "4", "01234567890", "100.00", "100.00", "141180000087415", "100", 0, "", ""},
    // Older layouts where their tags agree: toma03, forPag, keys below rem.
    {"spedcte-43160981450900000132570010000000111000000100-cte.xml", "2.00", "57", "11", "1", "43160981450900000132570010000000111000000100", "81450900000132", "3", "81450900000132", "200", "200", "", "", 1, "43160472202112000136550000000010571048440722", "43160472202112000136550000000010571048440722"},
    {"nfephp-35121268252816000146570010000016161002008470-procCte.xml", "1.04", "57", "1616", "1", "35121268252816000146570010000016161002008470", "68252816000146", "0", "", "1118.35", "1118.35", "135120069193967", "100", 20, "35121185782878000855550010000002211151664026", ""},
});
// clang-format on

TEST(LeCTe, RealSamples) {
    // The macro skips the rest of the test when the samples folder is missing.
    FISCORA_PULA_SEM_AMOSTRAS();
    for (const CasoCTe& c : kCasos) {
        SCOPED_TRACE(c.arquivo);
        const auto lista = leCTe(amostra(std::string("cte/") + c.arquivo));
        // Each sample holds exactly one CT-e, so the list must have one entry before `front()` is
        // used.
        ASSERT_EQ(lista.size(), 1U);
        const CTe& t = lista.front();
        EXPECT_EQ(t.versao, c.versao);
        EXPECT_EQ(t.mod, c.mod);
        EXPECT_EQ(t.nCT, c.nCT);
        EXPECT_EQ(t.serie, c.serie);
        EXPECT_EQ(t.chave, c.chave);
        // `documento()` gives whichever identifier the party has: 14 characters for a CNPJ or 11
        // for a CPF, as in "72304553915".
        EXPECT_EQ(t.emit.documento(), c.emit);
        EXPECT_EQ(t.toma, c.toma);
        if (std::string(c.tomador) != "") {
            EXPECT_EQ(t.tomador().documento(), c.tomador);
        }
        EXPECT_EQ(t.vTPrest, c.vTPrest);
        EXPECT_EQ(t.vRec, c.vRec);
        EXPECT_EQ(t.nProt, c.nProt);
        EXPECT_EQ(t.cStat, c.cStat);
        // The protocol fields must agree: `temProtocolo`, a non-empty `nProt` and a non-empty
        // `protocoloXml` appear together.
        EXPECT_EQ(t.temProtocolo(), !t.nProt.empty());
        EXPECT_EQ(t.protocoloXml.empty(), t.nProt.empty());
        // Every sample's emission date must be readable, and the raw text is printed when it is
        // not.
        EXPECT_TRUE(t.emissao.lida) << t.emissao.texto;
        // The count is checked with `ASSERT` first, so that `front()` and `back()` are never used
        // on an empty list.
        ASSERT_EQ(t.chavesNFe.size(), c.chaves);
        if (c.chaves > 0) {
            EXPECT_EQ(t.chavesNFe.front(), c.primeiraChave);
            if (std::string(c.ultimaChave) != "") {
                EXPECT_EQ(t.chavesNFe.back(), c.ultimaChave);
            }
        }
    }
}

TEST(LeCTe, SixPartiesWithAddresses) {
    FISCORA_PULA_SEM_AMOSTRAS();
    const auto lista = leCTe(amostra("cte/bfr-dacte_aereo_test.xml"));
    ASSERT_EQ(lista.size(), 1U);
    const CTe& t = lista[0];
    EXPECT_EQ(t.emissao.texto, "2020-01-01T12:00:00+01:00");
    // The date parts are read as written: 12:00 with offset +01:00 stays hour 12 and is not
    // converted.
    EXPECT_EQ((std::array{t.emissao.ano, t.emissao.mes, t.emissao.dia, t.emissao.hora}),
              (std::array{2020, 1, 1, 12}));
    EXPECT_EQ(t.emit.xNome, "Empresa Lucro Presumido Ltda");
    EXPECT_EQ(t.emit.IE, "078016350838");
    // The fields of `Endereco` are in this order: street, number, district, city, state, postal
    // code, city code, country code, country name. This sample has no country.
    EXPECT_EQ(t.emit.endereco, (Endereco{"Avenida Paulista", "1", "Bela Vista", "São Paulo", "SP",
                                         "01311000", "3550308", "", ""}));
    EXPECT_EQ(t.rem.CNPJ, "12046835000161");
    EXPECT_EQ(t.rem.endereco.xLgr, "Avenida Doutor Chucri Zaidan");
    EXPECT_EQ(t.exped.CNPJ, "12046835000161");
    EXPECT_EQ(t.exped.endereco.CEP, "04583110");
    EXPECT_EQ(t.receb.CNPJ, "84148732000113");
    EXPECT_EQ(t.receb.IE, "095693211");
    EXPECT_EQ(t.receb.endereco.xMun, "Manaus");
    EXPECT_EQ(t.dest.CNPJ, "46081676000158");
    EXPECT_EQ(t.dest.endereco.UF, "AM");
    // toma3 = 3: the payer is the recipient; no payer data of its own.
    EXPECT_FALSE(t.toma4.presente);
    // With `toma3` equal to 3, `tomador()` returns the `dest` object itself, and the addresses
    // compared here prove it.
    EXPECT_EQ(&t.tomador(), &t.dest);
    EXPECT_EQ(t.forPag, "");
}

TEST(LeCTe, MissingPartiesStayEmpty) {
    FISCORA_PULA_SEM_AMOSTRAS();
    const auto lista = leCTe(amostra("cte/bfr-dacte_test_1.xml"));
    ASSERT_EQ(lista.size(), 1U);
    EXPECT_FALSE(lista[0].exped.presente);
    EXPECT_FALSE(lista[0].receb.presente);
    // A party that is missing entirely equals a default-built `Participante`, so no field keeps
    // stray data.
    EXPECT_EQ(lista[0].exped, Participante{});
    EXPECT_EQ(&lista[0].tomador(), &lista[0].rem);
}

// A complete `toma4` block with its own name, identifiers and `enderToma` address, used in place
// of a sample's `toma3`.
constexpr const char* kToma4 =
    "<toma4><toma>4</toma><CNPJ>11222333000181</CNPJ><IE>123456789</IE>"
    "<xNome>TOMADOR PROPRIO LTDA</xNome><xFant>TOMADOR</xFant><fone>1133334444</fone>"
    "<enderToma><xLgr>RUA DO TOMADOR</xLgr><nro>10</nro><xBairro>CENTRO</xBairro>"
    "<cMun>3550308</cMun><xMun>SAO PAULO</xMun><CEP>01001000</CEP><UF>SP</UF>"
    "<cPais>1058</cPais><xPais>BRASIL</xPais></enderToma></toma4>";

// `tomador()` must return `toma4` itself, with every field of the inserted block, country
// included.
void confereToma4(const CTe& t) {
    EXPECT_EQ(t.toma, "4");
    EXPECT_TRUE(t.toma4.presente);
    EXPECT_EQ(&t.tomador(), &t.toma4);
    EXPECT_EQ(t.tomador().documento(), "11222333000181");
    EXPECT_EQ(t.toma4.xNome, "TOMADOR PROPRIO LTDA");
    EXPECT_EQ(t.toma4.IE, "123456789");
    EXPECT_EQ(t.toma4.endereco, (Endereco{"RUA DO TOMADOR", "10", "CENTRO", "SAO PAULO", "SP",
                                          "01001000", "3550308", "1058", "BRASIL"}));
}

// No public CT-e with toma4 is among the samples: the payer block of two real
// ones (4.00 and 3.00) is replaced by a toma4 of the published layout.
TEST(LeCTe, Toma4GivesThePayersOwnData) {
    FISCORA_PULA_SEM_AMOSTRAS();
    // Replaces everything from "<toma3>" through the end of "</toma3>". The length is `fim` plus
    // the 8 characters of the closing tag minus `inicio`. It throws when either tag is missing.
    auto trocaToma3 = [](std::string xml) {
        const auto inicio = xml.find("<toma3>");
        const auto fim = xml.find("</toma3>");
        if (inicio == std::string::npos || fim == std::string::npos) {
            throw std::runtime_error("sem toma3");
        }
        xml.replace(inicio, fim + std::string("</toma3>").size() - inicio, kToma4);
        return xml;
    };
    auto lista = leCTe(trocaToma3(amostra("cte/bfr-dacte_test_1.xml")));
    ASSERT_EQ(lista.size(), 1U);
    EXPECT_EQ(lista[0].versao, "4.00");
    confereToma4(lista[0]);

    // The same edit on a 3.00 sample shows that `toma4` is read in both layouts.
    lista = leCTe(
        trocaToma3(amostra("cte/nfelib-43120178408960000182570010000000041000000047-cte.xml")));
    ASSERT_EQ(lista.size(), 1U);
    EXPECT_EQ(lista[0].versao, "3.00");
    confereToma4(lista[0]);
}

TEST(LeCTe, Layout200Toma03AndPaymentForm) {
    FISCORA_PULA_SEM_AMOSTRAS();
    const auto lista =
        leCTe(amostra("cte/spedcte-43160981450900000132570010000000111000000100-cte.xml"));
    ASSERT_EQ(lista.size(), 1U);
    // Layout 2.00 carries the payment form and names the payer in `toma03`, not `toma3`.
    EXPECT_EQ(lista[0].forPag, "0");
    EXPECT_EQ(lista[0].toma, "3");
    EXPECT_EQ(lista[0].emit.endereco.xLgr, "Avenida Independência");
}

TEST(LeCTe, CteOsPayerBlock) {
    FISCORA_PULA_SEM_AMOSTRAS();
    const auto lista = leCTe(amostra("cte/spedda-cteos-cte_hom_com_prot.xml"));
    ASSERT_EQ(lista.size(), 1U);
    // In this CT-e OS sample the payer block fills `toma4`, here with a CPF, and there is no
    // sender.
    EXPECT_EQ(lista[0].toma4.CPF, "01234567890");
    EXPECT_EQ(lista[0].toma4.endereco.xLgr, "RUA PERNAMBUCO");
    EXPECT_FALSE(lista[0].rem.presente);
}

TEST(LeCTe, AppendedCancellationEventIsNotTheProtocol) {
    FISCORA_PULA_SEM_AMOSTRAS();
    for (const char* arquivo :
         {"cte/spedda-41200679549135000160570260000000141828508111-procCancCTe.xml",
          "cte/spedda-cte_hom_prot_canc.xml"}) {
        SCOPED_TRACE(arquivo);
        const auto lista = leCTe(amostra(arquivo));
        ASSERT_EQ(lista.size(), 1U);
        // The stored protocol starts at `protCTe`, and the appended cancellation event is left out
        // of it.
        EXPECT_EQ(lista[0].protocoloXml.rfind("<protCTe", 0), 0U);
        EXPECT_EQ(lista[0].protocoloXml.find("Evento"), std::string::npos);
        // The protocol alone parses as XML in the CT-e namespace, and its number matches `nProt`.
        const DocumentoXml protocolo = DocumentoXml::analisa(lista[0].protocoloXml);
        EXPECT_EQ(protocolo.raiz().espacoNomes(), "http://www.portalfiscal.inf.br/cte");
        EXPECT_EQ(protocolo.raiz().texto("infProt/nProt"), lista[0].nProt);
    }
}

TEST(LeCTe, OtherDocumentsYieldNoCTe) {
    // These checks come before the skip, so they run without the samples. A document with another
    // root gives an empty list, and malformed XML throws `ErroXml`.
    EXPECT_TRUE(leCTe(std::string_view("<a/>")).empty());
    EXPECT_THROW(leCTe(std::string_view("<CTe>")), ErroXml);
    FISCORA_PULA_SEM_AMOSTRAS();
    // An NF-e and an event file are valid XML but not CT-e, so each gives an empty list.
    EXPECT_TRUE(leCTe(amostra("nfe/spednfe-nfe_layout4.xml")).empty());
    EXPECT_TRUE(leCTe(amostra("events/spedda-proccce.xml")).empty());
}

}  // namespace
}  // namespace fiscora
