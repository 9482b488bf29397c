// The import with SEFAZ.Verificar on: SEFAZ's answer decides whether and how
// the note is filed.

#include <gtest/gtest.h>

#include "importa_nfe_fixture.h"

namespace fiscora {
namespace {

// Returns one fixed text for every NF-e and CT-e query and ignores the arguments, so each case
// sets exactly what SEFAZ answers.
class SefazResposta final : public ConsultaSefaz {
public:
    explicit SefazResposta(std::string resposta) : resposta_(std::move(resposta)) {}
    std::string consultaNFe(std::string_view, std::string_view, std::string_view) override {
        return resposta_;
    }
    std::string consultaCTe(std::string_view, std::string_view, std::string_view) override {
        return resposta_;
    }

private:
    std::string resposta_;
};

// Builds a retConsSitNFe answer. With nProt empty no protNFe element is added, so retorno("217",
// motive) carries only cStat and xMotivo, as a rejection does.
std::string retorno(std::string_view cStat, std::string_view xMotivo, std::string_view nProt = "") {
    std::string prot;
    if (!nProt.empty()) {
        prot = "<protNFe versao=\"4.00\"><infProt><nProt>" + std::string(nProt) +
               "</nProt></infProt></protNFe>";
    }
    return R"(<retConsSitNFe xmlns="http://www.portalfiscal.inf.br/nfe" versao="4.00"><cStat>)" +
           std::string(cStat) + "</cStat><xMotivo>" + std::string(xMotivo) + "</xMotivo>" + prot +
           "</retConsSitNFe>";
}

class ImportaNFeConsultaTest : public teste::ImportaNFeFixture {
protected:
    void SetUp() override {
        ImportaNFeFixture::SetUp();
        // Every test here runs with the consultation on, so the import asks the service before it
        // files a note.
        config.SEFAZ.Verificar = true;
    }
    // A manifest candidate of the note, to see the cancelled mark land.
    void candidato(const std::string& chave) {
        // Adds a snfetnm row for the key with st_nfe 1 and the own company as recipient. The cases
        // then read its st_nfe to see whether the import marked it.
        conexao().executa(
            "INSERT INTO snfetnm (id_nota, nr_cnpjd, nr_chave, st_nfe, st_manifesto) "
            "VALUES (1, :cnpj, :chave, 1, 0)",
            {{"cnpj", std::string(kEmpresa)}, {"chave", chave}});
    }
};

TEST_F(ImportaNFeConsultaTest, AnswerDecidesStatusProtocolAndFiling) {
    // arquiva says whether a snfetns header must exist. stNfe and protocolo are the expected
    // header columns, and stCandidato is the st_nfe expected on the snfetnm row.
    struct Caso {
        const char* nome;
        std::string resposta;
        bool arquiva;
        const char* stNfe;
        const char* protocolo;  // nullptr: the file's
        const char* stCandidato;
    };
    // Answers 100, 217 and 526 file the note and leave the candidate at 1. Answers 101 and 151
    // file it with the answer's protocol and move the candidate to 3. Answer 656 files nothing and
    // logs its motive.
    const Caso casos[] = {
        {"autorizada", retorno("100", "Autorizado o uso da NF-e", "135999999999999"), true, "100",
         "135999999999999", "1"},
        {"nao consta", retorno("217", "Rejeição: NF-e não consta na base de dados da SEFAZ"), true,
         "217", "<null>", "1"},
        {"antiga", retorno("526", "Rejeição: Chave muito antiga"), true, "526", "<null>", "1"},
        {"cancelada", retorno("101", "Cancelamento de NF-e homologado", "135888888888888"), true,
         "101", "135888888888888", "3"},
        {"cancelada fora do prazo", retorno("151", "Cancelamento fora de prazo", "1358"), true,
         "151", "1358", "3"},
        {"consumo indevido", retorno("656", "Rejeição: Consumo Indevido"), false, "", "", "1"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // Candidate and log rows are cleared per case so that linha() and mensagensLog() see only
        // this case. Headers are found by this case's key instead.
        conexao().executa("DELETE FROM snfetnm");
        conexao().executa("DELETE FROM snfetl");
        const auto doc = notaDeSaida(1);
        candidato(doc.chave);
        SefazResposta sefaz(c.resposta);

        const auto r = importa(doc.xml, "M", &sefaz);
        EXPECT_EQ(r.importou, c.arquiva);
        // Read before the branch, so a refused note is also checked to leave its candidate at 1.
        EXPECT_EQ(linha("SELECT st_nfe FROM snfetnm")["ST_NFE"], c.stCandidato);
        const auto notas = linhas("SELECT * FROM snfetns WHERE nr_chave = :c", {{"c", doc.chave}});
        if (!c.arquiva) {
            EXPECT_TRUE(notas.empty());
            EXPECT_EQ(mensagensLog(), std::vector<std::string>{"Rejeição: Consumo Indevido"});
            continue;
        }
        ASSERT_EQ(notas.size(), 1u);
        EXPECT_EQ(notas[0].at("ST_NFE"), c.stNfe);
        EXPECT_EQ(notas[0].at("NR_PROTOCOLO"), c.protocolo);
        // The file's protocol element, not the consultation's answer, is kept.
        EXPECT_NE(notas[0].at("DS_PROTOCOLO").find("<protNFe"), std::string::npos);
        EXPECT_NE(notas[0].at("DS_PROTOCOLO").find(doc.protocolo), std::string::npos);
        EXPECT_TRUE(mensagensLog().empty());
    }
}

TEST_F(ImportaNFeConsultaTest, WithoutTheServiceNothingIsFiled) {
    const auto doc = notaDeSaida(1);
    // No service is passed while Verificar is on. Nothing is filed, and exactly one log row
    // reports the service as unavailable.
    const auto r = importa(doc.xml);
    EXPECT_FALSE(r.importou);
    EXPECT_EQ(conta("snfetns"), 0);
    EXPECT_EQ(mensagensLog(),
              std::vector<std::string>{"Erro na consulta : serviço do SEFAZ não disponível"});
}

// With no protNFe in the file, both the number and the protocol text come from the answer.
// DS_PROTOCOLO then holds the whole retConsSitNFe text.
TEST_F(ImportaNFeConsultaTest, BareDocumentKeepsTheAnswerAsItsProtocolText) {
    const std::string resposta = retorno("100", "Autorizado o uso da NF-e", "135777777777777");
    SefazResposta sefaz(resposta);
    ASSERT_TRUE(importa(teste::semProtocolo(notaDeSaida(1).xml), "M", &sefaz).importou);
    auto h = linha("SELECT nr_protocolo, ds_protocolo FROM snfetns");
    EXPECT_EQ(h["NR_PROTOCOLO"], "135777777777777");
    EXPECT_EQ(h["DS_PROTOCOLO"], resposta);
}

}  // namespace
}  // namespace fiscora
