// The detail views' reads on a real database: the CFOP breakdown lists every
// note of the period, one row per CFOP with the sum of its items, with the
// issuer and recipient filters bound; one document's header and items.

#include "consulta/detalhes_documento.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "consulta/formatos.h"
#include "support/banco_teste.h"

namespace fiscora {
namespace {

// Each test starts from a freshly created schema with three entities and three notes. Every note
// has the first entity as its recipient.
class DetalhesDocumento : public ::testing::Test {
protected:
    void SetUp() override {
        banco.criaEsquema();
        entidade("11222333000181", "Empresa Propria");
        entidade("99888777000166", "Fornecedor Alfa");
        // The apostrophe makes the name a check that typed text is bound rather than pasted into
        // the statement.
        entidade("55444333000122", "Fornecedor O'Brien");
        // Note 1 has two items under CFOP 5102 (10.000 + 5.500), which the breakdown must add up
        // to 15.500.
        nota(1, "99888777000166", 3,
             {{"5102", "10.000"}, {"5102", "5.500"}, {"5405", "7.000"}, {"6102", "1.250"}});
        // Note 2 has no items, yet it still gets a breakdown row, with blank CFOP and value.
        nota(2, "55444333000122", 4, {});
        nota(3, "99888777000166", 20, {{"5102", "3.000"}});  // outside the period
    }

    void entidade(const char* cnpj, const char* nome) {
        banco.conexao().executa("INSERT INTO snfete (nr_cnpj, nm_entidade) VALUES (:c, :n)",
                                {{"c", std::string(cnpj)}, {"n", std::string(nome)}});
    }

    void nota(int id, const char* emitente, int dia,
              const std::vector<std::pair<const char*, const char*>>& itens) {
        // nr_nota is 100 + id and the key ends in the same number. dt_emissao and dt_proc share
        // the day given, and the status is always 100.
        banco.conexao().executa(
            "INSERT INTO snfetne (id_nota, nr_nota, ds_serie, dt_emissao, dt_proc, nr_cnpje, "
            "nr_cnpjd, nr_chave, st_nfe, vr_total) VALUES (:id, :nr, '1', :dt, :dt, :emit, "
            "'11222333000181', :chave, 100, 30)",
            {{"id", std::int64_t{id}},
             {"nr", std::int64_t{100 + id}},
             {"dt", DataHora{2026, 3, dia, 0, 0, 0}},
             {"emit", std::string(emitente)},
             {"chave", "4326039988877700016655001000000" + std::to_string(100 + id)}});
        // Items are numbered 1, 2, … in the order given, which the item-order test relies on.
        std::int64_t item = 0;
        for (const auto& [cfop, valor] : itens) {
            banco.conexao().executa(
                "INSERT INTO snfetnei (id_nota, nr_item, ds_prod, nr_cfop, vr_total) VALUES "
                "(:id, :item, 'Produto', :cfop, :valor)",
                {{"id", std::int64_t{id}},
                 {"item", ++item},
                 {"cfop", std::string(cfop)},
                 {"valor", Decimal{valor}}});
        }
    }

    // (ID_NOTA, CFOP, VR_CFOP) of each row.
    std::vector<std::string> linhas(const FiltroCfop& filtro) {
        // Each row becomes "ID CFOP VALUE NAME". Blank columns leave empty gaps, as in "2
        // Fornecedor O'Brien".
        const Resultado r = consultaCfop(banco.conexao(), filtro);
        std::vector<std::string> textos;
        for (const auto& l : r.linhas) {
            textos.push_back(textoSimples(l[r.coluna("ID_NOTA")]) + " " +
                             textoSimples(l[r.coluna("NR_CFOP")]) + " " +
                             textoSimples(l[r.coluna("VR_CFOP")]) + " " +
                             textoSimples(l[r.coluna("NM_EMIT")]));
        }
        return textos;
    }

    teste::BancoTeste banco;
};

TEST_F(DetalhesDocumento, TheBreakdownGivesEveryNoteOfThePeriodOneRowPerCfop) {
    FiltroCfop filtro;
    filtro.inicio = DataHora{2026, 3, 1, 0, 0, 0};
    filtro.fim = DataHora{2026, 3, 10, 0, 0, 0};
    // Days 1 to 10 leave out note 3 (day 20). Rows are expected by note, then by CFOP.
    EXPECT_EQ(linhas(filtro), (std::vector<std::string>{
                                  "1 5102 15.500 Fornecedor Alfa", "1 5405 7.000 Fornecedor Alfa",
                                  "1 6102 1.250 Fornecedor Alfa", "2   Fornecedor O'Brien"}));
}

TEST_F(DetalhesDocumento, TheIssuerFilterTakesPartOfTheCnpjOrOfTheNameAsAValue) {
    FiltroCfop filtro;
    filtro.inicio = DataHora{2026, 3, 1, 0, 0, 0};
    filtro.fim = DataHora{2026, 3, 31, 0, 0, 0};
    const struct {
        const char* emitente;
        std::size_t linhas;
    } casos[] = {{"888777", 4}, {" Alfa ", 4}, {"O'Brien", 1}, {"' OR '1'='1", 0}};
    for (const auto& caso : casos) {
        filtro.emitente = caso.emitente;
        EXPECT_EQ(linhas(filtro).size(), caso.linhas) << caso.emitente;
    }
}

TEST_F(DetalhesDocumento, OneNotesHeaderAndItemsComeWholeAndInItemOrder) {
    // Note 1's fourth item, at index 3, is the one with CFOP 6102. No XML was stored, so xml is
    // empty.
    const DetalheDocumento d = leDetalheDocumento(banco.conexao(), DocumentoItens::Entrada, 1);
    ASSERT_EQ(d.cabecalho.linhas.size(), 1U);
    EXPECT_EQ(textoSimples(d.cabecalho.linhas[0][d.cabecalho.coluna("NR_NOTA")]), "101");
    ASSERT_EQ(d.itens.linhas.size(), 4U);
    EXPECT_EQ(textoSimples(d.itens.linhas[3][d.itens.coluna("NR_CFOP")]), "6102");
    EXPECT_TRUE(d.xml.empty());
}

}  // namespace
}  // namespace fiscora
