/*
 * Tests lePaginaPortal, which turns the text of the national portal's NF-e consultation page into
 * an NFe. That text has CRLF lines, section titles such as "Dados da NF-e", and labels glued to
 * their values, as in "Bairro / DistritoCENTRO". Most cases read the fixture pages through
 * paginaPortal; others build small pages inline to isolate one rule: address splitting, item
 * order, values that stop the reading. The last tests cover gravaNFeDaPagina, which writes the
 * rebuilt file under a key-based name, and escapaEComercialSolto, which rewrites a file whose bare
 * ampersands keep it from being well formed.
 */
#include "portal/leitor_pagina_portal.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <vector>

#include "paginas_portal.h"
#include "support/pasta_temporaria.h"

namespace fiscora {
namespace {

using teste::paginaPortal;
using teste::PastaTemporaria;

// Reads a fixture page by file name; every call parses it again, so tests keep no shared state.
NFe pagina(const std::string& nome) {
    return lePaginaPortal(paginaPortal(nome));
}

// What each page's header, NF-e data and protocol give.
struct CasoPagina {
    const char* arquivo;
    const char* chave;
    const char* versao;
    const char* nNF;
    const char* serie;
    const char* cNF;
    // Layout 2.00 pages give the date alone, e.g. "2012-03-15"; later layouts give the date and
    // time with the -03:00 offset.
    const char* emissao;  // DataHoraDocumento::texto
    const char* saida;
    const char* natOp;
    const char* vNF;
    const char* indPag;
    const char* nProt;
    const char* dhRecbto;
    const char* cStat;
    const char* CRT;
    std::size_t itens;
};

// clang-format off
const auto kPaginas = std::to_array<CasoPagina>({
    {"nfe310_completa.txt", "35200212345678000195550010000012341123456781", "3.10", "1234", "1", "12345678", "2020-02-01T09:30:00-03:00", "2020-02-01T10:11:12-03:00", "VENDA DE PRODUÇÃO DO ESTABELECIMENTO", "1254.50", "1", "135200000012345", "2020-02-01T09:35:41-03:00", "100", "", 3},
    {"nfe200_simples.txt", "31120398765432000198550020000005671876543212", "2.00", "567", "2", "87654321", "2012-03-15", "2012-03-16", "VENDA DE MERCADORIA ADQUIRIDA", "1580.00", "0", "", "", "", "1", 2},
    {"nfe310_veiculo.txt", "35200312345678000195550010000043211123400004", "3.10", "4321", "1", "12340000", "2020-03-10T08:00:00-03:00", "2020-03-10T14:05:06-03:00", "VENDA DE VEICULO", "100770.00", "0", "135200000099999", "2020-03-10T08:01:02-03:00", "100", "", 2},
    {"nfe400_blocos.txt", "41210555444333000122550010000000991121212120", "4.00", "99", "1", "12121212", "2021-05-20T16:45:00-03:00", "", "VENDA", "255.00", "", "", "", "", "", 2},
});
// clang-format on

TEST(LeitorPaginaPortal, TheHeaderNFeDataAndProtocolOfEachPage) {
    for (const CasoPagina& c : kPaginas) {
        SCOPED_TRACE(c.arquivo);
        const NFe n = pagina(c.arquivo);
        EXPECT_EQ(n.chave, c.chave);
        EXPECT_EQ(n.Id, std::string("NFe") + c.chave);
        EXPECT_EQ(n.versao, c.versao);
        EXPECT_EQ(n.mod, "55");
        EXPECT_EQ(n.nNF, c.nNF);
        EXPECT_EQ(n.serie, c.serie);
        EXPECT_EQ(n.cNF, c.cNF);
        EXPECT_EQ(n.emissao.texto, c.emissao);
        EXPECT_TRUE(n.emissao.lida);
        EXPECT_EQ(n.saidaEntrada.texto, c.saida);
        EXPECT_EQ(n.natOp, c.natOp);
        EXPECT_EQ(n.vNF, c.vNF);
        EXPECT_EQ(n.indPag, c.indPag);
        EXPECT_EQ(n.nProt, c.nProt);
        EXPECT_EQ(n.dhRecbto, c.dhRecbto);
        EXPECT_EQ(n.cStat, c.cStat);
        EXPECT_EQ(n.CRT, c.CRT);
        EXPECT_EQ(n.itens.size(), c.itens);
        // These six codes come out the same on all four pages, e.g. tpNF "1" and tpAmb "1".
        EXPECT_EQ((std::array{n.tpNF, n.procEmi, n.tpEmis, n.finNFe, n.tpImp, n.tpAmb}),
                  (std::array<std::string, 6>{"1", "0", "1", "1", "1", "1"}));
    }
}

TEST(LeitorPaginaPortal, TheProtocolRowGivesStatusDigestAndApplication) {
    const NFe n = pagina("nfe310_completa.txt");
    EXPECT_EQ(n.xMotivo, "Autorizado o uso da NF-e");
    // digVal is compared as the page shows it; it is not checked against anything.
    EXPECT_EQ(n.digVal, "q1ZqjC6mGJ0p3rY5w3oU3t4nvJk=");
    EXPECT_EQ(n.verAplic, "PORTAL");
    EXPECT_EQ(n.verProc, "2.2.19");
}

// A 3.10 exit date keeps its time whether or not the page puts "às" before it. A 2.00 exit date
// has no time and reads as midnight.
TEST(LeitorPaginaPortal, AVersion310ExitDateTimeKeepsItsTime) {
    struct Caso {
        const char* arquivo;
        std::array<int, 6> dataHora;
    };
    for (const Caso& c : std::to_array<Caso>({
             {"nfe310_completa.txt", {2020, 2, 1, 10, 11, 12}},  // "01/02/2020 10:11:12-03:00"
             {"nfe310_veiculo.txt", {2020, 3, 10, 14, 5, 6}},    // "10/03/2020 às 14:05:06-03:00"
             {"nfe200_simples.txt", {2012, 3, 16, 0, 0, 0}},     // layout 2.00: the date alone
         })) {
        SCOPED_TRACE(c.arquivo);
        const DataHoraDocumento s = pagina(c.arquivo).saidaEntrada;
        ASSERT_TRUE(s.lida);
        EXPECT_EQ((std::array{s.ano, s.mes, s.dia, s.hora, s.minuto, s.segundo}), c.dataHora);
    }
}

TEST(LeitorPaginaPortal, TheIssuerWithItsAddress) {
    const NFe n = pagina("nfe310_completa.txt");
    EXPECT_TRUE(n.emit.presente);
    EXPECT_EQ(n.emit.CNPJ, "12345678000195");
    // The ampersand in the name is kept as plain text; escaping is left to the writer.
    EXPECT_EQ(n.emit.xNome, "INDÚSTRIA EXEMPLO & CIA LTDA");
    EXPECT_EQ(n.emit.xFant, "EXEMPLO");
    EXPECT_EQ(n.emit.IE, "110042490114");
    EXPECT_EQ(n.emit.IEST, "");
    EXPECT_EQ(n.emit.fone, "1133334444");
    EXPECT_EQ(n.emit.endereco, (Endereco{"RUA DAS FLORES", "123", "CENTRO", "SAO PAULO", "SP",
                                         "01311000", "3550308", "1058", "BRASIL"}));
    // cUF and cMunFG come from the issuer's address, e.g. city 3550308 in SP gives cUF 35.
    EXPECT_EQ(n.cUF, "35");
    EXPECT_EQ(n.cMunFG, "3550308");
    EXPECT_EQ(n.dest.endereco,
              (Endereco{"AVENIDA BRASIL", "1500", "JARDIM AMERICA", "RIO DE JANEIRO", "RJ",
                        "20040002", "3304557", "1058", "BRASIL"}));
    EXPECT_EQ(n.dest.IE, "12345678");
}

struct CasoDestinatario {
    const char* arquivo;
    const char* CNPJ;
    const char* CPF;
};

// When the page shows both a CNPJ and a CPF, only the CNPJ is kept and the CPF is left empty, as
// the third row expects.
TEST(LeitorPaginaPortal, ARecipientTakesItsCnpjElseItsCpf) {
    for (const CasoDestinatario& c : std::to_array<CasoDestinatario>({
             {"nfe310_completa.txt", "98765432000198", ""},  // a CNPJ only
             {"nfe200_simples.txt", "", "12345678909"},      // a CPF only
             {"nfe310_veiculo.txt", "33444555000166", ""},   // both
         })) {
        SCOPED_TRACE(c.arquivo);
        const Participante d = pagina(c.arquivo).dest;
        EXPECT_TRUE(d.presente);
        EXPECT_EQ(d.CNPJ, c.CNPJ);
        EXPECT_EQ(d.CPF, c.CPF);
    }
}

// A page with an issuer section only.
NFe paginaComEndereco(const std::string& endereco) {
    // The label "Endereço" is glued to the value, as on the real page. The bairro line shows the
    // split does not take the next line, and "Dados do Destinatário" closes the issuer section.
    return lePaginaPortal("Dados da NF-e\r\nDados do Emitente\r\nEndereço" + endereco +
                          "\r\nBairro / DistritoCENTRO\r\nDados do Destinatário\r\n");
}

TEST(LeitorPaginaPortal, AnAddressSplitsIntoStreetAndNumber) {
    struct Caso {
        const char* valor;
        const char* xLgr;
        const char* nro;
    };
    // The street ends at the first comma; what follows, trimmed of spaces and one trailing comma,
    // is the number. Example: "AV. AFONSO PENA,   1000 ," gives "1000", while "RUA X, 10, SALA 2"
    // keeps "10, SALA 2" after its first comma.
    for (const Caso& c : std::to_array<Caso>({
             {"RUA DAS FLORES, 123,", "RUA DAS FLORES", "123"},
             {"AV. AFONSO PENA,   1000 ,", "AV. AFONSO PENA", "1000"},
             {"RUA X, 10, SALA 2", "RUA X", "10, SALA 2"},
             {"ESTRADA VELHA", "ESTRADA VELHA", ""},  // no comma: all street
         })) {
        SCOPED_TRACE(c.valor);
        const Endereco e = paginaComEndereco(c.valor).emit.endereco;
        EXPECT_EQ(e.xLgr, c.xLgr);
        EXPECT_EQ(e.nro, c.nro);
        EXPECT_EQ(e.xBairro, "CENTRO");
    }
}

TEST(LeitorPaginaPortal, TotalsTransportBillingAndNotes) {
    const NFe n = pagina("nfe310_completa.txt");
    const TotaisNFe& t = n.totais;
    // Amounts come out with a dot as the decimal mark and two places, e.g. vIPI "24.50".
    EXPECT_EQ((std::array{t.vBC, t.vICMS, t.vBCST, t.vST, t.vProd, t.vFrete, t.vSeg, t.vOutro,
                          t.vIPI, t.vDesc, t.vII, t.vPIS, t.vCOFINS, t.vTotTrib}),
              (std::array<std::string, 14>{"1000.00", "180.00", "200.00", "20.00", "1200.00",
                                           "10.00", "0.00", "0.00", "24.50", "0.00", "0.00",
                                           "19.80", "91.20", "345.67"}));

    const TransporteNFe& tr = n.transporte;
    EXPECT_EQ(tr.modFrete, "0");
    EXPECT_EQ(tr.transportadora.CNPJ, "11222333000181");
    EXPECT_EQ(tr.transportadora.xNome, "TRANSPORTES RAPIDOS LTDA");
    EXPECT_EQ(tr.transportadora.IE, "111222333444");
    // The carrier's address is not split at its comma: street and kilometre stay together in xLgr.
    EXPECT_EQ(tr.transportadora.endereco.xLgr, "RODOVIA DOS BANDEIRANTES, KM 20");
    EXPECT_EQ(tr.transportadora.endereco.xMun, "JUNDIAI");
    EXPECT_EQ(tr.transportadora.endereco.UF, "SP");
    EXPECT_EQ(n.placa, "ABC1234");
    EXPECT_EQ(tr.ufVeiculo, "SP");
    EXPECT_EQ(tr.volumes,
              (std::vector<VolumeNFe>{{"2", "CAIXA", "EXEMPLO", "1/2", "25.500", "27.250"}}));

    // Billing for 1254.50 less 0.00 leaves 1254.50, paid in two instalments of 627.25. The due
    // dates are turned into ISO form, e.g. "2020-03-02".
    EXPECT_EQ(n.cobranca,
              (CobrancaNFe{"001234",
                           "1254.50",
                           "0.00",
                           "1254.50",
                           {{"001", "2020-03-02", "627.25"}, {"002", "2020-04-01", "627.25"}}}));
    EXPECT_EQ(n.infAdFisco, "PEDIDO FISCAL 99");
    // infCpl keeps "<2>" as plain text, as the page shows it.
    EXPECT_EQ(n.infCpl, "PEDIDO 4567 - ENTREGA NO DEPÓSITO <2>");
    EXPECT_EQ(n.observacoes,
              (std::vector<ObservacaoNFe>{{"PEDIDO", "4567"}, {"VENDEDOR", "MARIA"}}));
}

TEST(LeitorPaginaPortal, MissingSectionsLeaveTheirFieldsEmpty) {
    // The simple 2.00 page lacks volumes, carrier and billing.
    const NFe b = pagina("nfe200_simples.txt");
    // No "VOLUMES": one volume, empty.
    EXPECT_EQ(b.transporte.volumes, std::vector<VolumeNFe>{VolumeNFe{}});
    EXPECT_FALSE(b.transporte.transportadora.presente);
    // No billing section: the transport runs to the additional information.
    EXPECT_EQ(b.cobranca, CobrancaNFe{});
    EXPECT_EQ(b.transporte.modFrete, "9");
    EXPECT_EQ(b.infCpl, "DOCUMENTO EMITIDO POR ME OU EPP OPTANTE PELO SIMPLES NACIONAL.");
    EXPECT_EQ(b.totais.vTotTrib, "0.00");

    const NFe c = pagina("nfe310_veiculo.txt");
    // A billing section with only the invoice gives no duplicates. nFat is "4321", and the liquid
    // value 100770.00 less 0.00 equals the note's vNF.
    EXPECT_EQ(c.cobranca, (CobrancaNFe{"4321", "100770.00", "0.00", "100770.00", {}}));
    EXPECT_EQ(c.transporte.transportadora.CPF, "98765432100");
    EXPECT_EQ(c.placa, "");
    EXPECT_EQ(c.transporte.volumes,
              (std::vector<VolumeNFe>{{"1", "VEICULO", "", "", "1050.500", "1100.000"}}));
    EXPECT_EQ(c.dest.IE, "ISENTO");
}

// What an item's row and labels give, and its taxes' groups and values.
struct CasoItem {
    const char* arquivo;
    std::size_t indice;
    const char* nItem;
    const char* xProd;
    const char* qCom;
    const char* uCom;
    const char* vProd;
    const char* cProd;
    const char* vUnCom;
    const char* grupoIpi;
    const char* vIPI;
    const char* grupoPis;
    const char* vPIS;
    const char* grupoCofins;
    const char* vCOFINS;
};

// clang-format off
const auto kItens = std::to_array<CasoItem>({
    {"nfe310_completa.txt", 0, "1", "PARAFUSO SEXTAVADO M10", "10.0000", "CX", "500.00", "000101", "50.0000000000", "IPITrib", "24.50", "PISAliq", "8.25", "COFINSAliq", "38.00"},
    {"nfe310_completa.txt", 1, "2", "ARRUELA LISA 10MM", "1000.0000", "UN", "200.00", "000202", "0.2000", "", "", "PISAliq", "3.30", "COFINSAliq", "15.20"},
    {"nfe310_completa.txt", 2, "10", "CHAVE COMBINADA 13MM", "5.0000", "PC", "500.00", "001010", "100.0000", "", "", "PISAliq", "8.25", "COFINSAliq", "38.00"},
    {"nfe200_simples.txt", 0, "1", "CAMISETA ALGODÃO", "10.0000", "UN", "500.00", "CAM-01", "50.0000", "", "", "PISOutr", "0.00", "COFINSOutr", "0.00"},
    {"nfe200_simples.txt", 1, "2", "BERMUDA JEANS", "20.0000", "UN", "1000.00", "BER-02", "50.0000", "", "", "PISOutr", "0.00", "COFINSOutr", "0.00"},
    {"nfe310_veiculo.txt", 0, "1", "AUTOMOVEL SEDAN 1.6 CORSA", "1.0000", "UN", "100000.00", "VEI-16", "100000.0000", "", "", "PISAliq", "1650.00", "COFINSAliq", "7600.00"},
    {"nfe310_veiculo.txt", 1, "2", "MANUAL DO PROPRIETARIO", "1.0000", "UN", "50.00", "MAN-01", "50.0000", "", "", "PISNT", "0.00", "COFINSNT", "0.00"},
    {"nfe400_blocos.txt", 0, "1", "PARAFUSO SEXTAVADO", "100.0000", "UN", "150.00", "PAR-10", "1.5000", "", "", "", "", "", ""},
    {"nfe400_blocos.txt", 1, "2", "PORCA SEXTAVADA", "50.0000", "UN", "100.00", "POR-10", "2.0000", "IPITrib", "5.00", "", "", "", ""},
});
// clang-format on

TEST(LeitorPaginaPortal, ItemsCarryTheirProductAndTaxes) {
    for (const CasoItem& c : kItens) {
        SCOPED_TRACE(std::string(c.arquivo) + " item " + c.nItem);
        const NFe n = pagina(c.arquivo);
        ASSERT_LT(c.indice, n.itens.size());
        const ItemNFe& i = n.itens[c.indice];
        EXPECT_EQ(i.nItem, c.nItem);
        EXPECT_EQ(i.xProd, c.xProd);
        EXPECT_EQ(i.qCom, c.qCom);
        EXPECT_EQ(i.uCom, c.uCom);
        EXPECT_EQ(i.vProd, c.vProd);
        EXPECT_EQ(i.cProd, c.cProd);
        EXPECT_EQ(i.vUnCom, c.vUnCom);
        // The taxable unit price and quantity repeat the commercial ones on every page.
        EXPECT_EQ(i.vUnTrib, c.vUnCom);
        EXPECT_EQ(i.qTrib, c.qCom);
        EXPECT_EQ(i.ipi.grupo, c.grupoIpi);
        EXPECT_EQ(i.vIPI, c.vIPI);
        EXPECT_EQ(i.pis.grupo, c.grupoPis);
        EXPECT_EQ(i.pis.vPIS, c.vPIS);
        EXPECT_EQ(i.cofins.grupo, c.grupoCofins);
        EXPECT_EQ(i.cofins.vCOFINS, c.vCOFINS);
    }
}

TEST(LeitorPaginaPortal, ProductLabelsAndTheTaxesDetail) {
    const NFe n = pagina("nfe310_completa.txt");
    const ItemNFe& i = n.itens[0];
    // Sample values on the first item of nfe310_completa.txt, read from the product labels and the
    // taxes detail.
    EXPECT_EQ((std::array{i.NCM, i.CFOP, i.cEAN, i.cEANTrib, i.uTrib, i.vFrete, i.vDesc, i.vOutro,
                          i.vTotTrib}),
              (std::array<std::string, 9>{"73181500", "6101", "7891234567895", "7891234567895",
                                          "CX", "10.00", "0.00", "0.00", "150.25"}));
    EXPECT_EQ(i.ipi, (IpiItem{"IPITrib", "999", "50", "500.00"}));
    // pIPI "4.90" matches vIPI 24.50 over a base of 500.00. On the 4.00 page below, 5.00 over
    // 100.00 gives 5.00.
    EXPECT_EQ(i.pIPI, "4.90");
    // PIS 500.00 at 1.6500% gives 8.25, and COFINS 500.00 at 7.6000% gives 38.00, matching the
    // item rows above.
    EXPECT_EQ(i.pis, (PisItem{"PISAliq", "01", "500.00", "1.6500", "8.25", "", ""}));
    EXPECT_EQ(i.cofins, (CofinsItem{"COFINSAliq", "01", "500.00", "7.6000", "38.00", "", ""}));

    const NFe blocos = pagina("nfe400_blocos.txt");
    const ItemNFe& ipi400 = blocos.itens[1];
    EXPECT_EQ(ipi400.ipi, (IpiItem{"IPITrib", "999", "50", "100.00"}));
    EXPECT_EQ(ipi400.pIPI, "5.00");
}

// Fills only the four identifying fields; every other IcmsItem field keeps its default, so each
// case sets the values it expects.
IcmsItem icms(std::string grupo, std::string orig, std::string CST, std::string CSOSN) {
    IcmsItem r;
    r.grupo = std::move(grupo);
    r.orig = std::move(orig);
    r.CST = std::move(CST);
    r.CSOSN = std::move(CSOSN);
    return r;
}

// Each situation code reads its own labels; a label the page lacks reads 0.
struct CasoIcms {
    const char* arquivo;
    std::size_t indice;
    IcmsItem esperado;
};

// c is reused: each c = icms(...) resets every field the previous case set, so no value carries
// over between situation codes.
std::vector<CasoIcms> casosIcms() {
    std::vector<CasoIcms> casos;
    IcmsItem c = icms("ICMS00", "0", "00", "");  // the case of any other CST
    // Worked value: base 500.00 at 18.00% gives vICMS 90.00.
    c.modBC = "3", c.vBC = "500.00", c.pICMS = "18.00", c.vICMS = "90.00", c.pRedBC = "0.00";
    c.vBCSTRet = "0.00", c.vICMSSTRet = "0.00";
    casos.push_back({"nfe310_completa.txt", 0, c});

    c = icms("ICMS10", "0", "10", "");
    // Base 200.00 at 18.00% gives vICMS 36.00; the ST base is also 200.00, with pMVAST 0.00.
    c.modBC = "3", c.vBC = "200.00", c.pICMS = "18.00", c.vICMS = "36.00", c.pRedBC = "0.00";
    c.modBCST = "4", c.pMVAST = "0.00", c.pRedBCST = "0.00", c.vBCST = "200.00";
    c.pICMSST = "10.00", c.vICMSST = "20.00";
    casos.push_back({"nfe310_completa.txt", 1, c});

    // "Valor" reads "Valor do ICMS" as zero: then "Valor do ICMS" is read.
    c = icms("ICMS20", "1", "20", "");
    // Base 300.00 at 18.00% gives vICMS 54.00, with pRedBC 40.00.
    c.modBC = "3", c.vBC = "300.00", c.pICMS = "18.00", c.vICMS = "54.00", c.pRedBC = "40.00";
    c.vBCST = "0.00", c.pICMSST = "0.00", c.vICMSST = "0.00";
    casos.push_back({"nfe310_completa.txt", 2, c});

    c = icms("ICMS70", "0", "70", "");
    // Base 60000.00 at 12.00% gives vICMS 7200.00; pMVAST 10.00 raises the ST base to 66000.00.
    c.modBC = "3", c.vBC = "60000.00", c.pICMS = "12.00", c.vICMS = "7200.00", c.pRedBC = "40.00";
    c.modBCST = "4", c.pMVAST = "10.00", c.pRedBCST = "40.00", c.vBCST = "66000.00";
    c.pICMSST = "12.00", c.vICMSST = "720.00";
    casos.push_back({"nfe310_veiculo.txt", 0, c});

    c = icms("ICMS40", "0", "40", "");
    // modBC is not set, so it stays at its default for this situation code; the values are all
    // 0.00.
    c.vBC = "0.00", c.pICMS = "0.00", c.vICMS = "0.00", c.pRedBC = "0.00";
    c.vBCSTRet = "0.00", c.vICMSSTRet = "0.00";
    casos.push_back({"nfe310_veiculo.txt", 1, c});

    c = icms("ICMSSN201", "0", "", "201");
    c.pRedBC = "0.00", c.modBCST = "4", c.pMVAST = "40.00", c.pRedBCST = "0.00";
    c.vBCST = "700.00", c.pICMSST = "18.00", c.vICMSST = "56.00";
    casos.push_back({"nfe200_simples.txt", 0, c});

    // The group is ICMSSN202 while the CSOSN is 203: the group and the CSOSN are compared
    // separately.
    c = icms("ICMSSN202", "0", "", "203");
    c.pRedBC = "10.00", c.modBCST = "4", c.pMVAST = "30.00", c.pRedBCST = "10.00";
    c.vBCST = "300.00", c.pICMSST = "18.00", c.vICMSST = "24.00";
    casos.push_back({"nfe200_simples.txt", 1, c});

    // Layout 4.00 blocks show the plain ICMS labels only.
    c = icms("ICMS00", "0", "00", "");
    // Only these three values are set; the other fields keep their defaults, unlike the 3.10 cases
    // where missing labels read 0.00.
    c.vBC = "150.00", c.pICMS = "18.00", c.vICMS = "27.00";
    casos.push_back({"nfe400_blocos.txt", 0, c});
    return casos;
}

TEST(LeitorPaginaPortal, TheIcmsOfEachSituationCode) {
    // IcmsItem is compared as a whole, so any extra field the reader fills makes the case fail.
    for (const CasoIcms& c : casosIcms()) {
        SCOPED_TRACE(std::string(c.arquivo) + " " + c.esperado.grupo);
        const NFe n = pagina(c.arquivo);
        ASSERT_LT(c.indice, n.itens.size());
        EXPECT_EQ(n.itens[c.indice].icms, c.esperado);
    }
}

TEST(LeitorPaginaPortal, TheVehicleIsReadFromItsChassisOn) {
    // "Cor" is also in the description ("CORSA").
    EXPECT_EQ(pagina("nfe310_veiculo.txt").itens[0].veiculo,
              (VeiculoNFe{"9BWZZZ377VT004251", "0001", "PRATA", "004251", "02", "AB123456", "2020",
                          "2019"}));
    // An item with no chassis gives an empty VeiculoNFe.
    EXPECT_EQ(pagina("nfe310_veiculo.txt").itens[1].veiculo, VeiculoNFe{});
}

// Layout 3.10 items found by the cell with their number.
std::string paginaDeItens(const std::vector<int>& numeros) {
    // A 3.10 items table: the column titles come first, then five cells per item and a "Código do
    // Produto" label glued to its value.
    std::string t =
        "Versão XML3.10\r\nDados da NF-e\r\nDados dos Produtos e Serviços\r\nNum.\r\n"
        "Descrição\r\nQtd.\r\nUnidade Comercial\r\nValor(R$)\r\n";
    for (const int n : numeros) {
        const std::string s = std::to_string(n);
        // For 10 this gives the cells "10", "PRODUTO 10", "1,0000", "UN", "10,00" and "Código do
        // ProdutoP10", read as vProd "10.00" and cProd "P10".
        t += s + "\r\nPRODUTO " + s + "\r\n1,0000\r\nUN\r\n" + s + ",00\r\nCódigo do ProdutoP" + s +
             "\r\n";
    }
    return t;
}

TEST(LeitorPaginaPortal, ItemsNumbered1_2And10KeepThePageOrder) {
    // Three orders, with 10 first, last and in between: items must come out in the order the page
    // shows them, not sorted by number.
    for (const std::vector<int>& ordem :
         {std::vector<int>{1, 2, 10}, std::vector<int>{10, 1, 2}, std::vector<int>{2, 10, 1}}) {
        SCOPED_TRACE(testing::PrintToString(ordem));
        const NFe n = lePaginaPortal(paginaDeItens(ordem));
        ASSERT_EQ(n.itens.size(), ordem.size());
        for (std::size_t k = 0; k < ordem.size(); ++k) {
            const std::string s = std::to_string(ordem[k]);
            EXPECT_EQ(n.itens[k].nItem, s);
            EXPECT_EQ(n.itens[k].xProd, "PRODUTO " + s);
            EXPECT_EQ(n.itens[k].vProd, s + ".00");
            EXPECT_EQ(n.itens[k].cProd, "P" + s);
        }
    }
}

TEST(LeitorPaginaPortal, ValuesThatCannotBeStoredStopTheReading) {
    struct Caso {
        const char* pagina;
        const char* erro;
    };
    // Each page holds one value that cannot be stored: 31/02/2020, operation type 7, a protocol
    // date "ontem", and a due date of 31/04/2020. The message names the kind of error and the
    // value.
    for (const Caso& c : std::to_array<Caso>({
             {"Dados da NF-e\r\nData de Emissão31/02/2020\r\nDados do Emitente\r\n",
              "Data inválida. 31/02/2020"},
             {"Dados da NF-e\r\nTipo da Operação7 - Outra\r\nDados do Emitente\r\n",
              "Conteúdo inválido. 7"},
             {"Dados da NF-e\r\nAutorização de Uso (Cód.: 110100) \r\n135200000012345\r\nontem\r\n"
              "Dados do Emitente\r\n",
              "Data inválida. ontem"},
             {"Totais\r\nDados do Transporte\r\nDados de "
              "Cobrança\r\nDUPLICATAS\r\nNúmero\r\nVencimento\r\nValor\r\n001\r\n"
              "31/04/2020\r\n1,00\r\nInformações Adicionais\r\n",
              "Data inválida. 31/04/2020"},
         })) {
        SCOPED_TRACE(c.pagina);
        // Only ErroPaginaPortal is caught; another exception type propagates and fails the test.
        try {
            lePaginaPortal(c.pagina);
            ADD_FAILURE() << "a página foi lida";
        } catch (const ErroPaginaPortal& e) {
            EXPECT_STREQ(e.what(), c.erro);
        }
    }
}

TEST(LeitorPaginaPortal, TheRebuiltFileSaysItIsRebuilt) {
    const PastaTemporaria pasta;
    const auto arquivo = gravaNFeDaPagina(pasta.caminho(), paginaPortal("nfe310_completa.txt"));
    // The file is named by the key with the suffix "-nfe-reconstruida.xml".
    EXPECT_EQ(arquivo, pasta / "35200212345678000195550010000012341123456781-nfe-reconstruida.xml");
    const std::string xml = pasta.le(arquivo.filename());
    // rfind with position 0 checks that the text starts with the declaration and the notice
    // comment; the result is 0 only then.
    EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- Documento reconstruído "
                        "pelo Fiscora a partir da página de consulta do Portal Nacional da NF-e: "
                        "não é o XML autorizado pela SEFAZ e não tem validade jurídica. -->\n",
                        0),
              0U);
    // Well formed: the ampersand escape leaves it as it is.
    EXPECT_FALSE(escapaEComercialSolto(arquivo));
    // Written to a temporary name and renamed: nothing else is left.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(pasta.caminho()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(LeitorPaginaPortal, APageWithoutAValidKeyWritesNothing) {
    const PastaTemporaria pasta;
    std::string chaveErrada = paginaPortal("nfe310_completa.txt");
    // The nine digits replaced end the note's key, so the page no longer carries a valid key.
    chaveErrada.replace(chaveErrada.find("123456781"), 9, "123456782");
    // Two pages: one with no key at all and one whose key is wrong.
    for (const std::string& texto :
         {std::string("Dados da NF-e\r\nNúmero1\r\nDados do Emitente\r\n"), chaveErrada}) {
        EXPECT_THROW(gravaNFeDaPagina(pasta.caminho(), texto), ErroPaginaPortal);
    }
    // Neither failing page may leave a file or a temporary behind.
    EXPECT_TRUE(std::filesystem::is_empty(pasta.caminho()));
}

