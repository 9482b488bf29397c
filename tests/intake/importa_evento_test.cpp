/*
 * Checks the four NF-e event importers (exit and entry cancellation, exit and entry CC-e) and
 * registraEventoNaoRegistrado against a fixture database. Each test files a minimal note in the
 * exit (snfetns) or entry (snfetne) table, sometimes a stored-file row and a candidate row in
 * snfetnm, writes an event XML into the temporary folder and calls an importer. It then reads the
 * note's status, its stored XML columns, the candidate status and the log. The parameterised
 * suites offer each file to all four importers in kImportadores order to see which take it, and
 * pass refused files to registraEventoNaoRegistrado, the one step expected to write a log row.
 */
#include "intake/importa_evento.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/configuracao.h"
#include "core/modos_execucao.h"
#include "db/identificador.h"
#include "fiscal/evento.h"
#include "fiscal/xml_seguro.h"
#include "gerador_documentos.h"
#include "support/banco_teste.h"
#include "support/intake_teste.h"
#include "support/pasta_temporaria.h"
#include "support/prompt_gravado.h"

namespace fiscora {
namespace {

using Importador = bool (*)(AmbienteIntake&, const std::filesystem::path&, std::string&, bool);

// In the order the offer tries them.
const std::vector<Importador> kImportadores{importaCancelamentoSaida, importaCancelamentoEntrada,
                                            importaCCeSaida, importaCCeEntrada};

class ImportaEventoTest : public teste::IntakeTeste {
protected:
    // A minimal filed note; "S" the exit table, "E" the entry table.
    std::int64_t insereNota(const std::string& lado, const std::string& chave,
                            std::int64_t status = 100) {
        // "S" selects the exit table and generator; any other side the entry ones.
        const std::string tabela = lado == "S" ? "snfetns" : "snfetne";
        const std::int64_t id =
            *proximoId(conexao(), lado == "S" ? "gn_snfetns_id_nota" : "gn_snfetne_id_nota");
        // Only id, number, series, key and status are set; tests compare status with the default
        // 100 to see whether an importer changed the note.
        conexao().executa("INSERT INTO " + tabela +
                              " (id_nota, nr_nota, ds_serie, nr_chave, st_nfe) "
                              "VALUES (:id, 1, '1', :chave, :st)",
                          {{"id", id}, {"chave", chave}, {"st", status}});
        return id;
    }

    // Gives the note a stored-file row with df_xml, so a test can check that an event's column is
    // written while df_xml stays as it was.
    void insereArquivoNota(const std::string& lado, std::int64_t id, const std::string& xml) {
        conexao().executa(std::string("INSERT INTO ") + (lado == "S" ? "snfetnsf" : "snfetnef") +
                              " (id_nota, df_xml) VALUES (:id, :xml)",
                          {{"id", id}, {"xml", Binario{xml}}});
    }

    // A candidate for the key with st_nfe 1 and its id taken from gn_snfetnm_id_nota inside the
    // SQL; a cancellation moves it to 3, a CC-e leaves it at 1.
    void insereCandidato(const std::string& chave) {
        conexao().executa(
            "INSERT INTO snfetnm (id_nota, nr_chave, st_nfe, nr_cnpjd) "
            "VALUES (GEN_ID(gn_snfetnm_id_nota, 1), :chave, 1, '11222333000181')",
            {{"chave", chave}});
    }

    // First column of the first row, or Nulo when nothing matches, so blob gives Nulo both for a
    // missing file row and for a null column.
    Valor campo(const std::string& sql, std::int64_t id) {
        const Resultado r = conexao().consulta(sql, {{"id", id}});
        if (r.linhas.empty()) return Nulo{};
        return r.linhas.front().front();
    }
    Valor status(const std::string& lado, std::int64_t id) {
        return campo(std::string("SELECT st_nfe FROM ") + (lado == "S" ? "snfetns" : "snfetne") +
                         " WHERE id_nota = :id",
                     id);
    }
    Valor blob(const std::string& lado, const std::string& coluna, std::int64_t id) {
        return campo("SELECT " + coluna + " FROM " + (lado == "S" ? "snfetnsf" : "snfetnef") +
                         " WHERE id_nota = :id",
                     id);
    }

