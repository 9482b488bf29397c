/*
 * Exercises importaCTe end to end: each test builds a CT-e with the document generator or reads a
 * shared sample, writes it into the fixture's temporary folder and imports it through a fake
 * SEFAZ. It then reads back the header (snfetct), stored file (snfetctf), carried-note (snfetctn),
 * entity (snfete) and log (snfetl) tables through the fixture's connection. The importa helper
 * resets the direction and the already-exists flag before every call, so each flag reflects one
 * call alone. Settings in config and modos are switched mid-test to steer the importer's branches,
 * and later calls in the same test see the rows left by earlier ones.
 */
#include "intake/importa_cte.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "core/configuracao.h"
#include "core/datas.h"
#include "core/modos_execucao.h"
#include "db/identificador.h"
#include "fiscal/cte.h"
#include "fiscal/xml_seguro.h"
#include "gerador_documentos.h"
#include "support/banco_teste.h"
#include "support/intake_teste.h"
#include "support/pasta_temporaria.h"
#include "support/prompt_gravado.h"

namespace fiscora {
namespace {

using Linha = std::map<std::string, Valor>;

// Wrap plain values as Valor so expectations compare directly against database cells.
Valor texto(const std::string& s) {
    return s;
}
Valor inteiro(std::int64_t n) {
    return n;
}

// Answers every CT-e consultation with `resposta` and counts the calls.
class SefazFalso final : public ConsultaSefaz {
public:
    std::string resposta;
    int consultas = 0;

    // Any NF-e query throws, so a CT-e import that asked for one would surface instead of
    // receiving an answer.
    std::string consultaNFe(std::string_view, std::string_view, std::string_view) override {
        throw std::runtime_error("consulta de NF-e inesperada");
    }
    std::string consultaCTe(std::string_view, std::string_view, std::string_view) override {
        // The counter lets tests tell a consulted import from one filed without asking;
        // ConsultaAoSefaz checks it after each step.
        ++consultas;
        return resposta;
    }
};

class ImportaCTeTest : public teste::IntakeTeste {
protected:
    // importaCTe writes direcao and jaExiste through references, so both are reset first; the file
    // is written under `nome` and passed by full path with the fifth argument false, unlike the
    // bare-name call in the e-mail test.
    bool importa(const std::string& xml, const std::string& nome = "cte.xml") {
        direcao = "M";
        jaExiste = false;
        return importaCTe(ambiente, &sefaz, pasta.escreve(nome, xml), direcao, false, jaExiste);
    }

    // One map per row keyed by column name as the driver reports it: the SQL is lower case but the
    // tests read keys in upper case, e.g. ds_log comes back as DS_LOG.
    std::vector<Linha> linhas(const std::string& sql, const Parametros& parametros = {}) {
        const Resultado r = conexao().consulta(sql, parametros);
        std::vector<Linha> todas;
        for (const auto& valores : r.linhas) {
            Linha linha;
            for (std::size_t i = 0; i < valores.size(); ++i) linha[r.colunas[i]] = valores[i];
            todas.push_back(std::move(linha));
        }
        return todas;
    }

    std::int64_t conta(const std::string& tabela) {
        return conexao().inteiro("SELECT COUNT(*) FROM " + tabela);
    }

    // Log text may arrive as Binario or std::string, so both alternatives are collected in id
    // order; a cell of any other kind is skipped.
    std::vector<std::string> logs() {
        std::vector<std::string> mensagens;
        for (const auto& l : linhas("SELECT ds_log FROM snfetl ORDER BY id_log")) {
            const Valor& v = l.at("DS_LOG");
            if (const auto* b = std::get_if<Binario>(&v)) mensagens.push_back(b->bytes);
            if (const auto* s = std::get_if<std::string>(&v)) mensagens.push_back(*s);
        }
        return mensagens;
    }

    // Files a note with only id and key, taking the id from the named generator; the id is
    // returned so tests can compare it with ID_NOTA of the carried-note rows.
    std::int64_t insereNota(const std::string& tabela, const std::string& geradorId,
                            const std::string& chave) {
        const std::int64_t id = *proximoId(conexao(), geradorId);
        conexao().executa("INSERT INTO " + tabela + " (id_nota, nr_chave) VALUES (:id, :chave)",
                          {{"id", id}, {"chave", chave}});
        return id;
    }

