/*
 * Tests the NF-e writer by writing a note and checking the result in three ways. The note comes
 * from a portal page, from a small hand-built NFe or from a real sample, and is written with
 * escreveNFe or gravaNFeDaPagina. First, the file is read back with leNFe and compared field by
 * field with what the page reader gave (confereReleitura). Second, it is validated with libxml2
 * against the project's copy of the layout 4.00 schemas, after a signature element of the right
 * shape is put in. Third, single paths below infNFe are probed for the defaults the writer fills
 * in. Amounts compare through mesmoValor, so a zero the writer leaves out still matches.
 */
#include "fiscal/escritor_nfe.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlschemas.h>

#include <array>
#include <functional>
#include <initializer_list>
#include <utility>

#include "amostras.h"
#include "core/posse_c.h"
#include "portal/leitor_pagina_portal.h"
#include "paginas_portal.h"
#include "support/pasta_temporaria.h"

namespace fiscora {
namespace {

using teste::paginaPortal;
using teste::PastaTemporaria;

// libxml2's messages, collected instead of printed.
void juntaErro(void* dados, xmlErrorPtr erro) {
    // libxml2 can report an error with no message text; such errors add nothing, so the caller
    // must still tell an invalid document from a valid one by the return code.
    if (erro != nullptr && erro->message != nullptr)
        *static_cast<std::string*>(dados) += erro->message;
}

// Empty when `xml` is valid against the project's copy of `xsd`; libxml2's
// messages otherwise.
std::string errosDeSchema(const std::string& xml, const std::string& xsd) {
    std::string erros;
    // The schema path is the build-time FISCORA_SCHEMAS_OFICIAIS folder plus NFe/ plus the file
    // name, e.g. nfe_v4.00.xsd or procNFe_v4.00.xsd as chosen by the caller.
    const std::string caminho = std::string(FISCORA_SCHEMAS_OFICIAIS) + "/NFe/" + xsd;
    // Each libxml2 object is held by Posse with its matching free function, so every early return
    // below releases what was already created.
    const Posse<xmlSchemaParserCtxt, xmlSchemaFreeParserCtxt> leitor(
        xmlSchemaNewParserCtxt(caminho.c_str()));
    const Posse<xmlSchema, xmlSchemaFree> schema(xmlSchemaParse(leitor.get()));
    // A missing or unreadable xsd shows up here as a null schema; the message names the path so a
    // wrong schema folder is told apart from an invalid note.
    if (!schema) return "schema ilegível: " + caminho;
    const Posse<xmlDoc, xmlFreeDoc> doc(
        xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr, XML_PARSE_NONET));
    if (!doc) return "XML malformado";
    const Posse<xmlSchemaValidCtxt, xmlSchemaFreeValidCtxt> validador(
        xmlSchemaNewValidCtxt(schema.get()));
    // Errors are gathered into erros through juntaErro instead of going to stderr, so the test
    // failure message shows them.
    xmlSchemaSetValidStructuredErrors(validador.get(), juntaErro, &erros);
    // xmlSchemaValidateDoc returns 0 only for a valid document; when it fails without any gathered
    // message, "inválido" keeps the result non-empty so the caller's comparison with "" still
    // fails.
    if (xmlSchemaValidateDoc(validador.get(), doc.get()) != 0 && erros.empty()) erros = "inválido";
    return erros;
}

// A rebuilt document cannot carry the issuer's signature and the writer
// writes none, but the schema requires one: a stand-in of the right shape,
// whose values prove nothing, goes where the signature goes so that the
// rest of the document is checked.
std::string comAssinaturaDeFachada(std::string xml, const std::string& id) {
    // The Reference URI is "#" plus the note's Id, so the reference points at infNFe the way a
    // real signature's does.
    const std::string assinatura =
        "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
        "<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/>"
        "<SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\"/>"
        "<Reference URI=\"#" +
        id +
        "\"><Transforms>"
        "<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/>"
        "<Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/></Transforms>"
        "<DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"/>"
        "<DigestValue>AAAA</DigestValue></Reference></SignedInfo>"
        "<SignatureValue>AAAA</SignatureValue><KeyInfo><X509Data>"
        "<X509Certificate>AAAA</X509Certificate></X509Data></KeyInfo></Signature>";
    // The signature becomes the last child of NFe, just before its closing tag. This holds both
    // for a bare NFe and for one wrapped in nfeProc. If the text has no "</NFe>", find gives npos
    // and insert throws std::out_of_range.
    xml.insert(xml.find("</NFe>"), assinatura);
    return xml;
}

// Two amounts match when their texts are equal or when decimalZero takes both as zero. This lets a
// zero the page showed match the same amount after the writer has dropped it and the reader has
// read it back.
bool mesmoValor(const std::string& a, const std::string& b) {
    return a == b || (decimalZero(a) && decimalZero(b));
}

// EXPECT_PRED2 prints both argument expressions and their values on failure, which plain
// EXPECT_TRUE(mesmoValor(...)) would not.
#define EXPECT_MESMO_VALOR(a, b) EXPECT_PRED2(mesmoValor, a, b)

using Par = std::pair<const std::string&, const std::string&>;

// What the importer and the printouts read from the rebuilt file is what
// the page gave (amounts that are zero may be left out).
void confereReleitura(const NFe& p, const NFe& r) {
    // The writer always produces layout 4.00, whatever version the page showed, so versao is
    // compared with the constant and not with p.versao.
    EXPECT_EQ(r.versao, "4.00");
    EXPECT_EQ((std::array{r.chave, r.Id, r.mod, r.serie, r.nNF, r.cNF, r.tpNF, r.natOp, r.vNF}),
              (std::array{p.chave, p.Id, p.mod, p.serie, p.nNF, p.cNF, p.tpNF, p.natOp, p.vNF}));
    EXPECT_EQ((std::array{r.emissao.ano, r.emissao.mes, r.emissao.dia, r.emissao.hora,
                          r.emissao.minuto, r.emissao.segundo}),
              (std::array{p.emissao.ano, p.emissao.mes, p.emissao.dia, p.emissao.hora,
                          p.emissao.minuto, p.emissao.segundo}));
    EXPECT_EQ(r.saidaEntrada.lida, p.saidaEntrada.lida);
    EXPECT_EQ((std::array{r.nProt, r.cStat, r.dhRecbto, r.digVal, r.xMotivo, r.verAplic}),
              (std::array{p.nProt, p.cStat, p.dhRecbto, p.digVal, p.xMotivo, p.verAplic}));
    EXPECT_EQ((std::array{r.cUF, r.procEmi, r.verProc, r.tpImp, r.tpEmis, r.finNFe}),
              (std::array{p.cUF, p.procEmi, p.verProc, p.tpImp, p.tpEmis, p.finNFe}));
    // A page without the place of the taxable event has it in the issuer's city.
    EXPECT_EQ(r.cMunFG, p.cMunFG.empty() ? p.emit.endereco.cMun : p.cMunFG);
    // documento() is compared instead of CNPJ and CPF one by one, so the check holds whichever of
    // the two the participant carries.
    EXPECT_EQ(r.emit.documento(), p.emit.documento());
    EXPECT_EQ((std::array{r.emit.xNome, r.emit.xFant, r.emit.IE, r.emit.fone}),
              (std::array{p.emit.xNome, p.emit.xFant, p.emit.IE, p.emit.fone}));
    EXPECT_EQ(r.emit.endereco, p.emit.endereco);
    EXPECT_EQ(r.dest.documento(), p.dest.documento());
    EXPECT_EQ(r.dest.xNome, p.dest.xNome);
    EXPECT_EQ(r.dest.endereco, p.dest.endereco);

    const TotaisNFe& a = p.totais;
    const TotaisNFe& b = r.totais;
    // Par holds references into p.totais and r.totais, which outlive the loop, so no strings are
    // copied; each pair is page value then reread value.
    for (const auto& [x, y] : std::initializer_list<Par>{{a.vBC, b.vBC},
                                                         {a.vICMS, b.vICMS},
                                                         {a.vBCST, b.vBCST},
                                                         {a.vST, b.vST},
                                                         {a.vProd, b.vProd},
                                                         {a.vFrete, b.vFrete},
                                                         {a.vSeg, b.vSeg},
                                                         {a.vDesc, b.vDesc},
                                                         {a.vII, b.vII},
                                                         {a.vIPI, b.vIPI},
                                                         {a.vPIS, b.vPIS},
                                                         {a.vCOFINS, b.vCOFINS},
                                                         {a.vOutro, b.vOutro},
                                                         {a.vTotTrib, b.vTotTrib}}) {
        EXPECT_MESMO_VALOR(x, y);
    }

    EXPECT_EQ(r.transporte.modFrete, p.transporte.modFrete);
    EXPECT_EQ(r.transporte.transportadora.documento(), p.transporte.transportadora.documento());
    EXPECT_EQ(r.transporte.transportadora.xNome, p.transporte.transportadora.xNome);
    EXPECT_EQ(r.placa, p.placa);
    EXPECT_EQ(r.transporte.ufVeiculo, p.transporte.ufVeiculo);
    // The page reader gives one empty VolumeNFe when the page has no VOLUMES section, and the
    // writer writes no vol for an empty one. Empty volumes are therefore dropped from the expected
    // list before comparing.
    std::vector<VolumeNFe> volumes;
    for (const VolumeNFe& v : p.transporte.volumes) {
        if (v != VolumeNFe{}) volumes.push_back(v);
    }
    EXPECT_EQ(r.transporte.volumes, volumes);
    EXPECT_EQ(r.cobranca.nFat, p.cobranca.nFat);
    EXPECT_MESMO_VALOR(r.cobranca.vLiq, p.cobranca.vLiq);
    EXPECT_EQ(r.cobranca.duplicatas, p.cobranca.duplicatas);
    EXPECT_EQ((std::array{r.infAdFisco, r.infCpl}), (std::array{p.infAdFisco, p.infCpl}));
    EXPECT_EQ(r.observacoes, p.observacoes);

    // ASSERT, not EXPECT: the loop below indexes r.itens with p's indices and must not run when
    // the counts differ.
    ASSERT_EQ(r.itens.size(), p.itens.size());
    for (std::size_t k = 0; k < p.itens.size(); ++k) {
        // Traces by nItem, not by position, so a failure names the item number the page shows,
        // e.g. "item 10" for the third item of nfe310_completa.txt.
        SCOPED_TRACE("item " + p.itens[k].nItem);
        const ItemNFe& i = p.itens[k];
        const ItemNFe& j = r.itens[k];
        EXPECT_EQ((std::array{j.nItem, j.cProd, j.cEAN, j.xProd, j.NCM, j.CFOP, j.uCom, j.qCom,
                              j.vUnCom, j.vProd, j.cEANTrib, j.uTrib, j.qTrib, j.vUnTrib}),
                  (std::array{i.nItem, i.cProd, i.cEAN, i.xProd, i.NCM, i.CFOP, i.uCom, i.qCom,
                              i.vUnCom, i.vProd, i.cEANTrib, i.uTrib, i.qTrib, i.vUnTrib}));
        EXPECT_MESMO_VALOR(j.vFrete, i.vFrete);
        EXPECT_MESMO_VALOR(j.vTotTrib, i.vTotTrib);
        EXPECT_EQ(j.veiculo, i.veiculo);
        const IcmsItem& c = i.icms;
        const IcmsItem& d = j.icms;
        EXPECT_EQ((std::array{d.grupo, d.orig, d.CST, d.CSOSN, d.modBCST}),
                  (std::array{c.grupo, c.orig, c.CST, c.CSOSN, c.modBCST}));
        for (const auto& [x, y] : std::initializer_list<Par>{{c.vBC, d.vBC},
                                                             {c.pICMS, d.pICMS},
                                                             {c.vICMS, d.vICMS},
                                                             {c.vBCST, d.vBCST},
                                                             {c.pICMSST, d.pICMSST},
                                                             {c.vICMSST, d.vICMSST},
                                                             {c.pMVAST, d.pMVAST},
                                                             {c.pRedBCST, d.pRedBCST}}) {
            EXPECT_MESMO_VALOR(x, y);
        }
        // pRedBC is compared only for groups 20 and 70. The page reader also fills it for other
        // groups (it gives "0.00" for an ICMS00 item), but the reread file need not carry it
        // there.
        if (c.grupo == "ICMS20" || c.grupo == "ICMS70") {
            EXPECT_EQ(d.pRedBC, c.pRedBC);
        }
        EXPECT_EQ(j.ipi, i.ipi);
        EXPECT_MESMO_VALOR(j.vIPI, i.vIPI);
        EXPECT_MESMO_VALOR(j.pIPI, i.pIPI);
        EXPECT_EQ((std::array{j.pis.grupo, j.pis.CST, j.cofins.grupo, j.cofins.CST}),
                  (std::array{i.pis.grupo, i.pis.CST, i.cofins.grupo, i.cofins.CST}));
        EXPECT_MESMO_VALOR(j.pis.vPIS, i.pis.vPIS);
        EXPECT_MESMO_VALOR(j.cofins.vCOFINS, i.cofins.vCOFINS);
    }
}

// All four portal pages are written and reread; only the first three also go through schema
// validation below.
constexpr std::array kPaginas{"nfe310_completa.txt", "nfe200_simples.txt", "nfe310_veiculo.txt",
                              "nfe400_blocos.txt"};

// Each page goes through the whole path: gravaNFeDaPagina writes a file into a fresh temporary
// folder, leBytesXml and leNFe read it back, and the result is compared with a direct
// lePaginaPortal of the same text.
TEST(EscritorNFe, TheRebuiltFileReadsBackWithTheImporter) {
    for (const char* arquivo : kPaginas) {
        SCOPED_TRACE(arquivo);
        const PastaTemporaria pasta;
        const std::string texto = paginaPortal(arquivo);
        const auto escrito = gravaNFeDaPagina(pasta.caminho(), texto);
        const auto relidas = leNFe(leBytesXml(escrito));
        // A rebuilt file holds exactly one note; ASSERT stops before front() is taken from an
        // empty result.
        ASSERT_EQ(relidas.size(), 1U);
        confereReleitura(lePaginaPortal(texto), relidas.front());
    }
}

// nfe400_blocos.txt is left out of this list; only pages that give enough data for the 4.00 layout
// are validated.
TEST(EscritorNFe, ThePagesThatGiveEnoughAreValidAgainstTheLayout400Schema) {
    for (const char* arquivo :
         {"nfe310_completa.txt", "nfe200_simples.txt", "nfe310_veiculo.txt"}) {
        SCOPED_TRACE(arquivo);
        const NFe nfe = lePaginaPortal(paginaPortal(arquivo));
        // escreveNFe gets kAvisoReconstruido here, and the signature is placed with the note's own
        // Id so its Reference matches infNFe.
        std::string xml = comAssinaturaDeFachada(escreveNFe(nfe, kAvisoReconstruido), nfe.Id);
        // The page shows 8 of the vehicle's 24 fields: veicProd cannot be
        // valid, the rest of the document must be.
        if (const auto inicio = xml.find("<veicProd>"); inicio != std::string::npos) {
            const std::string fim = "</veicProd>";
            // The erase runs from the start of <veicProd> to the end of the first </veicProd>,
            // which removes a single vehicle block along with its tags.
            xml.erase(inicio, xml.find(fim) + fim.size() - inicio);
        }
        // A note with a protocol is written wrapped with it, so it is checked against
        // procNFe_v4.00.xsd; a note without one is checked against nfe_v4.00.xsd.
        EXPECT_EQ(errosDeSchema(xml, nfe.temProtocolo() ? "procNFe_v4.00.xsd" : "nfe_v4.00.xsd"),
                  "");
    }
}

// A small note of layout 2.00, as leNFe reads one, for the defaults.
NFe notaMinima() {
    // Later cases read several ide fields from this key: cUF 35, year-month 2002, CNPJ
    // 12345678000195, model 55, series 001, number 000001234, emission type 1, code 12345678 and
    // check digit 1. That is 2+4+14+2+3+9+1+8+1 = 44 digits.
    NFe n;
    n.chave = "35200212345678000195550010000012341123456781";
    n.Id = "NFe" + n.chave;
    n.nNF = "1234";
    n.serie = "1";
    n.natOp = "VENDA";
    n.tpNF = "1";
    n.tpImp = "1";
    n.finNFe = "1";
    n.procEmi = "0";
    n.verProc = "1.0";
    // A date with no time, so the writer's dhEmi default for a date alone is what the "midnight"
    // case checks.
    n.emissao = leDataHoraDocumento("2012-03-15");
    n.emit.presente = true;
    n.emit.CNPJ = "12345678000195";
    n.emit.xNome = "EMITENTE";
    n.emit.IE = "110042490114";
    n.emit.endereco = {"RUA A",    "1",       "CENTRO", "SAO PAULO", "SP",
                       "01311000", "3550308", "1058",   "BRASIL"};
    // The recipient copies the issuer, so both are in SP and the default destination case gives
    // idDest 1. Clearing the recipient's IE makes the "no IE" case give indIEDest 9.
    n.dest = n.emit;
    n.dest.CNPJ = "98765432000198";
    n.dest.IE = "";
    n.vNF = "10.00";
    n.transporte.modFrete = "9";
    return n;
}

// One default check: descricao names the situation for the trace, muda alters the minimal note
// before writing, and esperado is the text expected at caminho. An empty esperado holds when the
// path gives no text, as for dest/IE of an exempt recipient.
struct CasoPadrao {
    const char* descricao;
    std::function<void(NFe&)> muda;
    const char* caminho;  // below infNFe
    const char* esperado;
};

// Built once on first call as a function-local static and reused on later calls. Cases whose muda
// does nothing check the default the writer derives from notaMinima alone.
const std::vector<CasoPadrao>& casosPadrao() {
    static const std::vector<CasoPadrao> casos = {
        {"key's UF", [](NFe&) {}, "ide/cUF", "35"},
        {"key's code", [](NFe&) {}, "ide/cNF", "12345678"},
        {"key's model", [](NFe&) {}, "ide/mod", "55"},
        {"key's emission type", [](NFe&) {}, "ide/tpEmis", "1"},
        {"key's check digit", [](NFe&) {}, "ide/cDV", "1"},
        {"a date alone at midnight, Brasília", [](NFe&) {}, "ide/dhEmi",
         "2012-03-15T00:00:00-03:00"},
        {"a time without offset, Brasília",
         [](NFe& n) { n.emissao = leDataHoraDocumento("2020-02-01T10:11:12"); }, "ide/dhEmi",
         "2020-02-01T10:11:12-03:00"},
        {"the offset kept",
         [](NFe& n) { n.emissao = leDataHoraDocumento("2020-02-01T10:11:12-02:00"); }, "ide/dhEmi",
         "2020-02-01T10:11:12-02:00"},
        {"same UF", [](NFe&) {}, "ide/idDest", "1"},
        {"another UF", [](NFe& n) { n.dest.endereco.UF = "RJ"; }, "ide/idDest", "2"},
        {"abroad", [](NFe& n) { n.dest.endereco.UF = "EX"; }, "ide/idDest", "3"},
        {"no recipient", [](NFe& n) { n.dest = {}; }, "ide/idDest", "1"},
        {"the model's", [](NFe& n) { n.idDest = "2"; }, "ide/idDest", "2"},
        {"the issuer's city", [](NFe&) {}, "ide/cMunFG", "3550308"},
        {"production", [](NFe&) {}, "ide/tpAmb", "1"},
        {"no final consumer said", [](NFe&) {}, "ide/indFinal", "0"},
        {"no presence said", [](NFe&) {}, "ide/indPres", "0"},
        {"regime normal", [](NFe&) {}, "emit/CRT", "3"},
        {"a CSOSN item",
         [](NFe& n) {
             // The new item is otherwise empty: its CSOSN alone must turn emit/CRT from the
             // default 3 into 1.
             n.itens.emplace_back();
             n.itens.back().icms.CSOSN = "102";
         },
         "emit/CRT", "1"},
        {"no street number", [](NFe& n) { n.emit.endereco.nro.clear(); }, "emit/enderEmit/nro",
         "S/N"},
        {"no IE", [](NFe&) {}, "dest/indIEDest", "9"},
        {"an IE", [](NFe& n) { n.dest.IE = "12345678"; }, "dest/indIEDest", "1"},
        {"its IE", [](NFe& n) { n.dest.IE = "12345678"; }, "dest/IE", "12345678"},
        {"exempt", [](NFe& n) { n.dest.IE = "ISENTO"; }, "dest/indIEDest", "2"},
        {"no IE written when exempt", [](NFe& n) { n.dest.IE = "ISENTO"; }, "dest/IE", ""},
        {"other payment", [](NFe&) {}, "pag/detPag/tPag", "99"},
        {"payment not given", [](NFe&) {}, "pag/detPag/xPag", "Forma de pagamento não informada"},
        {"the note's value", [](NFe&) {}, "pag/detPag/vPag", "10.00"},
        {"cash", [](NFe& n) { n.indPag = "0"; }, "pag/detPag/indPag", "0"},
        {"'others' has no place", [](NFe& n) { n.indPag = "2"; }, "pag/detPag/indPag", ""},
        {"the totals the model lacks", [](NFe&) {}, "total/ICMSTot/vFCP", "0.00"},
        {"no empty volume", [](NFe& n) { n.transporte.volumes = {VolumeNFe{}}; }, "transp/vol", ""},
    };
    return casos;
}

// Each case starts from a fresh notaMinima, so no case's change leaks into the next. The root must
// be NFe because notaMinima has no protocol to wrap it with.
TEST(EscritorNFe, FieldsTheLayoutRequiresGetTruthfulDefaults) {
    for (const CasoPadrao& c : casosPadrao()) {
        SCOPED_TRACE(std::string(c.caminho) + ": " + c.descricao);
        NFe n = notaMinima();
        c.muda(n);
        const DocumentoXml doc = DocumentoXml::analisa(escreveNFe(n));
        EXPECT_EQ(doc.raiz().nomeLocal(), "NFe");
        // texto is taken below infNFe, matching CasoPadrao::caminho, e.g. "ide/dhEmi" for the
        // emission date and time.
        EXPECT_EQ(doc.raiz().filho("infNFe").texto(c.caminho), c.esperado);
    }
}

// Covers both ends: the raw text must carry the five XML escapes, and parsing it back must return
// the original name and drop the \x01 control character from infCpl.
TEST(EscritorNFe, TextsAreEscapedAndTheNamespaceIsTheLayouts) {
    NFe n = notaMinima();
    n.emit.xNome = "A & B <C> \"D\"";
    n.infCpl = std::string("linha\x01 um");
    const std::string xml = escreveNFe(n);
    // The quote is escaped even in element text, where XML would allow it bare; the raw search
    // fails if the writer writes it as is.
    EXPECT_NE(xml.find("<xNome>A &amp; B &lt;C&gt; &quot;D&quot;</xNome>"), std::string::npos);
    const DocumentoXml doc = DocumentoXml::analisa(xml);
    EXPECT_EQ(doc.raiz().espacoNomes(), kNamespaceNFe);
    EXPECT_EQ(doc.raiz().texto("infNFe/emit/xNome"), "A & B <C> \"D\"");
    EXPECT_EQ(doc.raiz().texto("infNFe/infAdic/infCpl"), "linha um");  // no control character
}

// A real layout 4.00 note read and written again keeps what the importer reads.
TEST(EscritorNFe, ARealNoteWrittenAgainKeepsWhatTheImporterReads) {
    // The sample notes are needed only from here on; leNFe's result is taken with front(), so each
    // sample must hold at least one note.
    FISCORA_PULA_SEM_AMOSTRAS();
    for (const char* arquivo : {"nfe/nfelib-35180803102452000172550010000476051695511860-nfe.xml",
                                "nfe/spednfe-nfe_layout4.xml"}) {
        SCOPED_TRACE(arquivo);
        const NFe original = leNFe(teste::amostra(arquivo)).front();
        // The written text goes straight to leNFe with no file in between, unlike the page test
        // above.
        const std::vector<NFe> relidas = leNFe(escreveNFe(original));
        ASSERT_EQ(relidas.size(), 1U);
        const NFe& r = relidas.front();
        // emissao.texto is compared as text, so a real note's date and time with its offset must
        // come back exactly as written.
        EXPECT_EQ((std::array{r.chave, r.nNF, r.serie, r.vNF, r.nProt, r.cStat, r.emissao.texto}),
                  (std::array{original.chave, original.nNF, original.serie, original.vNF,
                              original.nProt, original.cStat, original.emissao.texto}));
        EXPECT_EQ(r.emit.documento(), original.emit.documento());
        EXPECT_EQ(r.dest.documento(), original.dest.documento());
        EXPECT_EQ(r.totais.vProd, original.totais.vProd);
        ASSERT_EQ(r.itens.size(), original.itens.size());
        for (std::size_t k = 0; k < r.itens.size(); ++k) {
            const ItemNFe& i = original.itens[k];
            const ItemNFe& j = r.itens[k];
            EXPECT_EQ((std::array{j.cProd, j.vProd, j.icms.grupo, j.icms.CST, j.icms.CSOSN,
                                  j.icms.vICMS, j.pis.grupo, j.pis.vPIS, j.cofins.vCOFINS}),
                      (std::array{i.cProd, i.vProd, i.icms.grupo, i.icms.CST, i.icms.CSOSN,
                                  i.icms.vICMS, i.pis.grupo, i.pis.vPIS, i.cofins.vCOFINS}));
        }
    }
}

}  // namespace
}  // namespace fiscora