    // Which of the four importers take the file, each asked on its own.
    std::vector<bool> quemToma(const std::filesystem::path& arquivo) {
        // Each importer starts from its own "M" direction, and all four run even after one takes
        // the file, so later ones see the note already changed.
        std::vector<bool> tomou;
        for (Importador importa : kImportadores) {
            std::string direcao = "M";
            tomou.push_back(importa(ambiente, arquivo, direcao, false));
        }
        return tomou;
    }

    gerador::GeradorDocumentos gerador{2024};
};

// ladoNota is the side where the note with the event's key is filed; tomam lists each importer's
// expected answer in kImportadores order.
struct CasoEvento {
    const char* nome;
    std::function<std::string(gerador::GeradorDocumentos&, const std::string& chave)> gera;
    const char* ladoNota;
    std::vector<bool> tomam;  // exit cancel, entry cancel, exit CC-e, entry CC-e
};

// sequencia tells a second CC-e of the same key apart from the first.
gerador::OpcoesEvento opcoes(const std::string& chave, int sequencia = 1) {
    gerador::OpcoesEvento o;
    o.chaveNFe = chave;
    o.sequencia = sequencia;
    return o;
}

std::string cancelamento(gerador::GeradorDocumentos& g, const std::string& chave) {
    return g.geraCancelamento(opcoes(chave)).xml;
}

// A cancellation with its code rewritten from 110111 to 110112; 27 is the length of the whole
// tpEvento element.
std::string substituicao(gerador::GeradorDocumentos& g, const std::string& chave) {
    std::string xml = cancelamento(g, chave);
    const auto pos = xml.find("<tpEvento>110111</tpEvento>");
    xml.replace(pos, 27, "<tpEvento>110112</tpEvento>");
    return xml;
}

std::string cartaCorrecao(gerador::GeradorDocumentos& g, const std::string& chave) {
    return g.geraCartaCorrecao(opcoes(chave)).xml;
}

// The same rewrite to code 210200, a type none of the four importers takes.
std::string ciencia(gerador::GeradorDocumentos& g, const std::string& chave) {
    std::string xml = cancelamento(g, chave);
    const auto pos = xml.find("<tpEvento>110111</tpEvento>");
    xml.replace(pos, 27, "<tpEvento>210200</tpEvento>");
    return xml;
}

std::string nomeDoCaso(const ::testing::TestParamInfo<CasoEvento>& caso) {
    return caso.param.nome;
}

class ImportaEventoQuemTomaTest : public ImportaEventoTest,
                                  public ::testing::WithParamInterface<CasoEvento> {};

// Only the importer matching both event type and filed side takes the file, e.g. a cancellation
// whose key is on the entry side goes to importaCancelamentoEntrada alone.
TEST_P(ImportaEventoQuemTomaTest, SoOImportadorDoTipoEDoLadoDaNota) {
    const CasoEvento& caso = GetParam();
    const std::string chave = gerador.geraNFe().chave;
    insereNota(caso.ladoNota, chave);
    const auto arquivo = pasta.escreve("evento.xml", caso.gera(gerador, chave));
    EXPECT_EQ(quemToma(arquivo), caso.tomam);
}

// The substitution form is taken as an exit cancellation; the ciência form is refused by all four
// on either side.
INSTANTIATE_TEST_SUITE_P(
    Eventos, ImportaEventoQuemTomaTest,
    ::testing::Values(
        CasoEvento{"CancelamentoSaida", cancelamento, "S", {true, false, false, false}},
        CasoEvento{"CancelamentoEntrada", cancelamento, "E", {false, true, false, false}},
        CasoEvento{"SubstituicaoSaida", substituicao, "S", {true, false, false, false}},
        CasoEvento{"CCeSaida", cartaCorrecao, "S", {false, false, true, false}},
        CasoEvento{"CCeEntrada", cartaCorrecao, "E", {false, false, false, true}},
        CasoEvento{"CienciaNinguem", ciencia, "E", {false, false, false, false}},
        CasoEvento{"CienciaSaidaNinguem", ciencia, "S", {false, false, false, false}}),
    nomeDoCaso);

TEST_F(ImportaEventoTest, CancelamentoMarcaANotaEOCandidatoEGuardaOArquivo) {
    const std::string chave = gerador.geraNFe().chave;
    const std::int64_t id = insereNota("S", chave);
    insereArquivoNota("S", id, "<nfeProc/>");
    insereCandidato(chave);
    const std::string xml = cancelamento(gerador, chave) + "\r\n";  // stored byte for byte
    const auto arquivo = pasta.escreve("canc.xml", xml);

    std::string direcao = "M";
    // Taking an exit note sets the direction to "S".
    ASSERT_TRUE(importaCancelamentoSaida(ambiente, arquivo, direcao, false));
    EXPECT_EQ(direcao, "S");
    // The note moves from 100 to 101, the event lands in df_xmlcan and the df_xml written before
    // is left alone.
    EXPECT_EQ(status("S", id), Valor{std::int64_t{101}});
    EXPECT_EQ(blob("S", "df_xmlcan", id), Valor{Binario{xml}});
    EXPECT_EQ(blob("S", "df_xml", id), Valor{Binario{"<nfeProc/>"}});
    // The candidate row for the same key moves from 1 to 3.
    EXPECT_EQ(conexao().inteiro("SELECT st_nfe FROM snfetnm WHERE nr_chave = :c", {{"c", chave}}),
              3);
    EXPECT_FALSE(conexao().emTransacao());
}

TEST_F(ImportaEventoTest, CCeCriaALinhaDeArquivoSemMudarASituacaoESegundaSubstitui) {
    const std::string chave = gerador.geraNFe().chave;
    const std::int64_t id = insereNota("E", chave);
    insereCandidato(chave);

    const std::string primeira = cartaCorrecao(gerador, chave);
    const std::string segunda = gerador.geraCartaCorrecao(opcoes(chave, 2)).xml;
    std::string direcao = "M";
    // No file row exists yet for this entry note, so the first CC-e creates one with only
    // df_xmlcce set and df_xml null.
    ASSERT_TRUE(importaCCeEntrada(ambiente, pasta.escreve("cce1.xml", primeira), direcao, false));
    EXPECT_EQ(direcao, "E");
    EXPECT_EQ(blob("E", "df_xmlcce", id), Valor{Binario{primeira}});
    EXPECT_EQ(blob("E", "df_xml", id), Valor{Nulo{}});

    // The second CC-e (sequence 2) overwrites df_xmlcce, while the note keeps status 100 and the
    // candidate keeps 1.
    ASSERT_TRUE(importaCCeEntrada(ambiente, pasta.escreve("cce2.xml", segunda), direcao, false));
    EXPECT_EQ(blob("E", "df_xmlcce", id), Valor{Binario{segunda}});
    EXPECT_EQ(status("E", id), Valor{std::int64_t{100}});
    EXPECT_EQ(conexao().inteiro("SELECT st_nfe FROM snfetnm WHERE nr_chave = :c", {{"c", chave}}),
              1);
}

TEST_F(ImportaEventoTest, ChaveAlfanumericaEncontraANota) {
    gerador::OpcoesNFe alfanumerica;
    alfanumerica.alfanumerico = true;
    const std::string chave = gerador.geraNFe(alfanumerica).chave;
    // The key must hold a non-digit, or the test would not exercise an alphanumeric lookup.
    ASSERT_NE(chave.find_first_not_of("0123456789"), std::string::npos);
    const std::int64_t id = insereNota("S", chave);
    const auto arquivo = pasta.escreve("canc.xml", cancelamento(gerador, chave));
    std::string direcao = "M";
    EXPECT_TRUE(importaCancelamentoSaida(ambiente, arquivo, direcao, false));
    EXPECT_EQ(status("S", id), Valor{std::int64_t{101}});
}

TEST_F(ImportaEventoTest, ArquivosQueNinguemToma) {
    const std::string chave = gerador.geraNFe().chave;
    const std::string outraChave = gerador.geraNFe().chave;
    const std::int64_t id = insereNota("S", chave);
    const std::string xml = cancelamento(gerador, chave);
    const std::vector<std::pair<const char*, std::filesystem::path>> casos{
        {"nota fora do arquivo", pasta.escreve("outra.xml", cancelamento(gerador, outraChave))},
        {"extensão que não é XML", pasta.escreve("canc.txt", xml)},
        {"arquivo ausente", pasta / "nao-existe.xml"},
        {"XML malformado", pasta.escreve("ruim.xml", "<procEventoNFe><evento>")},
        {"XML de outra coisa", pasta.escreve("nfe.xml", gerador.geraNFe().xml)},
        // A CT-e cancellation shares the code 110111 and a key's shape.
        {"evento de CT-e",
         pasta.escreve("cte.xml", "<procEventoCTe><eventoCTe><infEvento><chCTe>" + chave +
                                      "</chCTe><tpEvento>110111</tpEvento></infEvento>"
                                      "</eventoCTe></procEventoCTe>")},
    };
    // Each refused case leaves the direction at "M".
    for (const auto& [nome, arquivo] : casos) {
        SCOPED_TRACE(nome);
        std::string direcao = "M";
        EXPECT_FALSE(importaCancelamentoSaida(ambiente, arquivo, direcao, false));
        EXPECT_EQ(direcao, "M");
    }
    // After all six refusals the note is still 100, no file row exists and nothing was logged.
    EXPECT_EQ(status("S", id), Valor{std::int64_t{100}});
    EXPECT_EQ(conexao().inteiro("SELECT COUNT(*) FROM snfetnsf"), 0);
    EXPECT_FALSE(gerouLog);
}

TEST_F(ImportaEventoTest, DeEmailLeONomeNaPastaTemporaria) {
    const std::string chave = gerador.geraNFe().chave;
    const std::int64_t id = insereNota("S", chave);
    const std::string xml = cartaCorrecao(gerador, chave);
    pasta.escreve("tmp/CCE.XML", xml);
    std::string direcao = "M";
    // With the fifth argument true the bare name is looked up under the folder's tmp subdirectory,
    // the only place the file was written.
    ASSERT_TRUE(importaCCeSaida(ambiente, "CCE.XML", direcao, true));
    EXPECT_EQ(blob("S", "df_xmlcce", id), Valor{Binario{xml}});
}

// Real event files: a bare CC-e and a registered cancellation are stored
// with the note of their key; requests sent to SEFAZ (cancellation, by
// substitution too, and CC-e) and a CC-e whose result is not a registration
// (cStat 999) change nothing, and each gets one log row.
TEST_F(ImportaEventoTest, AmostrasReais) {
    const std::filesystem::path amostras =
        std::filesystem::path(FISCORA_SHARED_DATA) / "samples" / "events";
    if (!std::filesystem::is_directory(amostras)) GTEST_SKIP() << "amostras ausentes: " << amostras;
    struct Caso {
        const char* nome;
        Importador importa;
        bool arquivado;
    };
    const Caso casos[] = {
        {"nfelib-35180803102452000172550010000476051695511860-01-cce.xml", importaCCeSaida, true},
        {"brdanfe-nfce-authorized-cancellation-event.xml", importaCancelamentoSaida, true},
        {"spednfe-exemplo_xml_sefazCancela.xml", importaCancelamentoSaida, false},
        {"spednfe-exemplo_xml_request_sefazCancelaPorSubstituicao.xml", importaCancelamentoSaida,
         false},
        {"spednfe-exemplo_xml_request_cce_cnpj.xml", importaCCeSaida, false},
        {"bfr-xml_cce_1.xml", importaCCeSaida, false},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const std::filesystem::path arquivo = amostras / caso.nome;
        const std::string bytes = leBytesXml(arquivo);
        // The sample's own event key decides which exit note is filed, so every case has a note to
        // match.
        const auto evento = leEvento(bytes);
        ASSERT_TRUE(evento);
        const std::int64_t id = insereNota("S", evento->chNFe);
        const bool cancelamento = caso.importa == importaCancelamentoSaida;
        const std::string coluna = cancelamento ? "df_xmlcan" : "df_xmlcce";
        std::string direcao = "M";
        // Reset per sample so the check below sees only this sample's log.
        gerouLog = false;
        EXPECT_EQ(caso.importa(ambiente, arquivo, direcao, false), caso.arquivado);
        if (caso.arquivado) {
            EXPECT_EQ(blob("S", coluna, id), Valor{Binario{bytes}});
            continue;
        }
        EXPECT_EQ(blob("S", coluna, id), Valor{Nulo{}});
        EXPECT_EQ(status("S", id), Valor{std::int64_t{100}});
        // A refused sample must be classed by registraEventoNaoRegistrado as the same kind as the
        // importer tried, and produce a log row.
        EXPECT_EQ(registraEventoNaoRegistrado(ambiente, arquivo, direcao, false),
                  cancelamento ? EventoRecusado::Cancelamento : EventoRecusado::CartaCorrecao);
        EXPECT_TRUE(gerouLog);
    }
}

// The forms an NF-e cancellation comes in, each built from one registered
// procEventoNFe, and whether SEFAZ's registration is there to be trusted.
struct CasoRegistro {
    const char* nome;
    std::function<std::string(const std::string& proc)> forma;
    bool arquivado;
    const char* motivo;  // the log row of a refused one
};

// Returns xml from the first `abre` through the first `fecha` after it, both tags included; e.g.
// "<xMotivo>" and "</xMotivo>" yield the whole element.
std::string trecho(const std::string& xml, const std::string& abre, const std::string& fecha) {
    const auto inicio = xml.find(abre);
    const auto fim = xml.find(fecha, inicio);
    return xml.substr(inicio, fim + fecha.size() - inicio);
}

// Rewrites the first <cStat>135</cStat> (18 characters) to the given code, then the first xMotivo
// element to the given text.
std::string comResultado(const std::string& proc, const std::string& cStat,
                         const std::string& xMotivo) {
    std::string xml = proc;
    xml.replace(xml.find("<cStat>135</cStat>"), 18, "<cStat>" + cStat + "</cStat>");
    const std::string motivo = trecho(xml, "<xMotivo>", "</xMotivo>");
    return xml.replace(xml.find(motivo), motivo.size(), "<xMotivo>" + xMotivo + "</xMotivo>");
}

// Only the evento element behind an XML declaration, with no SEFAZ answer around it.
std::string eventoAvulso(const std::string& proc) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + trecho(proc, "<evento ", "</evento>");
}

// Wraps the evento element in an envEvento batch with idLote 1, the shape of a request rather than
// an answer.
std::string pedido(const std::string& proc) {
    return "<envEvento xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\">"
           "<idLote>1</idLote>" +
           trecho(proc, "<evento ", "</evento>") + "</envEvento>";
}

constexpr const char* kPedido =
    "Evento não importado: o arquivo é o pedido enviado à SEFAZ, não o evento registrado.";

// Codes 135, 136 and 155 and the bare event are filed; 573 and 999 are refused with code and
// reason logged, as are a proc stripped of retEvento and both request envelopes.
const CasoRegistro kCasosRegistro[] = {
    {"Registrado135", [](const std::string& p) { return p; }, true, ""},
    {"RegistradoSemVinculo136",
     [](const std::string& p) {
         return comResultado(p, "136", "Evento registrado, mas não vinculado a NF-e");
     },
     true, ""},
    {"HomologadoForaDePrazo155",
     [](const std::string& p) {
         return comResultado(p, "155", "Cancelamento homologado fora de prazo");
     },
     true, ""},
    {"EventoAvulso", eventoAvulso, true, ""},
    {"Duplicidade573",
     [](const std::string& p) { return comResultado(p, "573", "Rejeição: Duplicidade de evento"); },
     false,
     "Evento não importado: a SEFAZ não registrou o evento (cStat 573 - Rejeição: Duplicidade de "
     "evento)."},
    {"Rejeicao999",
     [](const std::string& p) { return comResultado(p, "999", "Rejeição: Erro não catalogado"); },
     false,
     "Evento não importado: a SEFAZ não registrou o evento (cStat 999 - Rejeição: Erro não "
     "catalogado)."},
    {"SemResultado",
     [](const std::string& p) {
         std::string xml = p;
         const std::string ret = trecho(xml, "<retEvento", "</retEvento>");
         // Removes the retEvento element, leaving the procEventoNFe with the event but without
         // SEFAZ's answer.
         return xml.erase(xml.find(ret), ret.size());
     },
     false, "Evento não importado: o arquivo não traz o registro do evento pela SEFAZ."},
    {"PedidoEnvEvento", pedido, false, kPedido},
    {"PedidoNfeDadosMsg",
     [](const std::string& p) {
         return "<nfeDadosMsg "
                "xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeRecepcaoEvento4\">" +
                pedido(p) + "</nfeDadosMsg>";
     },
     false, kPedido},
};

class ImportaEventoRegistroTest : public ImportaEventoTest,
                                  public ::testing::WithParamInterface<CasoRegistro> {};

TEST_P(ImportaEventoRegistroTest, SoUmEventoRegistradoMudaANota) {
    const CasoRegistro& caso = GetParam();
    const std::string chave = gerador.geraNFe().chave;
    const std::int64_t id = insereNota("S", chave);
    insereCandidato(chave);
    // Each form is derived from a freshly generated registered cancellation of the filed exit
    // note.
    const auto arquivo = pasta.escreve("canc.xml", caso.forma(cancelamento(gerador, chave)));

    // A filed form is taken by importaCancelamentoSaida alone; a refused form by none.
    EXPECT_EQ(quemToma(arquivo), (std::vector<bool>{caso.arquivado, false, false, false}));
    if (caso.arquivado) {
        // 101 is read after all four importers ran, so the later ones did not undo the
        // cancellation.
        EXPECT_EQ(status("S", id), Valor{std::int64_t{101}});
        return;
    }
    EXPECT_EQ(status("S", id), Valor{std::int64_t{100}});
    EXPECT_EQ(blob("S", "df_xmlcan", id), Valor{Nulo{}});
    EXPECT_EQ(conexao().inteiro("SELECT st_nfe FROM snfetnm WHERE nr_chave = :c", {{"c", chave}}),
              1);
    EXPECT_FALSE(gerouLog);  // the importers themselves stay silent

    // The refused file then gets exactly one log row: the reason, the key, tp_log "A", tp_nota "M"
    // and the file path.
    EXPECT_EQ(registraEventoNaoRegistrado(ambiente, arquivo, "M", false),
              EventoRecusado::Cancelamento);
    const Resultado log =
        conexao().consulta("SELECT ds_log, nr_chave, tp_log, tp_nota, ds_arquivo FROM snfetl");
    ASSERT_EQ(log.linhas.size(), 1U);
    // ds_log may be Binario while the other columns are std::string, so both are read as text.
    auto texto = [&](std::size_t i) {
        const Valor& v = log.linhas[0][i];
        if (const auto* b = std::get_if<Binario>(&v)) return b->bytes;
        return std::get<std::string>(v);
    };
    EXPECT_EQ(texto(0), caso.motivo);
    EXPECT_EQ(texto(1), chave);
    EXPECT_EQ(texto(2), "A");
    EXPECT_EQ(texto(3), "M");
    EXPECT_EQ(texto(4), arquivo.string());
}

INSTANTIATE_TEST_SUITE_P(Formas, ImportaEventoRegistroTest, ::testing::ValuesIn(kCasosRegistro),
                         [](const ::testing::TestParamInfo<CasoRegistro>& caso) {
                             return std::string(caso.param.nome);
                         });

TEST_F(ImportaEventoTest, SoEventosDeNFeNaoRegistradosGanhamRegistro) {
    const std::string chave = gerador.geraNFe().chave;
    // A registered cancellation, a ciência marked 573, an NF-e and truncated XML: none is an
    // unregistered cancellation or CC-e, so each result tests false and no log row is written.
    for (const auto& [nome, xml] : std::vector<std::pair<const char*, std::string>>{
             {"registrado", cancelamento(gerador, chave)},
             {"ciência não registrada", comResultado(ciencia(gerador, chave), "573", "x")},
             {"NF-e", gerador.geraNFe().xml},
             {"malformado", "<procEventoNFe><evento>"},
         }) {
        SCOPED_TRACE(nome);
        EXPECT_FALSE(
            registraEventoNaoRegistrado(ambiente, pasta.escreve("x.xml", xml), "M", false));
    }
    EXPECT_FALSE(gerouLog);
}

TEST_F(ImportaEventoTest, EventoDeCTeRealNaoETomado) {
    const std::filesystem::path arquivo =
        std::filesystem::path(FISCORA_SHARED_DATA) / "samples" / "events" /
        "nfelib-cce35150107565416000104570000000012301000012300-ped-eve.xml";
    if (!std::filesystem::exists(arquivo)) GTEST_SKIP() << "amostra ausente: " << arquivo;
    const auto evento = leEvento(leBytesXml(arquivo));
    ASSERT_TRUE(evento);
    // Notes with the CT-e event's key exist on both sides, so the refusal cannot come from a
    // missing note.
    insereNota("S", evento->chCTe);
    insereNota("E", evento->chCTe);
    EXPECT_EQ(quemToma(arquivo), (std::vector<bool>{false, false, false, false}));
}

}  // namespace
}  // namespace fiscora
