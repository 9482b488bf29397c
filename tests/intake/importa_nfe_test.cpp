/*
 * Drives importaNFe end to end on generated notes. It checks which tables receive the header, file
 * blob, items and parties; how the direction follows the company list, ClassiNfe and tpNF; and
 * what a reimport does to a note on file, whole, incomplete or marked for replacement. It also
 * covers party and database failures and how texts, encodings and decimals are stored. Expected
 * values come from leNFe parsing the same XML, not from the generator options, and log rows are
 * read through mensagensLog. Each test starts on the fixture's fresh schema, so table counts are
 * absolute.
 */
#include "intake/importa_nfe.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "core/datas.h"
#include "core/texto.h"
#include "fiscal/nfe.h"
#include "importa_nfe_fixture.h"
#include "intake/entidade.h"

namespace fiscora {
namespace {

using teste::editaGrupo;
using teste::semProtocolo;
using teste::trocaTag;

class ImportaNFeTest : public teste::ImportaNFeFixture {};

// Today's date in the same text form as DT_PROC, so the processing date can be compared as text.
std::string hojeTexto() {
    return teste::textoDe(dataHoraDoDia(hoje()));
}

TEST_F(ImportaNFeTest, ExitNoteFilesHeaderFileItemsAndParties) {
    const auto doc = notaDeSaida(3);
    // Expected values are parsed from the very XML that is imported.
    const NFe nfe = leNFe(doc.xml).front();

    const auto r = importa(doc.xml);
    EXPECT_TRUE(r.importou);
    // The own company emits with tpNF '1', so the note is an exit ("NS"), and snfetne must stay
    // empty.
    EXPECT_EQ(r.direcao, "NS");
    EXPECT_FALSE(r.jaExiste);
    EXPECT_EQ(conta("snfetne"), 0);
    EXPECT_EQ(mensagensLog(), std::vector<std::string>{});

    auto h = linha("SELECT * FROM snfetns");
    EXPECT_EQ(h["NR_CHAVE"], doc.chave);
    EXPECT_EQ(h["NR_NOTA"], nfe.nNF);
    EXPECT_EQ(h["DS_SERIE"], "1");
    // Only the emission day is kept; the time reads 00:00:00.
    EXPECT_EQ(h["DT_EMISSAO"], fmt::format("{:04}-{:02}-{:02} 00:00:00", nfe.emissao.ano,
                                           nfe.emissao.mes, nfe.emissao.dia));
    EXPECT_EQ(h["DT_PROC"], hojeTexto());
    // Money is compared through textoDe(Decimal), so the XML's text and the stored decimal agree
    // whatever their trailing zeros.
    EXPECT_EQ(h["VR_TOTAL"], teste::textoDe(Decimal{nfe.vNF}));
    EXPECT_EQ(h["NR_CNPJE"], kEmpresa);
    EXPECT_EQ(h["NR_CNPJD"], nfe.dest.documento());
    EXPECT_EQ(h["DS_VERSAO"], "4.00");
    EXPECT_EQ(h["FG_PROC"], "N");
    EXPECT_EQ(h["NR_PROTOCOLO"], doc.protocolo);
    EXPECT_EQ(h["ST_NFE"], "999");
    EXPECT_EQ(h["ST_MANIFESTO"], "0");
    EXPECT_NE(h["DS_PROTOCOLO"].find(doc.protocolo), std::string::npos);
    EXPECT_EQ(h["FG_EXP"], "<null>");

    // The file exactly as it was on disk.
    EXPECT_EQ(linha("SELECT df_xml FROM snfetnsf WHERE id_nota = :id",
                    {{"id", std::stoll(h["ID_NOTA"])}})["DF_XML"],
              doc.xml);

    const auto itens = linhas("SELECT * FROM snfetnsi ORDER BY nr_item");
    ASSERT_EQ(itens.size(), 3u);
    // Stored items, ordered by nr_item, are matched by position with the parsed items.
    for (std::size_t i = 0; i < itens.size(); ++i) {
        auto it = itens[i];
        const ItemNFe& x = nfe.itens[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(it["ID_NOTA"], h["ID_NOTA"]);
        EXPECT_EQ(it["NR_ITEM"], x.nItem);
        EXPECT_EQ(it["CD_PROD"], x.cProd);
        EXPECT_EQ(it["DS_PROD"], x.xProd);
        EXPECT_EQ(it["QT_PROD"], teste::textoDe(Decimal{x.qCom}));
        EXPECT_EQ(it["VR_UNIT"], teste::textoDe(Decimal{x.vUnCom}));
        EXPECT_EQ(it["VR_TOTAL"], teste::textoDe(Decimal{x.vProd}));
        // A missing vICMS or CST is stored as 0. The CST is stored as a number, so "00" reads "0"
        // and "060" reads "60".
        EXPECT_EQ(it["VR_ICMS"],
                  teste::textoDe(Decimal{x.icms.vICMS.empty() ? "0" : x.icms.vICMS}));
        EXPECT_EQ(it["VR_ICMS_CST"],
                  x.icms.CST.empty() ? "0" : std::to_string(std::stoi(x.icms.CST)));
        EXPECT_EQ(it["VR_ICMS_CSOSN"], x.icms.CSOSN);
        EXPECT_EQ(it["VR_PIS_VPIS"],
                  teste::textoDe(Decimal{x.pis.vPIS.empty() ? "0" : x.pis.vPIS}));
        EXPECT_EQ(it["VR_COFINS_CST"], std::to_string(std::stoi(x.cofins.CST)));
        // For these generated notes vr_cofins_vbcprod is 0 and both not-taxed CST columns are
        // NULL.
        EXPECT_EQ(it["VR_COFINS_VBCPROD"], "0");
        EXPECT_EQ(it["VR_PISNT_CST"], "<null>");
        EXPECT_EQ(it["VR_COFINSNT_CST"], "<null>");
    }

    auto emitente =
        linha("SELECT * FROM snfete WHERE nr_cnpj = :c", {{"c", std::string(kEmpresa)}});
    // Party names are uppercased with their accents kept. The issuer is typed EMI and the
    // recipient DES, each keyed by its document.
    EXPECT_EQ(emitente["NM_ENTIDADE"], maiusculasAcentuadas(nfe.emit.xNome));
    EXPECT_EQ(emitente["TP_ENTIDADE"], "EMI");
    EXPECT_EQ(emitente["NR_CEP"], nfe.emit.endereco.CEP);
    EXPECT_EQ(linha("SELECT tp_entidade FROM snfete WHERE nr_cnpj = :c",
                    {{"c", nfe.dest.documento()}})["TP_ENTIDADE"],
              "DES");
}

TEST_F(ImportaNFeTest, DirectionFollowsTheCompanyListAndClassiNfe) {
    struct Caso {
        const char* nome;
        std::int16_t classiNfe;
        bool propriaEmite, propriaRecebe;
        char tpNF;
        const char* direcao;
        std::int64_t entradas, saidas;
    };
    // Own company at both ends gives "ES" with one row on each side. As recipient only, it gives
    // "NE". As emitter with tpNF '0', the note goes to entry when ClassiNfe is 0 and to exit when
    // it is 1. With neither end own, the direction is "" and nothing is filed.
    const Caso casos[] = {
        {"emite e recebe: as duas pontas", 1, true, true, '1', "ES", 1, 1},
        {"recebida", 1, false, true, '1', "NE", 1, 0},
        {"tpNF 0 com ClassiNfe 0 e entrada", 0, true, false, '0', "NE", 1, 0},
        {"tpNF 0 com ClassiNfe 1 e saida", 1, true, false, '0', "NS", 0, 1},
        {"de terceiros: nada", 1, false, false, '1', "", 0, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // Items and files are cleared before their headers, so each case starts with all six
        // tables empty.
        conexao().executa("DELETE FROM snfetnei");
        conexao().executa("DELETE FROM snfetnsi");
        conexao().executa("DELETE FROM snfetnef");
        conexao().executa("DELETE FROM snfetnsf");
        conexao().executa("DELETE FROM snfetne");
        conexao().executa("DELETE FROM snfetns");
        config.Opcoes.ClassiNfe = c.classiNfe;
        const auto doc = gerador.geraNFe(
            opcoes(1, c.propriaEmite ? kEmpresa : "", c.propriaRecebe ? kEmpresa : "", c.tpNF));
        const auto r = importa(doc.xml);
        EXPECT_EQ(r.direcao, c.direcao);
        // importou must be true exactly when the case expects a row on some side.
        EXPECT_EQ(r.importou, c.entradas + c.saidas > 0);
        EXPECT_EQ(conta("snfetne"), c.entradas);
        EXPECT_EQ(conta("snfetns"), c.saidas);
        EXPECT_EQ(conta("snfetnei"), c.entradas);
        EXPECT_EQ(conta("snfetnsi"), c.saidas);
    }
}

TEST_F(ImportaNFeTest, ReimportSetsAlreadyExistsAndLogsOnlyInAutomaticModes) {
    const auto doc = notaDeSaida();
    ASSERT_TRUE(importa(doc.xml).importou);

    // With neither ProcAuto nor ProcManifesto set, a reimport returns jaExiste, keeps the
    // direction and logs nothing.
    const auto interativa = importa(doc.xml);
    EXPECT_FALSE(interativa.importou);
    EXPECT_TRUE(interativa.jaExiste);
    EXPECT_EQ(interativa.direcao, "NS");
    EXPECT_TRUE(mensagensLog().empty());

    modos.ProcAuto = true;
    EXPECT_TRUE(importa(doc.xml).jaExiste);
    // modos is reset so that only ProcManifesto is on for this import. The two automatic reimports
    // add one "NFe já existente." row each.
    modos = {};
    modos.ProcManifesto = true;
    EXPECT_TRUE(importa(doc.xml).jaExiste);

    EXPECT_EQ(mensagensLog(), (std::vector<std::string>{"NFe já existente.", "NFe já existente."}));
    EXPECT_EQ(conta("snfetns"), 1);
    EXPECT_EQ(conta("snfetnsi"), 3);
    // The log row is typed "A", the note "S" for an exit, and it carries the key.
    auto log = linhas("SELECT * FROM snfetl").front();
    EXPECT_EQ(log["TP_LOG"], "A");
    EXPECT_EQ(log["TP_NOTA"], "S");
    EXPECT_EQ(log["NR_CHAVE"], doc.chave);
}

// With df_xml emptied and the items deleted, the reimport keeps the same id_nota, restores the
// blob and both items, and reports both importou and jaExiste.
TEST_F(ImportaNFeTest, NoteOnFileWithoutItsFileGetsFileAndItems) {
    const auto doc = notaDeSaida(2);
    ASSERT_TRUE(importa(doc.xml).importou);
    const auto id = conexao().inteiro("SELECT id_nota FROM snfetns");
    conexao().executa("UPDATE snfetnsf SET df_xml = NULL");
    conexao().executa("DELETE FROM snfetnsi");

    const auto r = importa(doc.xml);
    EXPECT_TRUE(r.importou);
    EXPECT_TRUE(r.jaExiste);
    EXPECT_EQ(conexao().inteiro("SELECT id_nota FROM snfetns"), id);
    EXPECT_EQ(linha("SELECT df_xml FROM snfetnsf")["DF_XML"], doc.xml);
    EXPECT_EQ(conta("snfetnsi"), 2);

    // With its file row gone altogether the row is created again.
    conexao().executa("DELETE FROM snfetnsf");
    EXPECT_TRUE(importa(doc.xml).importou);
    EXPECT_EQ(linha("SELECT id_nota, df_xml FROM snfetnsf")["DF_XML"], doc.xml);
}

// A header with st_nfe 1 is replaced instead of completed. The new id differs, one header, one
// file and two items remain under it, the status returns to 999, and jaExiste is false.
TEST_F(ImportaNFeTest, NoteMarkedOneIsReplacedUnderANewIdentifier) {
    const auto doc = notaDeSaida(2);
    ASSERT_TRUE(importa(doc.xml).importou);
    const auto antigo = conexao().inteiro("SELECT id_nota FROM snfetns");
    conexao().executa("UPDATE snfetns SET st_nfe = 1");

    const auto r = importa(doc.xml);
    EXPECT_TRUE(r.importou);
    EXPECT_FALSE(r.jaExiste);
    const auto novo = conexao().inteiro("SELECT id_nota FROM snfetns");
    EXPECT_NE(novo, antigo);
    EXPECT_EQ(conta("snfetns"), 1);
    EXPECT_EQ(conta("snfetnsf"), 1);
    EXPECT_EQ(
        conexao().inteiro("SELECT COUNT(*) FROM snfetnsi WHERE id_nota = :id", {{"id", novo}}), 2);
    EXPECT_EQ(conta("snfetnsi"), 2);
    EXPECT_EQ(conexao().inteiro("SELECT st_nfe FROM snfetns"), 999);
}

TEST_F(ImportaNFeTest, DocumentWithoutProtocol) {
    const std::string bare = semProtocolo(notaDeSaida().xml);

    // With NProcXMLSP on, a document without protocol is refused before anything is written: no
    // log row, gerouLog stays false, and no header or party exists.
    config.Processamento.NProcXMLSP = true;
    const auto recusada = importa(bare);
    EXPECT_FALSE(recusada.importou);
    EXPECT_FALSE(gerouLog);
    EXPECT_EQ(conta("snfetl") + conta("snfetns") + conta("snfete"), 0);

    config.Processamento.NProcXMLSP = false;
    // With NProcXMLSP off, the same document files with NULL protocol number and text.
    EXPECT_TRUE(importa(bare).importou);
    auto h = linha("SELECT nr_protocolo, ds_protocolo, st_nfe FROM snfetns");
    EXPECT_EQ(h["NR_PROTOCOLO"], "<null>");
    EXPECT_EQ(h["DS_PROTOCOLO"], "<null>");
    EXPECT_EQ(h["ST_NFE"], "999");
}

// A recipient with idEstrangeiro instead of CNPJ is given the next number as its document: "1" for
// the first note and "2" for the second. The party row under "2" carries the uppercased name.
TEST_F(ImportaNFeTest, ForeignRecipientsWithoutCnpjAreNumbered) {
    for (const char* nome : {"Importadora Uno SA", "Buyer Two LLC"}) {
        auto xml = notaDeSaida(1).xml;
        // Inside dest only: CNPJ becomes idEstrangeiro, the name is replaced, and UF is set to
        // "EX".
        xml = editaGrupo(xml, "dest", [&](std::string g) {
            g = std::regex_replace(g, std::regex("<CNPJ>[^<]*</CNPJ>"),
                                   "<idEstrangeiro>X1</idEstrangeiro>");
            g = trocaTag(g, "xNome", nome);
            return trocaTag(g, "UF", "EX");
        });
        EXPECT_TRUE(importa(xml).importou) << nome;
    }
    const auto notas = linhas("SELECT nr_cnpjd FROM snfetns ORDER BY id_nota");
    ASSERT_EQ(notas.size(), 2u);
    EXPECT_EQ(notas[0].at("NR_CNPJD"), "1");
    EXPECT_EQ(notas[1].at("NR_CNPJD"), "2");
    EXPECT_EQ(linha("SELECT nm_entidade FROM snfete WHERE nr_cnpj = '2'")["NM_ENTIDADE"],
              "BUYER TWO LLC");
}

TEST_F(ImportaNFeTest, PartyProblemsFailTheDocumentWithALogRow) {
    struct Caso {
        const char* nome;
        const char* uf;
        bool semCnpj;
        const char* mensagem;
    };
    // A missing CNPJ logs the uppercased party name. UF "XYZ" is logged quoted, and a UF of one
    // space is logged as ''.
    const Caso casos[] = {
        {"Comprador Sem Documento", "SP", true,
         "CNPJ/CPF não informado. Emitente: 'COMPRADOR SEM DOCUMENTO'"},
        {"Comprador De Lugar Nenhum", "XYZ", false, "UF inválido : 'XYZ'"},
        {"Comprador Em Branco", " ", false, "UF inválido : ''"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        conexao().executa("DELETE FROM snfetl");
        auto doc = notaDeSaida(1);
        auto xml = editaGrupo(doc.xml, "dest", [&](std::string g) {
            if (c.semCnpj) g = std::regex_replace(g, std::regex("<CNPJ>[^<]*</CNPJ>"), "");
            g = trocaTag(g, "xNome", c.nome);
            return trocaTag(g, "UF", c.uf);
        });
        const auto r = importa(xml);
        EXPECT_FALSE(r.importou);
        // The direction is already set to "NS" when the party check fails. No header or file row
        // is written, and one log row of type "A" names the key and nota.xml.
        EXPECT_EQ(r.direcao, "NS");
        EXPECT_EQ(conta("snfetns"), 0);
        EXPECT_EQ(conta("snfetnsf"), 0);
        auto log = linha("SELECT * FROM snfetl");
        EXPECT_EQ(log["DS_LOG"], c.mensagem);
        EXPECT_EQ(log["TP_LOG"], "A");
        EXPECT_EQ(log["TP_NOTA"], "S");
        EXPECT_EQ(log["NR_CHAVE"], doc.chave);
        EXPECT_NE(log["DS_ARQUIVO"].find("nota.xml"), std::string::npos);
    }
    // Set by the failing imports, checked once after all the cases.
    EXPECT_TRUE(gerouLog);
}

TEST_F(ImportaNFeTest, HostileTextsEndUpAsText) {
    auto xml = notaDeSaida(1).xml;
    xml = editaGrupo(xml, "dest", [](std::string g) {
        g = trocaTag(g, "xNome", "D'Ávila O'Brien Comércio");
        return trocaTag(g, "xLgr", "Rua D'Ajuda");
    });
    // Only the first xProd is rewritten, i.e. the single item's description.
    xml = trocaTag(xml, "xProd", "'; DROP TABLE snfete; --");
    ASSERT_TRUE(importa(xml).importou);

    auto dest = linha("SELECT nm_entidade, ds_log FROM snfete WHERE tp_entidade = 'DES'");
    // Apostrophes are dropped from party name and street while accents stay. The item description
    // keeps its text exactly, and snfete still holds its two rows.
    EXPECT_EQ(dest["NM_ENTIDADE"], "DÁVILA OBRIEN COMÉRCIO");
    EXPECT_EQ(dest["DS_LOG"], "RUA DAJUDA");
    EXPECT_EQ(linha("SELECT ds_prod FROM snfetnsi")["DS_PROD"], "'; DROP TABLE snfete; --");
    EXPECT_EQ(conta("snfete"), 2);
}

// A name written by a windows-1252 system under an ISO-8859-1 declaration
// reaches the party row as the characters meant; the file is kept as it came.
TEST_F(ImportaNFeTest, MisdeclaredWindows1252TextIsFiledRightAndTheFileKeepsItsBytes) {
    const std::string utf8 = notaDeSaida(1).xml;
    const auto lida = leNFe(utf8);
    ASSERT_EQ(lida.size(), 1U);
    // The whole file in single bytes, as a windows-1252 system writes it.
    std::string xml;
    // Each two-byte UTF-8 sequence led by 0xC2 or 0xC3 collapses into one Latin-1 byte: C3 A9
    // gives ((0xC3 & 0x1F) << 6) | (0xA9 & 0x3F) = 0xE9. A lead byte of 0xC4 or more would stand
    // for a code point above 0xFF and stops the test.
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        ASSERT_LT(c, 0xC4U) << "letra fora do Latin-1";
        if (c >= 0xC2U) {
            xml += static_cast<char>(((c & 0x1FU) << 6) | (utf8[++i] & 0x3F));
        } else {
            xml += static_cast<char>(c);
        }
    }
    // The new name mixes bytes from the range where windows-1252 and ISO-8859-1 differ with plain
    // Latin-1 letters. The expected NM_ENTIDADE shows them read as windows-1252.
    xml = editaGrupo(xml, "dest", [](std::string g) {
        return trocaTag(g, "xNome",
                        "\x93"
                        "A\xC7O\x94 \x96 S\xC3O JO\xC3O");
    });
    // Everything up to "?>" is replaced, so the file now declares ISO-8859-1 over bytes that no
    // longer form UTF-8.
    xml.replace(0, xml.find("?>") + 2, R"(<?xml version="1.0" encoding="ISO-8859-1"?>)");
    ASSERT_TRUE(importa(xml).importou);

    auto dest = linha("SELECT nm_entidade, ds_cidade FROM snfete WHERE tp_entidade = 'DES'");
    EXPECT_EQ(dest["NM_ENTIDADE"], "“AÇO” – SÃO JOÃO");
    EXPECT_EQ(dest["DS_CIDADE"], maiusculasAcentuadas(lida[0].dest.endereco.xMun));
    // The blob equals the converted bytes, with no re-encoding.
    EXPECT_EQ(linha("SELECT df_xml FROM snfetnsf")["DF_XML"], xml);
}

// vUnCom carries up to 11 integer digits and 10 decimals; the column keeps
// all the integer digits and 7 decimals, rounded half away from zero.
TEST_F(ImportaNFeTest, UnitPriceKeepsSevenDecimalsAndElevenIntegerDigits) {
    // "99999999999.1234567890" is rounded at the seventh decimal: 1234567 followed by 890 rounds
    // up to 1234568, and all 11 integer digits stay.
    auto xml = trocaTag(notaDeSaida(1).xml, "vUnCom", "99999999999.1234567890");
    ASSERT_TRUE(importa(xml).importou);
    EXPECT_EQ(linha("SELECT vr_unit FROM snfetnsi")["VR_UNIT"], "99999999999.1234568");

    // "0.0000000500" is exactly half a unit of the seventh decimal, so it rounds away from zero to
    // 0.0000001. The second note's item is row [1] by id_nota.
    xml = trocaTag(gerador.geraNFe(opcoes(1, kEmpresa)).xml, "vUnCom", "0.0000000500");
    ASSERT_TRUE(importa(xml).importou);
    EXPECT_EQ(linhas("SELECT vr_unit FROM snfetnsi ORDER BY id_nota")[1]["VR_UNIT"], "0.0000001");
}

TEST_F(ImportaNFeTest, DatabaseRefusalRollsTheWholeNoteBack) {
    // A description longer than its column fails the item insert after the
    // header and the file were written.
    auto xml = trocaTag(notaDeSaida(2).xml, "xProd", std::string(130, 'x'));
    const auto r = importa(xml);
    EXPECT_FALSE(r.importou);
    EXPECT_EQ(conta("snfetns") + conta("snfetnsf") + conta("snfetnsi"), 0);
    ASSERT_EQ(mensagensLog().size(), 1u);
    // The single log message must not span lines.
    EXPECT_EQ(mensagensLog().front().find('\n'), std::string::npos);

    // An issuer name too long for its column leaves no party, and the note
    // cannot name it.
    auto longo = editaGrupo(gerador.geraNFe(opcoes(1)).xml, "emit", [](std::string g) {
        return trocaTag(g, "xNome", std::string(120, 'N'));
    });
    // Imported as "E": no snfetne header appears, and the failure adds one log row.
    EXPECT_FALSE(importa(longo, "E").importou);
    EXPECT_EQ(conta("snfetne"), 0);
    EXPECT_EQ(mensagensLog().size(), 2u);
}

TEST_F(ImportaNFeTest, UnreadableFilesAreNotLoadedAndLeaveNothing) {
    // Covers a DTD declaring an entity, truncated XML, non-XML text and a CTe root.
    const char* const arquivos[] = {
        R"(<?xml version="1.0"?><!DOCTYPE nfeProc [<!ENTITY x "boom">]><nfeProc>&x;</nfeProc>)",
        "<nfeProc><NFe>",
        "not xml at all",
        R"(<?xml version="1.0"?><CTe/>)",
    };
    for (const char* xml : arquivos) {
        SCOPED_TRACE(xml);
        const auto r = importa(xml, "E");
        EXPECT_FALSE(r.importou);
        // Even refused, each import reports "E" turned into "NE".
        EXPECT_EQ(r.direcao, "NE");
    }
    EXPECT_FALSE(importaArquivo(pasta / "nao-existe.xml").importou);
    // Neither unreadable content nor a missing file leaves a log, header or party row.
    EXPECT_EQ(conta("snfetl") + conta("snfetne") + conta("snfete"), 0);
}

TEST_F(ImportaNFeTest, AlphanumericCnpjKeepsItsLetters) {
    auto alfanumerica = opcoes(1);
    alfanumerica.alfanumerico = true;
    const auto doc = gerador.geraNFe(alfanumerica);
    const NFe nfe = leNFe(doc.xml).front();
    // The generated issuer CNPJ must contain a non-digit; it is then stored unchanged, and the key
    // keeps 44 characters.
    ASSERT_NE(nfe.emit.CNPJ.find_first_not_of("0123456789"), std::string::npos);
    ASSERT_TRUE(importa(doc.xml, "E").importou);
    auto h = linha("SELECT nr_chave, nr_cnpje FROM snfetne");
    EXPECT_EQ(h["NR_CHAVE"], doc.chave);
    EXPECT_EQ(h["NR_CHAVE"].size(), 44u);
    EXPECT_EQ(h["NR_CNPJE"], nfe.emit.CNPJ);
}

TEST_F(ImportaNFeTest, ManifestCandidateIsLinkedByKey) {
    const auto doc = gerador.geraNFe(opcoes(1, "", kEmpresa));
    conexao().executa(
        "INSERT INTO snfetnm (id_nota, nr_cnpjd, nr_chave, st_manifesto, fg_proc, fg_download) "
        "VALUES (1, :cnpj, :chave, 4, 'N', 'N')",
        {{"cnpj", std::string(kEmpresa)}, {"chave", doc.chave}});
    // With ManifestoDownloadP on, importing the candidate's key copies its st_manifesto 4 onto the
    // header and sets its fg_proc and fg_download to 'S'.
    config.Processamento.ManifestoDownloadP = true;

    ASSERT_TRUE(importa(doc.xml).importou);
    EXPECT_EQ(linha("SELECT st_manifesto FROM snfetne")["ST_MANIFESTO"], "4");
    auto m = linha("SELECT fg_proc, fg_download FROM snfetnm");
    EXPECT_EQ(m["FG_PROC"], "S");
    EXPECT_EQ(m["FG_DOWNLOAD"], "S");
}

TEST_F(ImportaNFeTest, MailImportNamesItsMessage) {
    conexao().executa(
        "INSERT INTO snfetm (dt_msg, hr_msg, sq_msg, ds_from, tp_status) "
        "VALUES (:d, :h, 3, 'x@y', 'N')",
        {{"d", DataHora{2024, 5, 6, 0, 0, 0}}, {"h", DataHora{1899, 12, 30, 10, 11, 12}}});
    // Same date, time and sequence as the snfetm row. The time is carried on a 1899-12-30 date, so
    // only its part after the date is compared.
    const MensagemOrigem origem{DataHora{2024, 5, 6, 0, 0, 0}, DataHora{1899, 12, 30, 10, 11, 12},
                                3, "fornecedor@exemplo.com", "NF-e 123"};
    mensagem = &origem;

    const auto doc = gerador.geraNFe(opcoes(1, "", kEmpresa));
    pasta.escreve("anexo.xml", doc.xml);
    auto r = importaArquivo("anexo.xml", "M", nullptr, true);
    EXPECT_TRUE(r.importou);
    auto h = linha("SELECT dt_msg, hr_msg, sq_msg, fg_ent FROM snfetne");
    EXPECT_EQ(h["DT_MSG"], "2024-05-06 00:00:00");
    EXPECT_EQ(h["HR_MSG"].substr(11), "10:11:12");
    EXPECT_EQ(h["SQ_MSG"], "3");
    // A note read from mail is marked 'P' in FG_ENT.
    EXPECT_EQ(h["FG_ENT"], "P");

    modos.ProcAuto = true;
    r = importaArquivo("anexo.xml", "M", nullptr, true);
    EXPECT_TRUE(r.jaExiste);
    auto log = linha("SELECT tp_log, ds_log FROM snfetl");
    EXPECT_EQ(log["TP_LOG"], "M");
    // The reimport logs with type "M" and appends sender and subject after one " | ".
    EXPECT_EQ(log["DS_LOG"], "NFe já existente. | De: fornecedor@exemplo.com Assunto: NF-e 123");

    // A failure names the message with the bar on both sides.
    conexao().executa("DELETE FROM snfetl");
    // Only the issuer's UF is made invalid. The failure message puts a bar before both sender and
    // subject.
    auto ruim = editaGrupo(gerador.geraNFe(opcoes(1, "", kEmpresa)).xml, "emit",
                           [](std::string g) { return trocaTag(g, "UF", "ZZ"); });
    pasta.escreve("ruim.xml", ruim);
    EXPECT_FALSE(importaArquivo("ruim.xml", "M", nullptr, true).importou);
    EXPECT_EQ(linha("SELECT ds_log FROM snfetl")["DS_LOG"],
              "UF inválido : 'ZZ' | De: fornecedor@exemplo.com | Assunto: NF-e 123");
}

}  // namespace
}  // namespace fiscora
