// "Consultar" and the cancellation re-check against our SEFAZ test server,
// over a database filled by the importers.

#include "manifesto/consulta_documentos.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <sstream>
#include <string>

#include "ambiente_sefaz_teste.h"
#include "core/chave_segredo.h"
#include "core/codificador_segredo.h"
#include "core/datas.h"
#include "core/progresso.h"
#include "core/segredo_no_ini.h"
#include "db/identificador.h"
#include "gerador_documentos.h"
#include "intake/importa_cte.h"
#include "intake/importa_evento.h"
#include "intake/importa_nfe.h"
#include "manifesto/consulta_sefaz_cliente.h"
#include "manifesto/verifica_cancelamentos.h"
#include "manifesto/visoes_documento.h"
#include "support/intake_teste.h"

namespace fiscora {
namespace {

namespace fs = std::filesystem;
using teste::pkiTeste;

// Used as the recipient of incoming notes, the issuer of outgoing ones, the only configured
// company and the default certificate's CNPJ, so every note the fixture files is consulted with
// the test client certificate.
constexpr const char* kEmpresa = "11222333000181";

// Builds a consultation answer around whatever cStat the test chooses; a protNFe block is added
// only when nProt is non-empty, and its inner cStat is always 100 whatever the outer status. For
// example, cStat "217" with nProt "" yields just the outer status and key, and that is how the
// cases without a protocol are produced.
std::string retConsSitNFe(const std::string& chave, const std::string& cStat,
                          const std::string& xMotivo, const std::string& nProt) {
    std::string prot;
    if (!nProt.empty()) {
        prot = "<protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>T1</verAplic><chNFe>" +
               chave + "</chNFe><dhRecbto>2026-12-01T10:00:00-03:00</dhRecbto><nProt>" + nProt +
               "</nProt><digVal>ZGlnZXN0bw==</digVal><cStat>100</cStat>"
               "<xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe>";
    }
    return "<retConsSitNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">"
           "<tpAmb>2</tpAmb><verAplic>T1</verAplic><cStat>" +
           cStat + "</cStat><xMotivo>" + xMotivo +
           "</xMotivo><cUF>43</cUF><dhRecbto>2026-12-01T10:00:00-03:00</dhRecbto><chNFe>" + chave +
           "</chNFe>" + prot + "</retConsSitNFe>";
}

// Builds on IntakeTeste, which supplies config, pasta, ambiente, conexao() and prompt, and adds
// the SEFAZ test server plus a consultation client that uses the test PKI.
class ConsultaDocumentosTeste : public teste::IntakeTeste {
protected:
    // The order matters: the settings file naming the client PFX and its encoded password is
    // written, and the messages are registered, before carregaCertificados reads them; the client
    // is built last from the loaded table and the server's addresses.
    ConsultaDocumentosTeste() : servidor(teste::opcoesServidor(pkiTeste().servidor)) {
        config.Empresas = {{kEmpresa, "Empresa do teste"}};
        config.Certificados.LibSSL = 9;
        config.Certificados.CNPJ_PADRAO = kEmpresa;
        // Points every web service at the test server and trusts only the test CA, so no request
        // can leave for a real SEFAZ address.
        config.WebServices = servidor.enderecos();
        config.WebServices.CAFile = pkiTeste().caPem.string();
        pasta.escreve("kvoDEdA.ini",
                      "[Certificados]\n" + std::string(kEmpresa) +
                          "_C=" + pkiTeste().cliente.pfx.string() + "\n" + kEmpresa + "_P=" +
                          segredoParaIni(codifica(pkiTeste().cliente.senha, kChavePadrao)) + "\n");
        registraMensagensDoSistema(mensagens);
        certificados.carregaCertificados(config, ini, mensagens);
        ConfiguracaoSefaz s;
        s.nfe = teste::servicoTeste("NFe");
        s.cte = teste::servicoTeste("CTe");
        sefaz = std::make_unique<ConsultaSefazCliente>(s, config.WebServices, certificados);
    }

