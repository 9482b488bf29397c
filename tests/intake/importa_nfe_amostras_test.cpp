// Real NF-e files from public sources, filed as entries: each must give the
// values it carries.

#include <gtest/gtest.h>

#include "importa_nfe_fixture.h"

namespace fiscora {
namespace {

namespace fs = std::filesystem;

// Samples are read from the shared data folder. When that folder is absent, the first test skips
// instead of failing, and the second test checks only for its own file.
const fs::path kAmostras = fs::path(FISCORA_SHARED_DATA) / "samples" / "nfe";

// Each field holds the text a column must read after textoDe: decimals lose their trailing zeros
// (so a total reads "84.9" or "1950"), and a missing protocol reads "<null>".
struct Amostra {
    const char* arquivo;
    const char* numero;
    const char* serie;
    const char* chave;
    const char* emitente;
    const char* destinatario;
    std::int64_t itens;
    const char* total;
    const char* versao;
    const char* protocolo;  // "<null>" without one
    const char* icmsPrimeiroItem;
};

// Each entry holds the key, parties and totals as the file carries them. The item count and the
// ICMS of item 1 are checked on snfetnei, not on the header.
const Amostra kAmostrasNFe[] = {
    {"nfelib-41170706117473000150550010000463201612756527-procNFe.xml", "46320", "1",
     "41170706117473000150550010000463201612756527", "06117473000150", "27373722000148", 1, "84.9",
     "4.00", "141170000487910", "0"},
    {"nfelib-42210775277525000178550030000266631762885493-procNFe.xml", "26663", "3",
     "42210775277525000178550030000266631762885493", "75277525000178", "1", 3, "95700.68", "4.00",
     "342210134258589", "7695.11"},
    {"spedda-nfe.xml", "69916", "1", "94567341576807000161550010000699161000436194",
     "90954334000197", "96274637000145", 41, "238643.07", "4.00", "135259806782559", "453.6"},
    {"bfr-danfe_cnpj_alfanumerico.xml", "2", "1", "35200159594315000157550010000000022062777169",
     "XT9CDVWJ000172", "76586507812", 1, "1950", "4.00", "<null>", "171.6"},
    {"nfelib-NFe35200159594315000157550010000000012062777161.xml", "1", "1",
     "35200159594315000157550010000000012062777161", "59594315000157", "81493979000189", 1, "14",
     "4.00", "<null>", "0"},
    {"nfephp-35150158716523000119550010000000071000000076-protNFe.xml", "7", "1",
     "35150158716523000119550010000000071000000076", "58716523000119", "99999999000191", 1,
     "19466.3", "3.10", "135150000408219", "2335.96"},
    {"nfephp-11101284613439000180550010000004881093997017-nfe.xml", "488", "1",
     "11101284613439000180550010000004881093997017", "84613439000180", "04428897000100", 2, "540",
     "2.00", "311100000046263", "0"},
    {"brdanfe-nfe_without_ns.xml", "12118", "100", "31130212345678901234551000000121181911360507",
     "99984626000136", "98765432101234", 3, "10118.7", "2.00", "131131006404486", "0"},
};

class ImportaNFeAmostrasTest : public teste::ImportaNFeFixture {};

TEST_F(ImportaNFeAmostrasTest, EachSampleFilesWhatItCarries) {
    if (!fs::exists(kAmostras)) GTEST_SKIP() << "sem amostras em " << kAmostras;
    for (const auto& a : kAmostrasNFe) {
        SCOPED_TRACE(a.arquivo);
        // Every sample is imported with "E" and must come out as an entry ("NE"), with its rows in
        // the snfetne tables.
        const auto r = importaArquivo(kAmostras / a.arquivo, "E");
        ASSERT_TRUE(r.importou) << ::testing::PrintToString(mensagensLog());
        EXPECT_EQ(r.direcao, "NE");

        const auto notas =
            linhas("SELECT * FROM snfetne WHERE nr_chave = :c", {{"c", std::string(a.chave)}});
        // Exactly one header per key. No row or a second row stops this sample here, before any
        // column is read.
        ASSERT_EQ(notas.size(), 1u);
        const auto& h = notas.front();
        EXPECT_EQ(h.at("NR_NOTA"), a.numero);
        EXPECT_EQ(h.at("DS_SERIE"), a.serie);
        EXPECT_EQ(h.at("NR_CNPJE"), a.emitente);
        EXPECT_EQ(h.at("NR_CNPJD"), a.destinatario);
        EXPECT_EQ(h.at("VR_TOTAL"), a.total);
        EXPECT_EQ(h.at("DS_VERSAO"), a.versao);
        EXPECT_EQ(h.at("NR_PROTOCOLO"), a.protocolo);
        // No SEFAZ consultation runs here, so every sample expects status 999, whatever protocol
        // its file carries.
        EXPECT_EQ(h.at("ST_NFE"), "999");

        const Parametros id{{"id", std::stoll(h.at("ID_NOTA"))}};
        EXPECT_EQ(conexao().inteiro("SELECT COUNT(*) FROM snfetnei WHERE id_nota = :id", id),
                  a.itens);
        EXPECT_EQ(linha("SELECT vr_icms FROM snfetnei WHERE id_nota = :id AND nr_item = 1",
                        id)["VR_ICMS"],
                  a.icmsPrimeiroItem);
        // Counts the items with a nonzero vr_cofins_vbcprod, which must be none.
        EXPECT_EQ(conexao().inteiro("SELECT COUNT(*) FROM snfetnei WHERE id_nota = :id AND "
                                    "vr_cofins_vbcprod <> 0",
                                    id),
                  0);
        // The file is read in binary so its line endings and encoding bytes compare unchanged with
        // the stored blob.
        std::ifstream in(kAmostras / a.arquivo, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        EXPECT_EQ(linha("SELECT df_xml FROM snfetnef WHERE id_nota = :id", id)["DF_XML"], bytes);
    }
    // Checked once after all samples: a log row left by any of them fails the test here too.
    EXPECT_TRUE(mensagensLog().empty());
}

TEST_F(ImportaNFeAmostrasTest, ConsumerReceiptsAreNotFiled) {
    const auto nfce = kAmostras / "brdanfe-nfce-authorized.xml";
    if (!fs::exists(nfce)) GTEST_SKIP() << "sem amostra " << nfce;
    // The consumer receipt is refused, and no header, party or log row may appear.
    EXPECT_FALSE(importaArquivo(nfce, "E").importou);
    EXPECT_EQ(conta("snfetne") + conta("snfete") + conta("snfetl"), 0);
}

}  // namespace
}  // namespace fiscora
