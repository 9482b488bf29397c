// What the schemas cannot check: keys, totals, the mix of tax groups and the
// repeatability of a seed.

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "fiscal/chave_acesso.h"
#include "gerador_documentos.h"
#include "tools/opcoes_teste.h"
#include "tools/xml_teste.h"

namespace fiscora::gerador {
namespace {

using teste::centavos;
using teste::DocumentoXml;
using teste::soma;

// Runs once with a numeric and once with an alphanumeric issuer, fixing series, number and
// emission date so every field of the key can be predicted and rebuilt below.
TEST(GeradorNFe, KeyIsBuiltFromTheNoteAndCarriesItsCheckDigit) {
    GeradorDocumentos gerador(3);
    for (const bool alfanumerico : {false, true}) {
        OpcoesNFe opcoes;
        opcoes.alfanumerico = alfanumerico;
        opcoes.serie = 12;
        opcoes.numero = 4321;
        opcoes.emissao = std::chrono::year{2025} / 2 / 28;
        const auto nfe = gerador.geraNFe(opcoes);
        const DocumentoXml doc(nfe.xml);
        const std::string infNFe = "/n:nfeProc/n:NFe/n:infNFe";

        EXPECT_TRUE(chaveAcessoValida(nfe.chave)) << nfe.chave;
        EXPECT_EQ(doc.texto(infNFe + "/@Id"), "NFe" + nfe.chave);
        EXPECT_EQ(doc.texto("/n:nfeProc/n:protNFe/n:infProt/n:chNFe"), nfe.chave);
        EXPECT_EQ(doc.texto("/n:nfeProc/n:protNFe/n:infProt/n:nProt"), nfe.protocolo);
        // The key is rebuilt piece by piece: cUF, then year and month of emission ("2502" from
        // 2025-02-28), the issuer's CNPJ, model 55, series 12 as "012", number 4321 as nine
        // digits, a fixed "1", cNF and cDV, so a field in the wrong order or width fails here.
        const std::string esperado = doc.texto(infNFe + "/n:ide/n:cUF") + "2502" +
                                     doc.texto(infNFe + "/n:emit/n:CNPJ") + "55" + "012" +
                                     "000004321" + "1" + doc.texto(infNFe + "/n:ide/n:cNF") +
                                     doc.texto(infNFe + "/n:ide/n:cDV");
        EXPECT_EQ(nfe.chave, esperado);
        EXPECT_EQ(doc.texto(infNFe + "/n:ide/n:dhEmi").substr(0, 10), "2025-02-28");
        if (alfanumerico) {
            // From the layout above, positions 6 to 19 are the issuer's 14-character CNPJ; with
            // alfanumerico set at least one of them must be a non-digit, which shows the option
            // reached the key.
            EXPECT_NE(nfe.chave.substr(6, 14).find_first_not_of("0123456789"), std::string::npos);
        }
    }
}

// Twenty notes of 1, 4, 7, ... 58 items; every ICMSTot field is compared with the sum of the
// matching item fields, all in centavos so no decimal rounding enters the comparison.
TEST(GeradorNFe, TotalsAreTheSumsOfTheItems) {
    GeradorDocumentos gerador(5);
    for (int i = 0; i < 20; ++i) {
        const auto nfe = gerador.geraNFe(teste::nfeComItens(1 + i * 3));
        const DocumentoXml doc(nfe.xml);
        const std::string det = "//n:det";
        const auto total = [&](const char* campo) {
            return centavos(doc.texto(std::string("//n:ICMSTot/n:") + campo));
        };
        ASSERT_EQ(doc.textos(det).size(), static_cast<std::size_t>(1 + i * 3));
        const std::int64_t vProd = soma(doc.textos(det + "/n:prod/n:vProd"));
        const std::int64_t vDesc = soma(doc.textos(det + "/n:prod/n:vDesc"));
        const std::int64_t vOutro = soma(doc.textos(det + "/n:prod/n:vOutro"));
        // Only items whose IPI sits under IPITrib add to this sum; the double slash reaches the
        // group at any depth below the item.
        const std::int64_t vIPI = soma(doc.textos(det + "//n:IPITrib/n:vIPI"));
        const std::int64_t vST = soma(doc.textos(det + "//n:ICMS/*/n:vICMSST"));
        EXPECT_EQ(total("vProd"), vProd);
        EXPECT_EQ(total("vDesc"), vDesc);
        EXPECT_EQ(total("vOutro"), vOutro);
        EXPECT_EQ(total("vIPI"), vIPI);
        EXPECT_EQ(total("vST"), vST);
        EXPECT_EQ(total("vBC"), soma(doc.textos(det + "//n:ICMS/*/n:vBC")));
        EXPECT_EQ(total("vICMS"), soma(doc.textos(det + "//n:ICMS/*/n:vICMS")));
        EXPECT_EQ(total("vPIS"), soma(doc.textos(det + "//n:PIS/*/n:vPIS")));
        EXPECT_EQ(total("vCOFINS"), soma(doc.textos(det + "//n:COFINS/*/n:vCOFINS")));
        // The note total must be products less discounts plus ST, other charges and IPI: e.g.
        // vProd 100.00, vDesc 5.00, vST 2.00, vOutro 1.00 and vIPI 3.00 give vNF 101.00.
        EXPECT_EQ(total("vNF"), vProd - vDesc + vST + vOutro + vIPI);
        // The single payment detail must pay exactly the note total.
        EXPECT_EQ(centavos(doc.texto("//n:pag/n:detPag/n:vPag")), total("vNF"));
    }
}

// Ten items from seed 9 must between them use each listed ICMS, IPI, PIS and COFINS group; the
// sets are compared whole, so a group outside these lists fails too.
TEST(GeradorNFe, TenItemsCarryEveryTaxGroup) {
    GeradorDocumentos gerador(9);
    const DocumentoXml doc(gerador.geraNFe(teste::nfeComItens(10)).xml);
    std::set<std::string> icms, ipi, pis, cofins;
    for (int i = 1; i <= 10; ++i) {
        const std::string item = "//n:det[@nItem='" + std::to_string(i) + "']/n:imposto/n:";
        icms.insert(doc.texto("name(" + item + "ICMS/*)"));
        // The last child of IPI is taken because the group (IPITrib or IPINT) may follow other
        // children of IPI.
        ipi.insert(doc.texto("name(" + item + "IPI/*[last()])"));
        pis.insert(doc.texto("name(" + item + "PIS/*)"));
        cofins.insert(doc.texto("name(" + item + "COFINS/*)"));
    }
    EXPECT_EQ(icms,
              (std::set<std::string>{"ICMS00", "ICMS10", "ICMS20", "ICMS40", "ICMS60", "ICMS90",
                                     "ICMSSN101", "ICMSSN102", "ICMSSN500", "ICMSSN900"}));
    EXPECT_EQ(ipi, (std::set<std::string>{"IPINT", "IPITrib"}));
    EXPECT_EQ(pis, (std::set<std::string>{"PISAliq", "PISNT", "PISOutr"}));
    EXPECT_EQ(cofins, (std::set<std::string>{"COFINSAliq", "COFINSNT", "COFINSOutr"}));
}

// Explicit options must appear unchanged; the 11-digit recipient must land in dest/CPF rather than
// CNPJ.
TEST(GeradorNFe, ChosenPartiesNumberAndPlateAppearAsGiven) {
    GeradorDocumentos gerador(1);
    OpcoesNFe opcoes;
    opcoes.cnpjEmitente = "11222333000181";
    opcoes.destinatario = "11144477735";
    opcoes.numero = 77;
    opcoes.serie = 3;
    opcoes.placa = "BRA2E19";
    const DocumentoXml doc(gerador.geraNFe(opcoes).xml);
    EXPECT_EQ(doc.texto("//n:emit/n:CNPJ"), "11222333000181");
    EXPECT_EQ(doc.texto("//n:dest/n:CPF"), "11144477735");
    EXPECT_EQ(doc.texto("//n:ide/n:nNF"), "77");
    EXPECT_EQ(doc.texto("//n:ide/n:serie"), "3");
    EXPECT_EQ(doc.texto("//n:transp/n:veicTransp/n:placa"), "BRA2E19");
    EXPECT_EQ(doc.texto("/n:nfeProc/n:protNFe/n:infProt/n:cStat"), "100");

    // A 13-digit issuer CNPJ and a request for 991 items must both be refused with
    // invalid_argument.
    opcoes.cnpjEmitente = "1122233300018";
    EXPECT_THROW(gerador.geraNFe(opcoes), std::invalid_argument);
    EXPECT_THROW(gerador.geraNFe(teste::nfeComItens(991)), std::invalid_argument);
}

TEST(GeradorCTe, CarriesTheKeysAndThePayerAsAsked) {
    GeradorDocumentos gerador(17);
    const auto a = gerador.geraNFe();
    const auto b = gerador.geraNFe();
    for (const int tomador : {3, 4}) {
        const auto cte = gerador.geraCTe(teste::cteLevando({b.chave, a.chave}, tomador));
        const DocumentoXml doc(cte.xml);
        EXPECT_TRUE(chaveAcessoValida(cte.chave)) << cte.chave;
        // The CNPJ ends at position 19 of the key, so positions 20 and 21 hold the model: 57 here,
        // where the NF-e key above has 55.
        EXPECT_EQ(cte.chave.substr(20, 2), "57");
        EXPECT_EQ(doc.texto("/c:cteProc/c:CTe/c:infCte/@Id"), "CTe" + cte.chave);
        // The keys were passed as b then a and must come out in that order, not sorted or
        // deduplicated.
        EXPECT_EQ(doc.textos("//c:infDoc/c:infNFe/c:chave"),
                  (std::vector<std::string>{b.chave, a.chave}));
        for (const char* parte : {"emit", "rem", "exped", "receb", "dest"}) {
            EXPECT_EQ(doc.textos(std::string("//c:infCte/c:") + parte + "/c:CNPJ").size(), 1u)
                << parte;
        }
        // Payer kind 4 must carry its own 14-digit CNPJ inside toma4; kind 3 needs only the toma3
        // marker.
        if (tomador == 4) {
            EXPECT_EQ(doc.texto("//c:ide/c:toma4/c:toma"), "4");
            EXPECT_EQ(doc.texto("//c:ide/c:toma4/c:CNPJ").size(), 14u);
        } else {
            EXPECT_EQ(doc.texto("//c:ide/c:toma3/c:toma"), "3");
        }
        // vTPrest and vRec must be the same text, and vTPrest the sum of the service components.
        EXPECT_EQ(doc.texto("//c:vPrest/c:vTPrest"), doc.texto("//c:vPrest/c:vRec"));
        EXPECT_EQ(centavos(doc.texto("//c:vPrest/c:vTPrest")),
                  soma(doc.textos("//c:vPrest/c:Comp/c:vComp")));
        EXPECT_EQ(doc.texto("//c:protCTe/c:infProt/c:cStat"), "100");
    }
}

// Both events are built from one note; the Id is "ID", the event type, the note's key and the
// sequence "01".
TEST(GeradorEventos, EventNamesTheNoteItsTypeAndTheNoteProtocol) {
    GeradorDocumentos gerador(19);
    const auto nota = gerador.geraNFe();
    const OpcoesEvento opcoes = teste::eventoDa(nota);
    struct Caso {
        DocumentoGerado evento;
        const char* tipo;
    };
    const Caso casos[] = {{gerador.geraCancelamento(opcoes), "110111"},
                          {gerador.geraCartaCorrecao(opcoes), "110110"}};
    for (const auto& caso : casos) {
        const DocumentoXml doc(caso.evento.xml);
        const std::string inf = "/n:procEventoNFe/n:evento/n:infEvento";
        EXPECT_EQ(doc.texto(inf + "/n:chNFe"), nota.chave);
        EXPECT_EQ(doc.texto(inf + "/n:tpEvento"), caso.tipo);
        EXPECT_EQ(doc.texto(inf + "/@Id"), std::string("ID") + caso.tipo + nota.chave + "01");
        // The event's CNPJ must be the issuer's, taken from key positions 6 to 19.
        EXPECT_EQ(doc.texto(inf + "/n:CNPJ"), nota.chave.substr(6, 14));
        EXPECT_EQ(doc.texto("//n:retEvento/n:infEvento/n:cStat"), "135");
        EXPECT_EQ(doc.texto("//n:retEvento/n:infEvento/n:tpEvento"), caso.tipo);
    }
    // Only the cancellation is checked for the note's protocol in detEvento.
    EXPECT_EQ(DocumentoXml(casos[0].evento.xml).texto("//n:detEvento/n:nProt"), nota.protocolo);
}

// A store's parties: a few companies, each always with one name and
// address, across notes and CT-e alike; never a note to its own issuer.
TEST(GeradorDocumentos, APoolOfPartiesGivesEachCompanyOneNameAndAddress) {
    GeradorDocumentos gerador(8);
    gerador.defineParticipantes(4);
    // Holds the first name and street seen for each CNPJ; every later sighting must match it.
    std::map<std::string, std::string> cadastro;  // CNPJ -> name and address
    const auto confere = [&](const DocumentoXml& doc, const std::string& grupo,
                             const std::string& endereco) {
        // grupo starts with "//", so characters 2 and 3 are the namespace prefix of the following
        // names.
        const std::string ns = grupo.substr(2, 2);  // "n:" or "c:"
        const std::string cnpj = doc.texto(grupo + "/" + ns + "CNPJ");
        const std::string dados = doc.texto(grupo + "/" + ns + "xNome") + "|" +
                                  doc.texto(grupo + "/" + endereco + "/" + ns + "xLgr");
        // emplace keeps the first entry for a CNPJ, so i->second is the earlier data and any
        // change of name or street fails the check.
        const auto [i, novo] = cadastro.emplace(cnpj, dados);
        EXPECT_EQ(i->second, dados) << cnpj;
        return cnpj;
    };
    for (int i = 0; i < 60; ++i) {
        const DocumentoXml nfe(gerador.geraNFe().xml);
        const std::string emitente = confere(nfe, "//n:emit", "n:enderEmit");
        EXPECT_NE(confere(nfe, "//n:dest", "n:enderDest"), emitente);
    }
    const DocumentoXml cte(gerador.geraCTe().xml);
    confere(cte, "//c:rem", "c:enderReme");
    confere(cte, "//c:dest", "c:enderDest");
    // Sixty notes and one CT-e must together show exactly the four pool companies.
    EXPECT_EQ(cadastro.size(), 4U);

    // The same seed, the same pool, whatever came before it.
    GeradorDocumentos outro(8);
    // This note is generated before the pool is defined, yet the pool must still hold the same
    // four CNPJs as the first generator's.
    outro.geraNFe();
    outro.defineParticipantes(4);
    for (int i = 0; i < 20; ++i) {
        EXPECT_TRUE(cadastro.contains(DocumentoXml(outro.geraNFe().xml).texto("//n:emit/n:CNPJ")));
    }
    // A pool of zero drops the participants, so the next issuer must be outside the four.
    outro.defineParticipantes(0);
    EXPECT_FALSE(cadastro.contains(DocumentoXml(outro.geraNFe().xml).texto("//n:emit/n:CNPJ")));
}

// Each run concatenates an NF-e, a CT-e carrying its key and both events from one generator, so
// equal output means every generator step is repeatable.
TEST(GeradorDocumentos, SameSeedSameBytesOtherSeedOtherDocuments) {
    const auto serie = [](std::uint64_t semente) {
        GeradorDocumentos gerador(semente);
        const auto nfe = gerador.geraNFe(teste::nfeComItens(12));
        const OpcoesEvento evento = teste::eventoDa(nfe);
        return nfe.xml + gerador.geraCTe(teste::cteLevando({nfe.chave})).xml +
               gerador.geraCancelamento(evento).xml + gerador.geraCartaCorrecao(evento).xml;
    };
    EXPECT_EQ(serie(42), serie(42));
    EXPECT_NE(serie(42), serie(43));
}

}  // namespace
}  // namespace fiscora::gerador
