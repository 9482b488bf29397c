/*
 * Offers one file at a time to the importers against a test database, checking the ResultadoOferta
 * each call returns and the st_nfe the note tables end up with. The fixture registers kEmpresa as
 * the company's own number, so notes it issued land in snfetns and notes addressed to it land in
 * snfetne. NF-e, CT-e and event XML come from a document generator. Events are offered after their
 * note, except where a test needs the note to be absent.
 */
#include "intake/oferta_importadores.h"

#include <gtest/gtest.h>

#include <string>

#include "core/configuracao.h"
#include "core/modos_execucao.h"
#include "gerador_documentos.h"
#include "support/banco_teste.h"
#include "support/intake_teste.h"
#include "support/pasta_temporaria.h"
#include "support/prompt_gravado.h"

namespace fiscora {
namespace {

constexpr const char* kEmpresa = "11222333000181";

class OfertaImportadoresTest : public teste::IntakeTeste {
protected:
    OfertaImportadoresTest() { config.Empresas.push_back({kEmpresa, "EMPRESA PROPRIA LTDA"}); }

    // Writes the XML into the temporary folder and offers the returned path directly, with no
    // message attached and the last flag false, unlike the email case at the end.
    ResultadoOferta oferece(const std::string& nome, const std::string& xml) {
        return ofereceAosImportadores(ambiente, nullptr, pasta.escreve(nome, xml), false);
    }

    // An NF-e the company issued; with `paraSiMesma` also addressed to it,
    // so that it is filed as both entry and exit.
    gerador::DocumentoGerado notaPropria(bool paraSiMesma = false) {
        gerador::OpcoesNFe o;
        o.cnpjEmitente = kEmpresa;
        if (paraSiMesma) o.destinatario = kEmpresa;
        return gerador.geraNFe(o);
    }

    std::string evento(bool cancelamento, const std::string& chave) {
        gerador::OpcoesEvento o;
        o.chaveNFe = chave;
        return cancelamento ? gerador.geraCancelamento(o).xml : gerador.geraCartaCorrecao(o).xml;
    }

    // Reads st_nfe for the note with this key from the given table; the table name is spliced into
    // the SQL, while the key is bound as a parameter.
    std::int64_t situacao(const char* tabela, const std::string& chave) {
        return conexao().inteiro(
            std::string("SELECT st_nfe FROM ") + tabela + " WHERE nr_chave = :c", {{"c", chave}});
    }

