/*
 * Exercises consultaProtocolo, which asks a ConsultaSefaz for a key's status and fills a
 * ProtocoloConsulta with status, message, protocol number and raw response, returning whether the
 * document may be filed. SefazFixo logs every call it receives, then either returns one fixed
 * response or throws its falha text, so each test can check both the result and whether the
 * service was reached at all. The fixture turns verification on, fixes the key, CNPJ, UF and
 * today's date (2024-06-01), and seeds the protocol with number 135000000000001 and status 999, so
 * a field the call leaves alone is easy to spot.
 */
#include "intake/consulta_protocolo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "support/prompt_gravado.h"

namespace fiscora {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

// Sample responses live under the shared data folder fixed at build time; the test that reads them
// skips when the folder is absent.
const fs::path kRespostas = fs::path(FISCORA_SHARED_DATA) / "samples" / "responses";

// Reads the whole file as bytes, so the comparison with protocolo.resposta is exact, line endings
// included.
std::string leArquivo(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// SEFAZ as a fixture: answers with a stored response, or fails.
class SefazFixo final : public ConsultaSefaz {
public:
    explicit SefazFixo(std::string resposta) : resposta_(std::move(resposta)) {}
    std::string consultaNFe(std::string_view chave, std::string_view uf,
                            std::string_view cnpj) override {
        // Each call is logged as kind, key, UF and CNPJ joined by single spaces. An empty CNPJ
        // leaves a trailing space, which CteUsesTheDefaultCertificate relies on.
        chamadas.push_back("NFe " + std::string(chave) + " " + std::string(uf) + " " +
                           std::string(cnpj));
        return responde();
    }
    std::string consultaCTe(std::string_view chave, std::string_view uf,
                            std::string_view cnpj) override {
        chamadas.push_back("CTe " + std::string(chave) + " " + std::string(uf) + " " +
                           std::string(cnpj));
        return responde();
    }
    std::vector<std::string> chamadas;
    // When not empty, every consultation throws it as std::runtime_error instead of answering.
    std::string falha;

private:
    std::string responde() {
        if (!falha.empty()) throw std::runtime_error(falha);
        return resposta_;
    }
    std::string resposta_;
};

// Builds a minimal retConsSitNFe body. extra is spliced in after xMotivo, which is where the tests
// put a protNFe element carrying a protocol number.
std::string retorno(std::string_view cStat, std::string_view xMotivo, std::string_view extra = "") {
    return R"(<retConsSitNFe xmlns="http://www.portalfiscal.inf.br/nfe" versao="4.00"><cStat>)" +
           std::string(cStat) + "</cStat><xMotivo>" + std::string(xMotivo) + "</xMotivo>" +
           std::string(extra) + "</retConsSitNFe>";
}

class ConsultaProtocoloTest : public ::testing::Test {
protected:
    // Verification is on for every test, so each call reaches the service unless a test turns it
    // off.
    ConsultaProtocoloTest() { config.SEFAZ.Verificar = true; }

    bool consulta(ConsultaSefaz* sefaz, Acervo tipo = Acervo::Entrada,
                  std::string_view marcador = "") {
        // Every call uses key "CHAVE", CNPJ 11222333000181, UF "SP" and 2024-06-01 as today. The
        // marker is the only input a test can use to move the key's date.
        return consultaProtocolo(config, prompt, sefaz, tipo, "CHAVE", "11222333000181", protocolo,
                                 marcador, "SP", year{2024} / 6 / 1);
    }

    Configuracao config;
    teste::PromptGravado prompt;
    ProtocoloConsulta protocolo{
        .numero = "135000000000001", .status = "999", .mensagem = {}, .resposta = {}};
};

TEST_F(ConsultaProtocoloTest, VerificarOffChangesNothing) {
    // With verification off, the call succeeds without calling the service and leaves the seeded
    // number and status as they were.
    config.SEFAZ.Verificar = false;
    SefazFixo sefaz(retorno("656", "Consumo indevido"));
    EXPECT_TRUE(consulta(&sefaz));
    EXPECT_TRUE(sefaz.chamadas.empty());
    EXPECT_EQ(protocolo.numero, "135000000000001");
    EXPECT_EQ(protocolo.status, "999");
}

TEST_F(ConsultaProtocoloTest, RealResponsesGiveStatusMotiveAndProtocol) {
    if (!fs::exists(kRespostas)) GTEST_SKIP() << "sem amostras em " << kRespostas;
    struct Caso {
        const char* arquivo;
        Acervo tipo;
        bool pode;
        const char* status;
        const char* motivo;
        const char* numero;
    };
    const Caso casos[] = {
        // SOAP envelope around the answer.
        {"oca-retConsSitNFe-autorizado.xml", Acervo::Entrada, true, "100",
         "Autorizado o uso da NF-e", "126200000020426"},
        {"oca-retConsSitNFe-nao_consta_na_base.xml", Acervo::Saida, true, "217",
         "Rejeicao: NF-e nao consta na base de dados da SEFAZ", ""},
        // A cancellation answered without protNFe: nothing to file it with.
        {"oca-retConsSitNFe-cancelado.xml", Acervo::Entrada, false, "101",
         "Cancelamento de NF-e homologado", "135000000000001"},
        {"unimake-retConsSitNFe2.xml", Acervo::Entrada, true, "101",
         "Cancelamento de NF-e homologado", "131220146814773"},
        {"unimake-retConsSitNFe4.xml", Acervo::Saida, true, "100", "Autorizado o uso da NF-e",
         "131220147481762"},
        {"unimake-4_00_retConsSitCTe.xml", Acervo::CTe, true, "100", "Autorizado o uso do CT-e",
         "131221326140680"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.arquivo);
        // Resetting before each case matters because a case that changes nothing must still read
        // the seeded values; the cancelled sample keeps 135000000000001 that way.
        protocolo = {.numero = "135000000000001", .status = "999", .mensagem = {}, .resposta = {}};
        const std::string resposta = leArquivo(kRespostas / c.arquivo);
        SefazFixo sefaz(resposta);
        // The cancelled sample without protNFe returns false, yet its status and message are still
        // filled in.
        EXPECT_EQ(consulta(&sefaz, c.tipo), c.pode);
        EXPECT_EQ(protocolo.status, c.status);
        EXPECT_EQ(protocolo.mensagem, c.motivo);
        EXPECT_EQ(protocolo.numero, c.numero);
        // The raw response is stored verbatim whatever the outcome.
        EXPECT_EQ(protocolo.resposta, resposta);
    }
}

TEST_F(ConsultaProtocoloTest, StatusRules) {
    const std::string prot =
        "<protNFe><infProt><nProt>999888777666555</nProt><cStat>100</cStat></infProt></protNFe>";
    struct Caso {
        std::string resposta;
        bool pode;
        const char* numero;
    };
    // Each row holds a response, the expected return and the expected number after the call. An
    // empty number means the seeded one was cleared, and "135000000000001" means it was left
    // untouched. In these rows only status 100 yields the nProt: 656 with a protNFe still returns
    // false and clears the number.
    const Caso casos[] = {
        {retorno("217", "Rejeição: NF-e não consta na base de dados da SEFAZ"), true, ""},
        {retorno("526", "Rejeição: Consulta a uma Chave de Acesso muito antiga"), true, ""},
        {retorno("526", "Rejeição", prot), true, ""},
        {retorno("656", "Rejeição: Consumo Indevido"), false, ""},
        {retorno("656", "Rejeição: Consumo Indevido", prot), false, ""},
        {retorno("100", "Autorizado", prot), true, "999888777666555"},
        {retorno("110", "Uso Denegado"), false, "135000000000001"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.resposta);
        // Only the number is reset between cases, since only the number is checked.
        protocolo.numero = "135000000000001";
        SefazFixo sefaz(c.resposta);
        EXPECT_EQ(consulta(&sefaz), c.pode);
        EXPECT_EQ(protocolo.numero, c.numero);
    }
}

TEST_F(ConsultaProtocoloTest, BareAmpersandsAreEscapedAndEntitiesKept) {
    // The message mixes a bare ampersand with named and numeric entities. The expected text keeps
    // the bare one as it is and decodes every entity, so &#233; becomes é.
    SefazFixo sefaz(retorno("100", "A & B &amp; C &#233; &lt;x&gt;"));
    consulta(&sefaz);
    EXPECT_EQ(protocolo.mensagem, "A & B & C é <x>");
}

TEST_F(ConsultaProtocoloTest, FailuresBecomeAConsultationError) {
    struct Caso {
        const char* nome;
        std::string resposta;
        std::string falha;
        bool semServico;
        std::string mensagem;
    };
    // In every case the call returns false, the message starts with "Erro na consulta : " and the
    // number is untouched. A null service gives the unavailable text. A thrown error loses its CR
    // and LF, which joins "conexão" and "com". A response declaring a DOCTYPE entity yields no
    // parsed status.
    const Caso casos[] = {
        {"sem servico", "", "", true, "Erro na consulta : serviço do SEFAZ não disponível"},
        {"rede", "", "Falha de conexão\r\ncom o servidor", false,
         "Erro na consulta : Falha de conexãocom o servidor"},
        {"resposta hostil",
         R"(<?xml version="1.0"?><!DOCTYPE r [<!ENTITY e "x">]><retConsSitNFe><cStat>&e;</cStat></retConsSitNFe>)",
         "", false, "Erro na consulta : "},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        protocolo.numero = "135000000000001";
        SefazFixo sefaz(c.resposta);
        sefaz.falha = c.falha;
        EXPECT_FALSE(consulta(c.semServico ? nullptr : &sefaz));
        // Only as many characters as the expected text has are compared, so whatever follows the
        // prefix is free to vary.
        EXPECT_EQ(protocolo.mensagem.substr(0, c.mensagem.size()), c.mensagem);
        EXPECT_EQ(protocolo.numero, "135000000000001");
    }
}

TEST_F(ConsultaProtocoloTest, OldKeysAreNotConsulted) {
    SefazFixo sefaz(
        retorno("100", "Autorizado", "<protNFe><infProt><nProt>1</nProt></infProt></protNFe>"));
    // 181 days before the day of the test.
    EXPECT_TRUE(consulta(&sefaz, Acervo::Entrada, "MAN|03/12/2023"));
    // The marker date 03/12/2023 is 181 days before 2024-06-01. An entry with that date returns
    // true without a call, status still reads 999, and the message is set to the too-old
    // rejection.
    EXPECT_EQ(protocolo.status, "999");
    EXPECT_EQ(protocolo.mensagem, "Rejeição: Consulta a uma Chave de Acesso muito antiga");
    EXPECT_TRUE(consulta(&sefaz, Acervo::CTe, "MAN|03/12/2023"));
    // For a CT-e the same old key reads status 731 instead.
    EXPECT_EQ(protocolo.status, "731");
    EXPECT_TRUE(sefaz.chamadas.empty());
    EXPECT_TRUE(prompt.erros.empty());

    // With prefix CONS on the output side, the old key makes the call return false. The prompt
    // then records one "999 - ..." error, while the entry and CT-e calls above recorded none.
    EXPECT_FALSE(consulta(&sefaz, Acervo::Saida, "CONS|03/12/2023"));
    EXPECT_EQ(prompt.erros, std::vector<std::string>{
                                "999 - Rejeição: Consulta a uma Chave de Acesso muito antiga"});

    // 180 days is still answered.
    EXPECT_TRUE(consulta(&sefaz, Acervo::Entrada, "CONS|04/12/2023"));
    // 04/12/2023 is 180 days back, so the service is called once, with the NFe kind.
    EXPECT_EQ(protocolo.status, "100");
    EXPECT_EQ(sefaz.chamadas, std::vector<std::string>{"NFe CHAVE SP 11222333000181"});
}

TEST_F(ConsultaProtocoloTest, CteUsesTheDefaultCertificate) {
    SefazFixo sefaz(retorno("100", "Autorizado"));
    consulta(&sefaz, Acervo::CTe);
    // A CT-e is consulted with an empty CNPJ, which shows as the trailing space in the logged
    // call.
    EXPECT_EQ(sefaz.chamadas, std::vector<std::string>{"CTe CHAVE SP "});
}

}  // namespace
}  // namespace fiscora
