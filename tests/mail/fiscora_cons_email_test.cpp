// FiscoraCons's mail commands end to end: the real binary, a temporary
// installation whose mailbox and SMTP server are the tests' own.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/chave_segredo.h"
#include "core/codificador_segredo.h"
#include "core/segredo_no_ini.h"
#include "gerador_documentos.h"
#include "mail/mensagem_teste.h"
#include "mail/servidores_correio_teste.h"
#include "support/executa_cons.h"
#include "support/pasta_temporaria.h"

namespace fiscora {
namespace {

using teste::servidoresCorreio;

constexpr const char* kEmpresa = "11222333000181";

class FiscoraConsEmail : public ::testing::Test {
protected:
    FiscoraConsEmail() {
        const auto& s = servidoresCorreio();
        caixa = s.novoUsuario();
        escreveIni(s.senhaDe(caixa));
    }

    void escreveIni(const std::string& senha, const std::string& processamento = "") {
        const auto& s = servidoresCorreio();
        const std::string segredo = segredoParaIni(Codifica(senha, kChavePadrao));
        pasta.escreve(
            "kvoDEdA.ini",
            "[DB]\nDatabase=" + (pasta / "fiscora.fdb").string() +
                "\n[Empresas]\nCNPJ0=" + std::string(kEmpresa) +
                "\nRazao0=Empresa\n"
                "[Entradas]\nPOP3Host0=127.0.0.1\nPOP3Port0=" +
                std::to_string(s.imaps) + "\nPOP3User0=" + caixa + "\nPOP3Password0=" + segredo +
                "\nIMAP0=1\nSSL0=1\nDelMsg0=1\n"
                "[Saidas]\nSMTPHost=127.0.0.1\nSMTPPort=" +
                std::to_string(s.smtp) + "\nSMTPUser=" + caixa + "\nSMTPPassword=" + segredo +
                "\nTLS=1\nAuth=1\nEmailCAFile=" + s.arquivoCA + "\n" + processamento);
    }

    using Saida = teste::SaidaCons;
    Saida cons(const std::vector<std::string>& args) const {
        return teste::executaCons(FISCORA_CONS, pasta, args, saidas);
    }

    std::string caixa;
    teste::PastaTemporaria pasta;
    teste::PastaTemporaria saidas;
};

TEST_F(FiscoraConsEmail, ReceberArquivaENviarMandaOXmlGuardadoDaChave) {
    const auto& s = servidoresCorreio();
    ASSERT_EQ(cons({"init"}).status, 0);
    gerador::OpcoesNFe o;
    o.destinatario = kEmpresa;
    const auto nota = gerador::GeradorDocumentos(5).geraNFe(o);
    s.entrega(caixa, teste::mensagem("NF-e", {teste::anexo("nota.xml", nota.xml)}));

    const auto recebe = cons({"email", "receber"});
    EXPECT_EQ(recebe.status, 0) << recebe;
    EXPECT_NE(recebe.out.find("PROCESSADO    - nota.xml"), std::string::npos) << recebe.out;
    EXPECT_EQ(s.quantas(caixa), 0);

    const std::string destino = s.novoUsuario();
    const auto envia = cons({"email", "enviar", "--para", destino + "@local.teste", nota.chave});
    EXPECT_EQ(envia.status, 0) << envia;
    EXPECT_NE(envia.out.find("Email enviado com sucesso !"), std::string::npos);
    ASSERT_EQ(s.quantas(destino), 1);
    EXPECT_NE(s.mensagens(destino)[0].find(nota.chave + "-nfe.xml"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(pasta / "tmp" / "email"));

    EXPECT_EQ(cons({"email", "enviar", nota.chave}).status, 2);
    EXPECT_EQ(
        cons({"email", "enviar", "--para", "a@b.c", "00000000000000000000000000000000000000000000"})
            .status,
        1);
    EXPECT_FALSE(std::filesystem::exists(pasta / "tmp" / "email"));
}

TEST_F(FiscoraConsEmail, OCicloAutomaticoLeAsCaixasQuandoProcessarEstaLigado) {
    const auto& s = servidoresCorreio();
    ASSERT_EQ(cons({"init"}).status, 0);
    gerador::OpcoesNFe o;
    o.destinatario = kEmpresa;
    const auto nota = gerador::GeradorDocumentos(6).geraNFe(o);
    s.entrega(caixa, teste::mensagem("NF-e", {teste::anexo("nota.xml", nota.xml)}));

    // Processar off: the cycle leaves the mailbox alone.
    const auto parado = cons({"ciclo"});
    EXPECT_EQ(parado.status, 0) << parado;
    EXPECT_EQ(s.quantas(caixa), 1);

    escreveIni(s.senhaDe(caixa), "[Processamento]\nProcessar=1\n");
    const auto ciclo = cons({"ciclo"});
    EXPECT_EQ(ciclo.status, 0) << ciclo;
    EXPECT_EQ(s.quantas(caixa), 0);
    // The note is on file: its stored XML can be mailed.
    const std::string destino = s.novoUsuario();
    EXPECT_EQ(cons({"email", "enviar", "--para", destino + "@local.teste", nota.chave}).status, 0);
    EXPECT_EQ(s.quantas(destino), 1);
}

TEST_F(FiscoraConsEmail, SenhaErradaFalhaSemAparecerNaSaida) {
    ASSERT_EQ(cons({"init"}).status, 0);
    escreveIni("segredo-errado-Zq9");
    const auto recebe = cons({"email", "receber"});
    EXPECT_EQ(recebe.status, 1);
    EXPECT_NE(recebe.out.find("Erro   : [" + caixa + "] "), std::string::npos) << recebe.out;
    EXPECT_EQ((recebe.out + recebe.err).find("segredo-errado-Zq9"), std::string::npos);
    const auto envia = cons({"email", "enviar", "--para", "x@local.teste", "--arquivo",
                             (pasta / "kvoDEdA.ini").string()});
    EXPECT_EQ(envia.status, 1);
    EXPECT_NE(envia.err.find("Erro na conexão ou autenticação: "), std::string::npos) << envia.err;
    EXPECT_EQ((envia.out + envia.err).find("segredo-errado-Zq9"), std::string::npos);
}

}  // namespace
}  // namespace fiscora