    // Files a note addressed to the company (incoming) or issued by it
    // (outgoing), with consultation off, and returns its id and key.
    std::pair<std::int64_t, std::string> nota(bool entrada, int diasAtras = 3) {
        gerador::OpcoesNFe opcoes;
        if (entrada) {
            opcoes.destinatario = kEmpresa;
        } else {
            opcoes.cnpjEmitente = kEmpresa;
        }
        // Emission is counted back from the fixture's hoje, so a test decides the note's age in
        // days; the recheck test relies on this against DiasCanc.
        opcoes.emissao =
            std::chrono::year_month_day{std::chrono::sys_days{hoje} - std::chrono::days{diasAtras}};
        const auto doc = gerador.geraNFe(opcoes);
        const auto arquivo = pasta.escreve(doc.chave + ".xml", doc.xml);
        std::string direcao = "M";
        bool jaExiste = false;
        // Consultation is switched off only for the import and then restored, so importing sends
        // nothing and servidor.pedidos() later counts only the requests of the call under test.
        const bool antes = config.SEFAZ.Verificar;
        config.SEFAZ.Verificar = false;
        EXPECT_TRUE(importaNFe(ambiente, arquivo, direcao, false, jaExiste, nullptr));
        config.SEFAZ.Verificar = antes;
        // Incoming notes are stored in snfetne and outgoing ones in snfetns, so the id is looked
        // up in the table that matches the direction.
        const char* tabela = entrada ? "snfetne" : "snfetns";
        const auto id =
            conexao().inteiro(std::string("SELECT id_nota FROM ") + tabela + " WHERE nr_chave = :c",
                              {{"c", doc.chave}});
        return {id, doc.chave};
    }

    // Adds the manifest row for a key with st_nfe 1, which the tests then read to see whether a
    // consultation moved it, for example to 3 after a cancellation.
    void linhaManifesto(const std::string& chave) {
        insereComIdentificador(conexao(), "snfetnm", "id_nota", "gn_snfetnm_id_nota",
                               {{"nr_chave", chave},
                                {"nr_cnpjd", std::string(kEmpresa)},
                                {"st_nfe", std::int64_t{1}}});
    }

    // Runs a query bound to :id and returns the full result, so the tests can compare whole rows
    // before and after a call.
    Resultado linha(const std::string& sql, std::int64_t id) {
        return conexao().consulta(sql, {{"id", id}});
    }

