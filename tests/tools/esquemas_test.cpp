// The generated documents against the official schemas (signatures aside:
// they are well-formed and fake, which the schemas cannot tell).

#include <gtest/gtest.h>

#include <memory>

#include "gerador_documentos.h"
#include "tools/opcoes_teste.h"
#include "tools/xml_teste.h"

namespace fiscora::gerador {
namespace {

using teste::EsquemaXsd;

// The four schemas are loaded once for the suite and shared by every test; SetUp fails each test,
// naming the schema folder, when any of them is empty.
class EsquemasOficiais : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const auto pasta = teste::pastaEsquemas();
        // Each process schema is the one documents are checked against, so a fixture covers the
        // whole proc envelope with its protocol.
        nfe_ = std::make_unique<EsquemaXsd>(pasta / "NFe" / "procNFe_v4.00.xsd");
        cte_ = std::make_unique<EsquemaXsd>(pasta / "CTe" / "procCTe_v4.00.xsd");
        cancelamento_ = std::make_unique<EsquemaXsd>(pasta / "NFe" / "procEventoCancNFe_v1.00.xsd");
        cce_ = std::make_unique<EsquemaXsd>(pasta / "NFe" / "procCCeNFe_v1.00.xsd");
    }
    static void TearDownTestSuite() {
        nfe_.reset();
        cte_.reset();
        cancelamento_.reset();
        cce_.reset();
    }
    void SetUp() override {
        ASSERT_TRUE(nfe_ && cte_ && cancelamento_ && cce_)
            << "schemas ilegíveis em " << teste::pastaEsquemas();
    }

    static inline std::unique_ptr<EsquemaXsd> nfe_, cte_, cancelamento_, cce_;
};

// Four shapes, five notes each: 23 items to reach every tax group, a CPF recipient with a vehicle
// plate, series 0 and tipoOperacao '0', the largest number and series that fit the key's nine and
// three digits, and an alphanumeric issuer.
TEST_F(EsquemasOficiais, NFeOfEveryShapeIsValid) {
    GeradorDocumentos gerador(7);
    OpcoesNFe todosOsGrupos;
    todosOsGrupos.itens = 23;
    OpcoesNFe pessoaComVeiculo;
    pessoaComVeiculo.itens = 1;
    pessoaComVeiculo.destinatarioCpf = true;
    pessoaComVeiculo.placa = "ABC1D23";
    pessoaComVeiculo.tipoOperacao = '0';
    pessoaComVeiculo.serie = 0;
    OpcoesNFe escolhidos;
    escolhidos.cnpjEmitente = "11222333000181";
    escolhidos.destinatario = "11444777000161";
    escolhidos.numero = 999'999'999;
    escolhidos.serie = 999;
    OpcoesNFe alfanumerica;
    alfanumerica.alfanumerico = true;
    alfanumerica.itens = 3;
    for (const auto& opcoes : {todosOsGrupos, pessoaComVeiculo, escolhidos, alfanumerica}) {
        for (int i = 0; i < 5; ++i) {
            const auto nfe = gerador.geraNFe(opcoes);
            // An empty error text means valid; the key identifies the failing note.
            EXPECT_EQ(nfe_->erros(nfe.xml), "") << nfe.chave;
        }
    }
}

TEST_F(EsquemasOficiais, CTeWithEachPayerKindIsValid) {
    GeradorDocumentos gerador(11);
    const auto nota = gerador.geraNFe();
    OpcoesNFe alfanumerica;
    alfanumerica.alfanumerico = true;
    const auto notaAlfanumerica = gerador.geraNFe(alfanumerica);
    // Every payer kind from 0 to 4, each CT-e carrying a numeric and an alphanumeric NF-e key, and
    // kind 2 also built with an alphanumeric issuer.
    for (int tomador = 0; tomador <= 4; ++tomador) {
        OpcoesCTe opcoes;
        opcoes.tomador = tomador;
        opcoes.chavesNFe = {nota.chave, notaAlfanumerica.chave};
        opcoes.alfanumerico = tomador == 2;
        const auto cte = gerador.geraCTe(opcoes);
        EXPECT_EQ(cte_->erros(cte.xml), "") << "tomador " << tomador;
    }
    // A CT-e with default options must also pass.
    EXPECT_EQ(cte_->erros(gerador.geraCTe().xml), "") << "without NF-e keys";
}

TEST_F(EsquemasOficiais, EventsAreValidAgainstTheirOwnSchemas) {
    GeradorDocumentos gerador(13);
    const auto nota = gerador.geraNFe();
    const OpcoesEvento opcoes = teste::eventoDa(nota);
    EXPECT_EQ(cancelamento_->erros(gerador.geraCancelamento(opcoes).xml), "");
    // Each event is checked against the process schema of its own kind.
    EXPECT_EQ(cce_->erros(gerador.geraCartaCorrecao(opcoes).xml), "");
    // Each schema takes only its own event.
    EXPECT_NE(cce_->erros(gerador.geraCancelamento(opcoes).xml), "");
}

}  // namespace
}  // namespace fiscora::gerador