    // `tomador` picks the payer form (0 to 3 in the toma3 test, 4 for toma4) and `chaves` become
    // the carried NF-e keys.
    static gerador::OpcoesCTe opcoes(int tomador, std::vector<std::string> chaves = {}) {
        gerador::OpcoesCTe o;
        o.tomador = tomador;
        o.chavesNFe = std::move(chaves);
        return o;
    }

    gerador::GeradorDocumentos gerador{57};
    SefazFalso sefaz;
    std::string direcao;
    bool jaExiste = false;
};

TEST_F(ImportaCTeTest, Toma4ArquivaCabecalhoArquivoPartesENotasTransportadas) {
    // Three NF-e keys: one filed nowhere, one only in the exit table snfetns, one in both snfetns
    // and the entry table snfetne.
    const std::string semNota = gerador.geraNFe().chave;
    const std::string saida = gerador.geraNFe().chave;
    const std::string dosDoisLados = gerador.geraNFe().chave;
    const std::int64_t idSaida = insereNota("snfetns", "gn_snfetns_id_nota", saida);
    insereNota("snfetns", "gn_snfetns_id_nota", dosDoisLados);
    const std::int64_t idEntrada = insereNota("snfetne", "gn_snfetne_id_nota", dosDoisLados);

    const auto gerado = gerador.geraCTe(opcoes(4, {semNota, saida, dosDoisLados}));
    // Parsed back so expectations use what the generator actually wrote rather than fixed values.
    const CTe cte = leCTe(gerado.xml).at(0);
    ASSERT_TRUE(importa(gerado.xml));
    EXPECT_FALSE(jaExiste);

    const auto cabecalhos = linhas("SELECT * FROM snfetct");
    ASSERT_EQ(cabecalhos.size(), 1U);
    const Linha& c = cabecalhos[0];
    EXPECT_EQ(c.at("NR_CHAVE"), texto(gerado.chave));
    EXPECT_EQ(c.at("NR_CT"), inteiro(std::stoll(cte.nCT)));
    EXPECT_EQ(c.at("DS_SERIE"), texto("1"));
    // Emission is stored as a date at midnight: the expected DataHora keeps the emission day with
    // hour, minute and second zero.
    EXPECT_EQ(c.at("DT_EMISSAO"),
              Valor(DataHora{cte.emissao.ano, cte.emissao.mes, cte.emissao.dia, 0, 0, 0}));
    // DT_PROC is the import day at midnight, compared with hoje() at test time.
    EXPECT_EQ(c.at("DT_PROC"), Valor(dataHoraDoDia(hoje())));
    // Only a prefix check: the stored decimal's text must start with vRec, so e.g. a stored
    // 150.0000 passes for a vRec of 150.00.
    EXPECT_EQ(std::get<Decimal>(c.at("VR_TOTAL")).texto.rfind(cte.vRec, 0), 0U);
    EXPECT_EQ(c.at("NR_CNPJE"), texto(cte.emit.CNPJ));
    EXPECT_EQ(c.at("NR_CNPJD"), texto(cte.dest.CNPJ));
    EXPECT_EQ(c.at("NR_CNPJR"), texto(cte.rem.CNPJ));
    EXPECT_EQ(c.at("NR_CNPJEX"), texto(cte.exped.CNPJ));
    EXPECT_EQ(c.at("NR_CNPJRC"), texto(cte.receb.CNPJ));
    EXPECT_EQ(c.at("NR_CNPJT"), texto(cte.toma4.CNPJ));
    EXPECT_EQ(c.at("DS_VERSAO"), texto("4"));
    EXPECT_EQ(c.at("NR_PROTOCOLO"), texto(gerado.protocolo));
    // With no consultation made the status is 999, and the fake's counter stays at zero.
    EXPECT_EQ(c.at("ST_CTE"), inteiro(999));
    EXPECT_EQ(c.at("TP_FORPAG"), Valor(Nulo{}));  // 4.00 has no forPag
    EXPECT_EQ(c.at("SQ_MSG"), Valor(Nulo{}));
    EXPECT_EQ(sefaz.consultas, 0);

    // The header id links the file row and every carried-note row back to this CT-e.
    const Valor idCT = c.at("ID_CT");
    const auto arquivos = linhas("SELECT id_ct, df_xml FROM snfetctf");
    ASSERT_EQ(arquivos.size(), 1U);
    EXPECT_EQ(arquivos[0].at("ID_CT"), idCT);
    EXPECT_EQ(arquivos[0].at("DF_XML"), Valor(Binario{gerado.xml}));

    // Carried notes are numbered from 1 in the order the keys were given; a key found in neither
    // note table gets null TP_NOTA and ID_NOTA.
    const auto notas = linhas("SELECT * FROM snfetctn ORDER BY sq_nota");
    ASSERT_EQ(notas.size(), 3U);
    const std::vector<std::tuple<std::string, Valor, Valor>> esperadas{
        {semNota, Nulo{}, Nulo{}},
        {saida, texto("S"), inteiro(idSaida)},
        // The entry note wins when the key is on file on both sides.
        {dosDoisLados, texto("E"), inteiro(idEntrada)}};
    for (std::size_t i = 0; i < notas.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(notas[i].at("ID_CT"), idCT);
        EXPECT_EQ(notas[i].at("SQ_NOTA"), inteiro(static_cast<std::int64_t>(i) + 1));
        EXPECT_EQ(notas[i].at("NR_CHAVE"), texto(std::get<0>(esperadas[i])));
        EXPECT_EQ(notas[i].at("TP_NOTA"), std::get<1>(esperadas[i]));
        EXPECT_EQ(notas[i].at("ID_NOTA"), std::get<2>(esperadas[i]));
    }

    // Each party is filed once as an entity with its role code; only toma4's own CNPJ is tagged
    // TOM.
    std::map<std::string, std::string> papeis;
    for (const auto& e : linhas("SELECT nr_cnpj, tp_entidade FROM snfete")) {
        papeis[std::get<std::string>(e.at("NR_CNPJ"))] = std::get<std::string>(e.at("TP_ENTIDADE"));
    }
    EXPECT_EQ(papeis, (std::map<std::string, std::string>{{cte.toma4.CNPJ, "TOM"},
                                                          {cte.emit.CNPJ, "EMI"},
                                                          {cte.dest.CNPJ, "DES"},
                                                          {cte.rem.CNPJ, "REM"},
                                                          {cte.exped.CNPJ, "EXP"},
                                                          {cte.receb.CNPJ, "REC"}}));
    // A clean import writes no log row and leaves no transaction open.
    EXPECT_TRUE(logs().empty());
    EXPECT_FALSE(conexao().emTransacao());
}

// toma3 names one of the other parties: it is the payer, with no entity row
// of its own as payer.
TEST_F(ImportaCTeTest, Toma3DaOCnpjDaParteNomeada) {
    // All four payer codes run in one test, so headers accumulate; the count is filtered by key to
    // look only at this iteration's CT-e.
    for (int toma = 0; toma <= 3; ++toma) {
        SCOPED_TRACE(toma);
        const auto gerado = gerador.geraCTe(opcoes(toma));
        const CTe cte = leCTe(gerado.xml).at(0);
        // Indexed by toma: 0 gives rem, 1 exped, 2 receb and 3 dest, as nr_cnpjt is checked
        // against it.
        const std::string esperado[] = {cte.rem.CNPJ, cte.exped.CNPJ, cte.receb.CNPJ,
                                        cte.dest.CNPJ};
        ASSERT_TRUE(importa(gerado.xml));
        EXPECT_EQ(conexao().inteiro("SELECT COUNT(*) FROM snfetct WHERE nr_chave = :c "
                                    "AND nr_cnpjt = :t",
                                    {{"c", gerado.chave}, {"t", esperado[toma]}}),
                  1);
        // No keys are passed to opcoes, so no carried-note row appears in any iteration.
        EXPECT_EQ(conexao().inteiro("SELECT COUNT(*) FROM snfetctn"), 0);
    }
    // Across all four runs no entity row gets the TOM role.
    EXPECT_EQ(conexao().inteiro("SELECT COUNT(*) FROM snfete WHERE tp_entidade = 'TOM'"), 0);
}

TEST_F(ImportaCTeTest, ReimportacaoJaExisteERegistraSoEmModoAutomatico) {
    const auto gerado = gerador.geraCTe(opcoes(0));
    ASSERT_TRUE(importa(gerado.xml));

    // A second import of the same file is refused with jaExiste set, and outside automatic mode
    // nothing is logged.
    EXPECT_FALSE(importa(gerado.xml));
    EXPECT_TRUE(jaExiste);
    EXPECT_TRUE(logs().empty());

    // In automatic mode the duplicate is logged; the different file name shows detection does not
    // depend on the name.
    modos.ProcAuto = true;
    EXPECT_FALSE(importa(gerado.xml, "outro-nome.xml"));
    EXPECT_TRUE(jaExiste);
    EXPECT_EQ(logs(), std::vector<std::string>{"CTe já existente."});
    // Neither the header nor the stored file is duplicated by the two refused imports.
    EXPECT_EQ(conta("snfetct"), 1);
    EXPECT_EQ(conta("snfetctf"), 1);
}

// Outro programa (outra estação no mesmo banco) arquivou a mesma chave
// depois da consulta por emitente, número e série: a chave única da tabela
// recusa a segunda cópia, e nada dela fica.
TEST_F(ImportaCTeTest, ChaveJaArquivadaSobOutroNumeroNaoEArquivadaDeNovo) {
    const auto gerado = gerador.geraCTe(opcoes(0));
    conexao().executa("INSERT INTO snfetct (id_ct, nr_ct, nr_chave) VALUES (77, 999999, :c)",
                      {{"c", gerado.chave}});
    modos.ProcAuto = true;

    // The refusal still reports jaExiste and, in automatic mode, logs the same message as an
    // ordinary duplicate.
    EXPECT_FALSE(importa(gerado.xml));
    EXPECT_TRUE(jaExiste);
    EXPECT_EQ(conta("snfetct"), 1);
    // Neither a file row nor carried-note rows of the refused copy remain.
    EXPECT_EQ(conta("snfetctf") + conta("snfetctn"), 0);
    EXPECT_EQ(logs(), std::vector<std::string>{"CTe já existente."});
}

TEST_F(ImportaCTeTest, ConsultaAoSefaz) {
    // Turns on the SEFAZ check so importaCTe queries the fake for recent documents.
    config.SEFAZ.Verificar = true;
    // Reply template whose three %s slots are cStat, xMotivo and an optional protocol element;
    // each replace below takes the first remaining %s, so they must run in that order.
    const std::string retorno =
        "<retConsSitCTe xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"4.00\">"
        "<cStat>%s</cStat><xMotivo>%s</xMotivo>%s</retConsSitCTe>";
    auto resposta = [&](const std::string& cStat, const std::string& motivo,
                        const std::string& prot) {
        std::string r = retorno;
        r.replace(r.find("%s"), 2, cStat);
        r.replace(r.find("%s"), 2, motivo);
        r.replace(r.find("%s"), 2, prot);
        return r;
    };

    // Authorised: SEFAZ's status and answer are kept.
    sefaz.resposta = resposta("100", "Autorizado o uso do CT-e",
                              "<protCTe versao=\"4.00\"><infProt><nProt>999888777666555"
                              "</nProt><cStat>100</cStat></infProt></protCTe>");
    gerador::OpcoesCTe recente = opcoes(0);
    // Emission today keeps the document young enough for SEFAZ to be consulted.
    recente.emissao = hoje();
    const auto autorizado = gerador.geraCTe(recente);
    ASSERT_TRUE(importa(autorizado.xml));
    EXPECT_EQ(sefaz.consultas, 1);
    const auto c = linhas("SELECT st_cte, ds_protocolo FROM snfetct");
    ASSERT_EQ(c.size(), 1U);
    EXPECT_EQ(c[0].at("ST_CTE"), inteiro(100));
    // The whole SEFAZ reply is stored as bytes, not only its nProt.
    EXPECT_EQ(c[0].at("DS_PROTOCOLO"), Valor(Binario{sefaz.resposta}));

    // Refused: nothing filed, SEFAZ's reason logged.
    sefaz.resposta = resposta("656", "Rejeição: Consumo Indevido", "");
    // A second recent CT-e, so SEFAZ is asked again and now answers 656.
    const auto recusado = gerador.geraCTe(recente);
    EXPECT_FALSE(importa(recusado.xml));
    // The refused CT-e adds no header; the count stays at the one authorised above.
    EXPECT_EQ(conta("snfetct"), 1);
    EXPECT_EQ(logs(), std::vector<std::string>{"Rejeição: Consumo Indevido"});

    // Older than 180 days: filed as 731 without asking.
    gerador::OpcoesCTe antigo = opcoes(0);
    // 200 days before today is past the 180-day limit: the counter stays at 2, proving no query,
    // and the status is 731.
    antigo.emissao =
        std::chrono::year_month_day{std::chrono::sys_days{hoje()} - std::chrono::days{200}};
    const auto velho = gerador.geraCTe(antigo);
    ASSERT_TRUE(importa(velho.xml));
    EXPECT_EQ(sefaz.consultas, 2);
    EXPECT_EQ(
        conexao().inteiro("SELECT st_cte FROM snfetct WHERE nr_chave = :c", {{"c", velho.chave}}),
        731);
}

TEST_F(ImportaCTeTest, SemProtocoloComNProcXMLSPNaoEArquivadoNemRegistrado) {
    const std::string xml = gerador.geraCTe(opcoes(0)).xml;
    // Cuts out the bare CTe element, dropping the wrapper and its protocol; 6 is the length of
    // "</CTe>".
    const auto inicio = xml.find("<CTe");
    const auto fim = xml.find("</CTe>") + 6;
    const std::string semProtocolo = xml.substr(inicio, fim - inicio);

    // With NProcXMLSP on, a CT-e without protocol is skipped silently: no header and no log row.
    config.Processamento.NProcXMLSP = true;
    EXPECT_FALSE(importa(semProtocolo));
    EXPECT_EQ(conta("snfetct"), 0);
    EXPECT_FALSE(gerouLog);

    // With it off the same file is imported and filed with an empty protocol number.
    config.Processamento.NProcXMLSP = false;
    EXPECT_TRUE(importa(semProtocolo));
    EXPECT_EQ(conexao().inteiro("SELECT COUNT(*) FROM snfetct WHERE nr_protocolo = ''"), 1);
}

TEST_F(ImportaCTeTest, FalhaDeUmDocumentoDesfazERegistra) {
    const auto gerado = gerador.geraCTe(opcoes(0));
    const CTe cte = leCTe(gerado.xml).at(0);
    // Replaces "<nCT>" plus the number's digits (5 + size characters) with "<nCT>0", e.g.
    // "<nCT>123" becomes "<nCT>0" and the closing tag stays.
    const std::string numeroZero =
        std::string(gerado.xml).replace(gerado.xml.find("<nCT>"), 5 + cte.nCT.size(), "<nCT>0");
    EXPECT_FALSE(importa(numeroZero));
    EXPECT_EQ(logs(), std::vector<std::string>{"Número do CT-e inválido: '0'"});

    // A party the entity rules refuse stops the document before any row of it.
    const std::string ufDestinatario = "<UF>" + cte.dest.endereco.UF + "</UF>";
    // The search for the UF element starts at <dest>, so only the recipient's UF becomes XX and
    // the other parties keep theirs.
    const std::string ufRuim =
        std::string(gerado.xml)
            .replace(gerado.xml.find(ufDestinatario, gerado.xml.find("<dest>")),
                     ufDestinatario.size(), "<UF>XX</UF>");
    EXPECT_FALSE(importa(ufRuim));
    const auto mensagens = logs();
    // The first log row is the number error above; the second is the UF refusal.
    ASSERT_EQ(mensagens.size(), 2U);
    EXPECT_EQ(mensagens[1], "UF inválido : 'XX'");
    // Neither failure leaves a header, file or carried-note row, and no transaction stays open.
    EXPECT_EQ(conta("snfetct") + conta("snfetctf") + conta("snfetctn"), 0);
    EXPECT_FALSE(conexao().emTransacao());
}

TEST_F(ImportaCTeTest, ArquivoQueNaoECTe) {
    // An NF-e is not a CT-e: it is turned down without a log row.
    EXPECT_FALSE(importa(gerador.geraNFe().xml));
    EXPECT_FALSE(gerouLog);

    // Truncated XML fails to parse, and that failure is logged with the "Exception >> " prefix.
    EXPECT_FALSE(importa("<cteProc><CTe>", "quebrado.xml"));
    const auto mensagens = logs();
    ASSERT_EQ(mensagens.size(), 1U);
    EXPECT_EQ(mensagens[0].rfind("Exception >> ", 0), 0U);
}

TEST_F(ImportaCTeTest, DeEmailGravaAMensagemEORemetenteNoRegistro) {
    // Date and time are separate DataHora values, the time one carrying date 1900-01-01 with
    // 10:20:30; 7 is the sequence expected in SQ_MSG.
    MensagemOrigem mensagem{DataHora{2025, 3, 4}, DataHora{1900, 1, 1, 10, 20, 30}, 7,
                            "fornecedor@exemplo.com.br", "CT-e 123"};
    ambiente.mensagem = &mensagem;
    modos.ProcAuto = true;
    const auto gerado = gerador.geraCTe(opcoes(0));
    // Written only under tmp/ and then imported by bare name with the fifth argument true, so the
    // importer must find it in that subfolder.
    pasta.escreve("tmp/CTE.XML", gerado.xml);

    std::string dir = "M";
    ASSERT_TRUE(importaCTe(ambiente, &sefaz, "CTE.XML", dir, true, jaExiste));
    const auto c = linhas("SELECT dt_msg, hr_msg, sq_msg FROM snfetct");
    ASSERT_EQ(c.size(), 1U);
    EXPECT_EQ(c[0].at("DT_MSG"), Valor(mensagem.data));
    EXPECT_EQ(c[0].at("HR_MSG"), Valor(mensagem.hora));
    EXPECT_EQ(c[0].at("SQ_MSG"), inteiro(7));

    // Importing the same file again is a duplicate; with a source message set, the log text gets
    // the sender and subject appended after " | ".
    EXPECT_FALSE(importaCTe(ambiente, &sefaz, "CTE.XML", dir, true, jaExiste));
    const auto l = linhas("SELECT ds_log, tp_log, tp_nota, nr_chave FROM snfetl");
    ASSERT_EQ(l.size(), 1U);
    EXPECT_EQ(
        l[0].at("DS_LOG"),
        Valor(Binario{"CTe já existente. | De: fornecedor@exemplo.com.br Assunto: CT-e 123"}));
    EXPECT_EQ(l[0].at("TP_LOG"), texto("M"));
    EXPECT_EQ(l[0].at("TP_NOTA"), texto("M"));
    EXPECT_EQ(l[0].at("NR_CHAVE"), texto(gerado.chave));
}

// Real CT-e of several layouts: each is filed with its key as written
// (letters kept) and one linked-note row per carried NF-e key.
TEST_F(ImportaCTeTest, AmostrasReais) {
    const std::filesystem::path pastaCTe =
        std::filesystem::path(FISCORA_SHARED_DATA) / "samples" / "cte";
    // A missing sample folder skips the test instead of failing it.
    if (!std::filesystem::is_directory(pastaCTe)) GTEST_SKIP() << "amostras ausentes: " << pastaCTe;
    for (const char* nome : {"bfr-dacte_cnpj_alfanumerico.xml", "bfr-dacte_test_overload.xml",
                             "nfephp-35121268252816000146570010000016161002008470-procCte.xml",
                             "spedcte-43160981450900000132570010000000111000000100-cte.xml",
                             "spedda-cteos-cte_hom_com_prot.xml"}) {
        SCOPED_TRACE(nome);
        // Parsed here only for the key and the carried NF-e keys; the import reads the file by its
        // path.
        const std::string bytes = leBytesXml(pastaCTe / nome);
        const CTe cte = leCTe(bytes).at(0);
        jaExiste = false;
        std::string dir = "M";
        // On failure the log rows are printed to show why the sample was refused.
        ASSERT_TRUE(importaCTe(ambiente, &sefaz, pastaCTe / nome, dir, false, jaExiste))
            << ::testing::PrintToString(logs());
        const auto c =
            linhas("SELECT id_ct, ds_versao FROM snfetct WHERE nr_chave = :c", {{"c", cte.chave}});
        ASSERT_EQ(c.size(), 1U);
        // One carried-note row per NF-e key in the sample, and exactly one stored file per header.
        EXPECT_EQ(conexao().inteiro("SELECT COUNT(*) FROM snfetctn WHERE id_ct = :id",
                                    {{"id", c[0].at("ID_CT")}}),
                  static_cast<std::int64_t>(cte.chavesNFe.size()));
        EXPECT_EQ(conexao().inteiro("SELECT COUNT(*) FROM snfetctf WHERE id_ct = :id",
                                    {{"id", c[0].at("ID_CT")}}),
                  1);
    }
}

}  // namespace
}  // namespace fiscora