TEST(LeitorPaginaPortal, TheAmpersandEscapeKeepsReferencesAndEscapesBareAmpersands) {
    struct Caso {
        const char* conteudo;
        bool reescreve;
        const char* depois;
    };
    // Each case gives the content, whether the file is rewritten, and its text afterwards.
    // Existing references such as &amp; and &lt; stay as they are. Bare ampersands are escaped in
    // attributes and in text. A file broken by something other than an ampersand is left alone and
    // reported as not rewritten.
    for (const Caso& c : std::to_array<Caso>({
             {"<a>A &amp; B</a>", false, "<a>A &amp; B</a>"},
             {"<a>A & B &amp; C</a>", true, "<a>A &amp; B &amp; C</a>"},
             {"<a b=\"1 & 2\">&lt;C&gt; & D</a>", true, "<a b=\"1 &amp; 2\">&lt;C&gt; &amp; D</a>"},
             {"<a>sem fim", false, "<a>sem fim"},  // broken, but not by an ampersand
         })) {
        SCOPED_TRACE(c.conteudo);
        const PastaTemporaria pasta;
        const auto arquivo = pasta.escreve("nota.xml", c.conteudo);
        EXPECT_EQ(escapaEComercialSolto(arquivo), c.reescreve);
        EXPECT_EQ(pasta.le("nota.xml"), c.depois);
    }
}

}  // namespace
}  // namespace fiscora