    // Captured once, so the notes' emission dates and the day passed to verificaCancelamentos
    // agree even if the clock moves during the test.
    std::chrono::year_month_day hoje = fiscora::hoje();
    teste::ServidorSefazTeste servidor;
    ArquivoConfig ini{pasta.caminho(), std::string(kChavePadrao)};
    CatalogoMensagens mensagens;
    TabelaCertificados certificados;
    std::unique_ptr<ConsultaSefazCliente> sefaz;
    gerador::GeradorDocumentos gerador{7};
};

TEST_F(ConsultaDocumentosTeste, AnIncomingNoteAnsweredCancelledIsMarkedAndKeepsTheAnswer) {
    const auto [id, chave] = nota(true);
    linhaManifesto(chave);
    const std::string resposta =
        retConsSitNFe(chave, "101", "Cancelamento de NF-e homologado", "143260000000099");
    servidor.respostaConsulta(chave, resposta);
    // Consultation is enabled only after nota() has restored the earlier setting, so this call is
    // the one that actually asks the server.
    config.SEFAZ.Verificar = true;

    EXPECT_TRUE(consultaNFePorId(ambiente, sefaz.get(), Acervo::Entrada, id));

    const auto r = linha("SELECT st_nfe, nr_protocolo FROM snfetne WHERE id_nota = :id", id);
    // The answer's status 101 replaces the note's status, and the protocol number comes from the
    // answer's protNFe.
    EXPECT_EQ(r.linhas.at(0).at(0), Valor(std::int64_t{101}));
    EXPECT_EQ(bytesDe(r.linhas.at(0).at(1)), "143260000000099");
    // The manifest row for the same key moves from the 1 set by linhaManifesto to 3.
    EXPECT_EQ(conexao().inteiro("SELECT st_nfe FROM snfetnm WHERE nr_chave = :c", {{"c", chave}}),
              3);
    // The stored answer itself serves as the cancellation document, so the view prints it as an
    // event and still holds the raw cStat 101.
    const auto cancelamento = visaoCancelamento(conexao(), Acervo::Entrada, id);
    EXPECT_TRUE(cancelamento.imprimeComoEvento);
    EXPECT_NE(cancelamento.xml.find("<cStat>101</cStat>"), std::string::npos);

    const auto protocolo = visaoProtocolo(conexao(), Acervo::Entrada, id);
    EXPECT_TRUE(protocolo.aviso.empty());
    // In the protocol view, index 2 holds chNFe and index 4 holds nProt.
    EXPECT_EQ(protocolo.campos.at(4), (CampoVisao{"nProt", "143260000000099"}));
    EXPECT_EQ(protocolo.campos.at(2), (CampoVisao{"chNFe", chave}));
    ASSERT_EQ(servidor.pedidos().size(), 1u);
    // Passes when the request either met the schema or the server did not check it.
    EXPECT_TRUE(servidor.pedidos()[0].schemaValido || !servidor.pedidos()[0].schemaVerificado);
}

TEST_F(ConsultaDocumentosTeste, WhatIsStoredFollowsTheStatusOfTheAnswer) {
    // Each case pairs a status with whether the answer carries a protocol and whether
    // consultaNFePorId should report it stored, plus the statuses expected afterwards in snfetne
    // and snfetnm.
    struct Caso {
        const char* cStat;
        bool comProtocolo;
        bool grava;
        std::int64_t stNfe;      // expected ST_NFE afterwards
        std::int64_t manifesto;  // expected snfetnm.ST_NFE afterwards
    };
    for (const Caso& caso : {Caso{"100", true, true, 100, 1}, Caso{"110", true, true, 110, 2},
                             Caso{"217", false, true, 217, 9}, Caso{"656", false, false, 999, 1}}) {
        SCOPED_TRACE(caso.cStat);
        const auto [id, chave] = nota(true);
        linhaManifesto(chave);
        // Read before the consultation, because the cases without a protocol must leave these
        // columns exactly as the import stored them.
        const auto antes =
            linha("SELECT nr_protocolo, ds_protocolo FROM snfetne WHERE id_nota = :id", id);
        servidor.respostaConsulta(chave, retConsSitNFe(chave, caso.cStat, "resposta",
                                                       caso.comProtocolo ? "143260000000001" : ""));
        config.SEFAZ.Verificar = true;

        EXPECT_EQ(consultaNFePorId(ambiente, sefaz.get(), Acervo::Entrada, id), caso.grava);

        EXPECT_EQ(conexao().inteiro("SELECT st_nfe FROM snfetne WHERE id_nota = :id", {{"id", id}}),
                  caso.stNfe);
        EXPECT_EQ(
            conexao().inteiro("SELECT st_nfe FROM snfetnm WHERE nr_chave = :c", {{"c", chave}}),
            caso.manifesto);
        if (!caso.comProtocolo) {
            // 217 keeps the protocol of the file; 656 stores nothing at all.
            EXPECT_EQ(
                linha("SELECT nr_protocolo, ds_protocolo FROM snfetne WHERE id_nota = :id", id)
                    .linhas,
                antes.linhas);
        }
    }
}

// No manifest row is added here, because only incoming notes have one.
TEST_F(ConsultaDocumentosTeste, AnOutgoingNoteGetsTheWholeAnswerAsItsProtocol) {
    const auto [id, chave] = nota(false);
    servidor.respostaConsulta(
        chave, retConsSitNFe(chave, "100", "Autorizado o uso da NF-e", "243260000000777"));
    config.SEFAZ.Verificar = true;

    EXPECT_TRUE(consultaNFePorId(ambiente, sefaz.get(), Acervo::Saida, id));

    const auto r =
        linha("SELECT st_nfe, nr_protocolo, ds_protocolo FROM snfetns WHERE id_nota = :id", id);
    EXPECT_EQ(r.linhas.at(0).at(0), Valor(std::int64_t{100}));
    EXPECT_EQ(bytesDe(r.linhas.at(0).at(1)), "243260000000777");
    // The descriptive protocol column holds the whole answer, which is why the number can be found
    // inside it.
    EXPECT_NE(bytesDe(r.linhas.at(0).at(2)).find("243260000000777"), std::string::npos);
    // Only the answer with status 100 is on file, so there is no cancellation to show and the view
    // returns just this warning.
    EXPECT_EQ(visaoCancelamento(conexao(), Acervo::Saida, id).aviso,
              "Não há nenhum Evento de Cancelamento para esta NFe.");
}

TEST_F(ConsultaDocumentosTeste, TheCancellationViewReadsACancellationEventOnFile) {
    const auto [id, chave] = nota(true);
    gerador::OpcoesEvento opcoes;
    opcoes.chaveNFe = chave;
    opcoes.protocoloNFe = "143260000000042";
    // The cancellation event carries its own protocol number, which the view must report instead
    // of one from a consultation.
    const auto evento = gerador.geraCancelamento(opcoes);
    const auto arquivo = pasta.escreve("cancelamento.xml", evento.xml);
    std::string direcao = "M";
    ASSERT_TRUE(importaCancelamentoEntrada(ambiente, arquivo, direcao, false));

    const auto visao = visaoCancelamento(conexao(), Acervo::Entrada, id);
    EXPECT_TRUE(visao.aviso.empty());
    // A cancellation imported from a file is shown field by field, unlike an answer kept from a
    // consultation, which prints as an event.
    EXPECT_FALSE(visao.imprimeComoEvento);
    EXPECT_EQ(visao.titulo, "Fiscora - Cancelamento");
    // The view has exactly five fields: xServ, chNFe and nProt sit at indices 1 to 3, and index 4
    // only has to be non-empty.
    ASSERT_EQ(visao.campos.size(), 5u);
    EXPECT_EQ(visao.campos[1], (CampoVisao{"xServ", "Cancelamento"}));
    EXPECT_EQ(visao.campos[2], (CampoVisao{"chNFe", chave}));
    EXPECT_EQ(visao.campos[3], (CampoVisao{"nProt", "143260000000042"}));
    EXPECT_FALSE(visao.campos[4].valor.empty());
}

TEST_F(ConsultaDocumentosTeste, ACTeOlderThan180DaysIsRefusedWithoutAskingSefaz) {
    gerador::OpcoesCTe opcoes;
    // Set at 181 days back, one day past the 180-day limit the test name gives.
    opcoes.emissao =
        std::chrono::year_month_day{std::chrono::sys_days{hoje} - std::chrono::days{181}};
    const auto doc = gerador.geraCTe(opcoes);
    const auto arquivo = pasta.escreve("cte.xml", doc.xml);
    std::string direcao = "M";
    bool jaExiste = false;
    ASSERT_TRUE(importaCTe(ambiente, nullptr, arquivo, direcao, false, jaExiste));
    const auto id =
        conexao().inteiro("SELECT id_ct FROM snfetct WHERE nr_chave = :c", {{"c", doc.chave}});
    const auto antes = linha("SELECT st_cte, nr_protocolo FROM snfetct WHERE id_ct = :id", id);
    config.SEFAZ.Verificar = true;

    EXPECT_FALSE(consultaCTePorId(ambiente, sefaz.get(), id));

    // The refusal is reported as an error through the prompt, and the server's request list stays
    // empty, which shows no request was built.
    EXPECT_EQ(prompt.erros, std::vector<std::string>{
                                "731 - Rejeição: Consulta a uma Chave de Acesso muito antiga"});
    EXPECT_TRUE(servidor.pedidos().empty());
    // Comparing whole rows shows that neither the CTe status nor its protocol was touched.
    EXPECT_EQ(linha("SELECT st_cte, nr_protocolo FROM snfetct WHERE id_ct = :id", id).linhas,
              antes.linhas);
}

TEST_F(ConsultaDocumentosTeste, TheCommandRefusesWhenConsultationIsOffOrNothingIsSelected) {
    std::ostringstream saida;
    const bool mostrado = false;
    ProgressoConsole progresso(saida, mostrado);
    // Consultation is still off from the base configuration, so even with one id selected the
    // command returns 0 before asking anything.
    EXPECT_EQ(consultaSelecionados(ambiente, sefaz.get(), progresso, Acervo::Entrada, {1}), 0);
    config.SEFAZ.Verificar = true;
    EXPECT_EQ(consultaSelecionados(ambiente, sefaz.get(), progresso, Acervo::Entrada, {}), 0);
    // Both refusals are recorded in call order, one message per call.
    EXPECT_EQ(prompt.erros, (std::vector<std::string>{"Não configurado para consultar protocolo.",
                                                      "Nenhum registro selecionado."}));
    EXPECT_TRUE(servidor.pedidos().empty());
}

TEST_F(ConsultaDocumentosTeste, TheRecheckMarksRecentNotesCancelledAfterwards) {
    // Notes 2, 1 and 30 days old; only the 2-day-old one has a manifest row, so only its manifest
    // status can change.
    const auto [recente, chaveRecente] = nota(true, 2);
    const auto [intacta, chaveIntacta] = nota(true, 1);
    nota(true, 30);
    linhaManifesto(chaveRecente);
    servidor.respostaConsulta(chaveRecente,
                              retConsSitNFe(chaveRecente, "101", "Cancelada", "143260000000099"));
    servidor.respostaConsulta(chaveIntacta,
                              retConsSitNFe(chaveIntacta, "100", "Autorizada", "143260000000100"));
    config.SEFAZ.Verificar = true;

    // With a window of 0 days no note qualifies, so nothing is requested and the count is 0.
    config.Processamento.DiasCanc = 0;
    EXPECT_EQ(verificaCancelamentos(ambiente, sefaz.get(), hoje), 0);
    EXPECT_TRUE(servidor.pedidos().empty());

    config.Processamento.DiasCanc = 5;
    // With a 5-day window the 2-day and 1-day notes are asked about, and the result counts only
    // the one answered as cancelled.
    EXPECT_EQ(verificaCancelamentos(ambiente, sefaz.get(), hoje), 1);

    EXPECT_EQ(servidor.pedidos().size(), 2u);  // the 30-day-old note is not asked about
    EXPECT_EQ(
        conexao().inteiro("SELECT st_nfe FROM snfetne WHERE id_nota = :id", {{"id", recente}}),
        101);
    EXPECT_EQ(
        conexao().inteiro("SELECT st_nfe FROM snfetnm WHERE nr_chave = :c", {{"c", chaveRecente}}),
        3);
    // The note answered with 100 must not end up marked as cancelled.
    EXPECT_NE(
        conexao().inteiro("SELECT st_nfe FROM snfetne WHERE id_nota = :id", {{"id", intacta}}),
        101);
}

}  // namespace
}  // namespace fiscora
