// FiscoraCons's SEFAZ commands end to end: the real binary, a temporary
// installation whose settings send the services to our test server.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ambiente_sefaz_teste.h"
#include "core/chave_segredo.h"
#include "core/codificador_segredo.h"
#include "core/segredo_no_ini.h"
#include "gerador_documentos.h"
#include "support/executa_cons.h"
#include "support/pasta_temporaria.h"

namespace fiscora {
namespace {

using teste::pkiTeste;
using ::testing::HasSubstr;
using ::testing::Not;

// The only company in the settings: company 0, the default for certificates, and the owner of the
// client certificate.
constexpr const char* kEmpresa = "11222333000181";

class FiscoraConsSefaz : public ::testing::Test {
protected:
    // Unlike the recipient-side fixture, these settings have no [DB] section and point only the
    // protocol-query and CT-e query services at the test server. No "init" is run.
    FiscoraConsSefaz() : servidor(teste::opcoesServidor(pkiTeste().servidor)) {
        const ConfigWebServices ws = servidor.enderecos();
        pasta.escreve("kvoDEdA.ini",
                      "[SEFAZ]\nUF=RS\nAmbiente=2\n"
                      "[Empresas]\nCNPJ0=" +
                          std::string(kEmpresa) +
                          "\nRazao0=Empresa do teste\n"
                          "[Certificados]\nLibSSL=9\nCNPJ_PADRAO=" +
                          kEmpresa + "\n" + kEmpresa + "_C=" + pkiTeste().cliente.pfx.string() +
                          "\n" + kEmpresa +
                          "_P=" + segredoParaIni(codifica(pkiTeste().cliente.senha, kChavePadrao)) +
                          "\n[WebServices]\nCAFile=" + pkiTeste().caPem.string() +
                          "\nNFeConsultaProtocolo4=" + ws.NFeConsultaProtocolo4 +
                          "\nCTeConsultaV4=" + ws.CTeConsultaV4 + "\n");
    }

    using Saida = teste::SaidaCons;
    Saida cons(const std::vector<std::string>& args) const {
        // Each call runs the binary on this installation, with its output captured in saidas.
        return teste::executaCons(FISCORA_CONS, pasta, args, saidas);
    }

    teste::ServidorSefazTeste servidor;
    teste::PastaTemporaria pasta;
    teste::PastaTemporaria saidas;
};

TEST_F(FiscoraConsSefaz, ConsultaPrintsTheAnswerOfTheKeysService) {
    const auto nfe = gerador::GeradorDocumentos(3).geraNFe();
    // The server answers a protocol query for this key with this text: an authorised note with
    // protocol 143260000000123.
    servidor.respostaConsulta(
        nfe.chave,
        "<retConsSitNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">"
        "<tpAmb>2</tpAmb><verAplic>T1</verAplic><cStat>100</cStat>"
        "<xMotivo>Autorizado o uso da NF-e</xMotivo><cUF>43</cUF>"
        "<dhRecbto>2026-12-01T10:00:00-03:00</dhRecbto><chNFe>" +
            nfe.chave +
            "</chNFe><protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>T1</verAplic>"
            "<chNFe>" +
            nfe.chave +
            "</chNFe><dhRecbto>2026-12-01T10:00:00-03:00</dhRecbto><nProt>143260000000123</nProt>"
            "<digVal>ZGlnZXN0bw==</digVal><cStat>100</cStat><xMotivo>Autorizado o uso da NF-e"
            "</xMotivo></infProt></protNFe></retConsSitNFe>");

    const Saida s = cons({"consulta", nfe.chave, "--cnpj", kEmpresa});
    EXPECT_EQ(s.status, 0) << s.err;
    // Only cStat, xMotivo and the nProt of protNFe are printed, one per line in that order.
    EXPECT_EQ(s.out, "cStat: 100\nxMotivo: Autorizado o uso da NF-e\nProtocolo: 143260000000123\n");
    ASSERT_EQ(servidor.pedidos().size(), 1u);
    // One request, made with the client certificate whose subject contains the CNPJ given with
    // --cnpj.
    EXPECT_THAT(servidor.pedidos()[0].sujeitoCliente, HasSubstr(kEmpresa));
}

TEST_F(FiscoraConsSefaz, ConsultaRefusesABadKeyAndFailsWhenSefazCannotBeReached) {
    std::string chave = gerador::GeradorDocumentos(4).geraNFe().chave;
    std::string errada = chave;
    // Changing the last character, the key's check digit, makes the key invalid. consulta exits 2
    // without sending a request.
    errada.back() = errada.back() == '0' ? '1' : '0';
    EXPECT_EQ(cons({"consulta", errada}).status, 2);
    EXPECT_TRUE(servidor.pedidos().empty());

    servidor.para();
    // The valid key without --cnpj, against a stopped server, exits 1 with a message prefixed by
    // the command's name.
    const Saida s = cons({"consulta", chave});
    EXPECT_EQ(s.status, 1);
    EXPECT_THAT(s.err, HasSubstr("FiscoraCons consulta:"));
}

TEST_F(FiscoraConsSefaz, CertificadosListsTheTableWithoutPasswords) {
    const Saida s = cons({"certificados"});
    EXPECT_EQ(s.status, 0) << s.err;
    EXPECT_THAT(s.out, HasSubstr(std::string("Empresa do teste | ") + kEmpresa));
    EXPECT_THAT(s.out, HasSubstr(pkiTeste().cliente.serial));
    // The table shows the company name, CNPJ and certificate serial, and the certificate password
    // appears nowhere in the output.
    EXPECT_THAT(s.out, Not(HasSubstr(pkiTeste().cliente.senha)));
}

}  // namespace
}  // namespace fiscora