    gerador::GeradorDocumentos gerador{31};
};

// Types are compared through rotuloTipo, so a mismatch prints readable labels.
void esperaResultado(const ResultadoOferta& r, bool importado, bool jaExistia, TipoDocumento tipo) {
    EXPECT_EQ(r.importado, importado);
    EXPECT_EQ(r.jaExistia, jaExistia);
    EXPECT_EQ(rotuloTipo(r.tipo), std::string(rotuloTipo(tipo)));
}

TEST_F(OfertaImportadoresTest, CadaArquivoVaiAoSeuImportador) {
    const auto nfe = notaPropria();
    {
        SCOPED_TRACE("NF-e");
        esperaResultado(oferece("nfe.xml", nfe.xml), true, false, TipoDocumento::NFe);
    }
    {
        SCOPED_TRACE("NF-e outra vez");
        // A repeat offer is not imported, sets jaExistia, and reports its type as Arquivo rather
        // than NF-e.
        esperaResultado(oferece("nfe.xml", nfe.xml), false, true, TipoDocumento::Arquivo);
    }
    {
        SCOPED_TRACE("CT-e");
        const std::string cte = gerador.geraCTe().xml;
        esperaResultado(oferece("cte.xml", cte), true, false, TipoDocumento::CTe);
        esperaResultado(oferece("cte.xml", cte), false, true, TipoDocumento::Arquivo);
    }
    {
        SCOPED_TRACE("CC-e");
        esperaResultado(oferece("cce.xml", evento(false, nfe.chave)), true, false,
                        TipoDocumento::CCe);
        // The CC-e leaves the note's st_nfe at 999; only the cancellation below changes it, to
        // 101.
        EXPECT_EQ(situacao("snfetns", nfe.chave), 999);
    }
    {
        SCOPED_TRACE("Cancelamento");
        esperaResultado(oferece("canc.xml", evento(true, nfe.chave)), true, false,
                        TipoDocumento::Cancelamento);
        EXPECT_EQ(situacao("snfetns", nfe.chave), 101);
    }
    {
        SCOPED_TRACE("XML que não é documento fiscal");
        const auto outro =
            oferece("outro.xml", "<?xml version=\"1.0\"?><pedido><id>1</id></pedido>");
        esperaResultado(outro, false, false, TipoDocumento::Arquivo);
        EXPECT_FALSE(outro.aguardaNota);
    }
    {
        // Its note may still come: the folder run offers it again.
        SCOPED_TRACE("evento de nota fora do arquivo");
        for (const bool cancelamento : {true, false}) {
            // Each event names a freshly generated note that was never offered, so no importer can
            // file the event yet.
            const auto orfao = oferece("orfao.xml", evento(cancelamento, gerador.geraNFe().chave));
            esperaResultado(orfao, false, false, TipoDocumento::Arquivo);
            EXPECT_TRUE(orfao.aguardaNota);
        }
    }
    // None of the outcomes above wrote a log row.
    EXPECT_FALSE(gerouLog);
}

// A note the company sent to itself is on file on both sides; its
// cancellation goes to the exit note alone.
TEST_F(OfertaImportadoresTest, EventoDeNotaDosDoisLadosFicaNaSaida) {
    const auto nfe = notaPropria(true);
    ASSERT_TRUE(oferece("nfe.xml", nfe.xml).importado);
    ASSERT_EQ(situacao("snfetne", nfe.chave), 999);
    ASSERT_EQ(situacao("snfetns", nfe.chave), 999);

    // The same kind of offer is made here through the callable that ofertaPadrao returns.
    const Oferta oferta = ofertaPadrao(ambiente, nullptr);
    const ResultadoOferta r = oferta(pasta.escreve("canc.xml", evento(true, nfe.chave)));
    esperaResultado(r, true, false, TipoDocumento::Cancelamento);
    EXPECT_EQ(situacao("snfetns", nfe.chave), 101);
    EXPECT_EQ(situacao("snfetne", nfe.chave), 999);
    // No row of snfetnef receives the cancellation XML either.
    EXPECT_EQ(conexao().inteiro("SELECT COUNT(*) FROM snfetnef WHERE df_xmlcan IS NOT NULL"), 0);
}

// A cancellation SEFAZ refused (a duplicate) names its kind, files
// nothing and says why in one log row, however many importers saw it.
TEST_F(OfertaImportadoresTest, EventoRecusadoPelaSefazFicaNoRegistroENaoNaNota) {
    const auto nfe = notaPropria(true);
    ASSERT_TRUE(oferece("nfe.xml", nfe.xml).importado);
    std::string xml = evento(true, nfe.chave);
    // 18 is the length of "<cStat>135</cStat>", so the whole element is replaced; find assumes the
    // generated event carries that element.
    xml.replace(xml.find("<cStat>135</cStat>"), 18, "<cStat>573</cStat>");

    // The result still names the kind Cancelamento even though nothing was imported.
    esperaResultado(oferece("canc.xml", xml), false, false, TipoDocumento::Cancelamento);

    EXPECT_EQ(situacao("snfetns", nfe.chave), 999);
    EXPECT_EQ(situacao("snfetne", nfe.chave), 999);
    // There is one log row in the whole table, and it carries the note's key, although the note is
    // on file in both tables.
    EXPECT_EQ(conexao().inteiro("SELECT COUNT(*) FROM snfetl"), 1);
    EXPECT_EQ(
        conexao().inteiro("SELECT COUNT(*) FROM snfetl WHERE nr_chave = :c", {{"c", nfe.chave}}),
        1);
    EXPECT_TRUE(gerouLog);
}

TEST_F(OfertaImportadoresTest, DeEmailLeDaPastaTemporaria) {
    MensagemOrigem mensagem{DataHora{2025, 3, 4}, DataHora{1900, 1, 1, 10, 20, 30}, 1,
                            "fornecedor@exemplo.com.br", "CT-e"};
    // With a message set and the last argument true, the bare name CTE.XML is found in the tmp
    // subfolder where it was written.
    ambiente.mensagem = &mensagem;
    pasta.escreve("tmp/CTE.XML", gerador.geraCTe().xml);
    esperaResultado(ofereceAosImportadores(ambiente, nullptr, "CTE.XML", true), true, false,
                    TipoDocumento::CTe);
}

}  // namespace
}  // namespace fiscora
