/*
 * Covers outgoing mail from its parts to what arrives: splitting recipient lists, building the
 * body and keeping the address book, then sending through the tests' SMTP server and reading the
 * delivered message. The sending tests share a fixture that logs in as a fresh sender with the
 * servers' CA file and leaves TLS mode and port to each test. Header encoding is checked by
 * handing the raw message to Python's email parser. A last test mails exported notes from one
 * installation and harvests them in a second one that has its own database.
 */
#include "mail/envio_email.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>

#include "db/xml_documento.h"
#include "gerador_documentos.h"
#include "intake/oferta_importadores.h"
#include "mail/lista_enderecos.h"
#include "mail/recebimento_email.h"
#include "mail/servidores_correio_teste.h"
#include "output/exporta_pacote.h"
#include "support/intake_teste.h"
#include "support/journal_gravado.h"
#include "support/pasta_temporaria.h"

namespace fiscora {
namespace {

using teste::servidoresCorreio;

// A semicolon splits even when commas are present, and a comma outside quotes also splits. A comma
// inside quotes never splits. Blank parts and surrounding spaces are dropped, and empty text gives
// no parts.
TEST(DivideDestinatarios, PontoEVirgulaVenceAVirgulaEAspasMantemAParteInteira) {
    struct Caso {
        std::string texto;
        std::vector<std::string> partes;
    };
    const Caso casos[] = {
        {"a@x.com,b@x.com", {"a@x.com", "b@x.com"}},
        {"\"Silva, Ana\" <a@x.com>; b@x.com", {"\"Silva, Ana\" <a@x.com>", "b@x.com"}},
        {"\"Silva, Ana\" <a@x.com>, b@x.com", {"\"Silva, Ana\" <a@x.com>", "b@x.com"}},
        {" a@x.com ;; ", {"a@x.com"}},
        {"", {}},
    };
    for (const auto& c : casos) EXPECT_EQ(divideDestinatarios(c.texto), c.partes) << c.texto;
}

// With no SMTPText, the body is just the fixed footer. With it, each #CRLF# becomes CRLF, and the
// text is followed by a blank line, "---" and the footer.
TEST(CorpoEmail, TextoDoUsuarioComQuebrasAntesDoRodapeFixo) {
    ConfigSaidas s;
    const std::string rodape = corpoEmail(s);
    EXPECT_EQ(rodape.rfind("Email enviado pelo Fiscora\r\n\r\n", 0), 0u);
    s.SMTPText = "Bom dia#CRLF#Segue";
    EXPECT_EQ(corpoEmail(s), "Bom dia\r\nSegue\r\n\r\n---\r\n" + rodape);
}

// A missing file loads as an empty list. An address that differs only in case is refused and the
// first spelling is kept; a blank address is refused too. Saving and loading keeps the order.
TEST(ListaEnderecos, ArquivoAusenteEVazioEEnderecoRepetidoEmOutraCaixaNaoEntra) {
    teste::PastaTemporaria pasta;
    const auto arquivo = pasta / std::string(kArquivoEnderecos);
    auto lista = carregaEnderecos(arquivo);
    EXPECT_TRUE(lista.empty());
    EXPECT_TRUE(adicionaEndereco(lista, "Ana@X.com"));
    EXPECT_FALSE(adicionaEndereco(lista, "ana@x.COM"));
    EXPECT_FALSE(adicionaEndereco(lista, "  "));
    EXPECT_TRUE(adicionaEndereco(lista, "b@x.com"));
    gravaEnderecos(arquivo, lista);
    EXPECT_EQ(carregaEnderecos(arquivo), (std::vector<std::string>{"Ana@X.com", "b@x.com"}));
}

class EnvioEmailTest : public ::testing::Test {
protected:
    EnvioEmailTest() {
        const auto& s = servidoresCorreio();
        remetente = s.novoUsuario();
        destino = s.novoUsuario();
        saidas.SMTPHost = "127.0.0.1";
        saidas.SMTPUser = remetente;
        saidas.SMTPPassword = s.senhaDe(remetente);
        saidas.Auth = true;
        saidas.EmailCAFile = s.arquivoCA;
    }

    std::string remetente, destino;
    ConfigSaidas saidas;
    teste::PastaTemporaria pasta;
};

TEST_F(EnvioEmailTest, AnexosChegamPorStartTlsEPorTlsImplicito) {
    const auto& s = servidoresCorreio();
    const auto arquivo = pasta.escreve("nota.xml", "<nfeProc/>");
    // STARTTLS on the smtp port first, then implicit TLS on smtps. The count taken before each
    // send makes the check exactly one new message per pass.
    for (const bool implicito : {false, true}) {
        SCOPED_TRACE(implicito ? "SSL" : "TLS");
        saidas.SSL = implicito;
        saidas.TLS = !implicito;
        saidas.SMTPPort = implicito ? s.smtps : s.smtp;
        const int antes = s.quantas(destino);
        EXPECT_NO_THROW(enviaEmail(saidas, destino + "@local.teste", kAssuntoNFe, {arquivo}));
        ASSERT_EQ(s.quantas(destino), antes + 1);
        const std::string recebida = s.mensagens(destino).back();
        EXPECT_NE(recebida.find("nota.xml"), std::string::npos);
        EXPECT_NE(recebida.find("Fiscora"), std::string::npos);
    }
}

// A wrong password and a missing CA file (so the server's certificate cannot be trusted) must both
// raise ErroConexaoEnvio with the same prefix. The first must not echo the password, and neither
// may deliver anything.
TEST_F(EnvioEmailTest, SenhaErradaEServidorNaoConfiavelSaoAvisadosSemASenha) {
    const auto& s = servidoresCorreio();
    saidas.TLS = true;
    saidas.SMTPPort = s.smtp;
    // The warning the sender throws, empty when it threw none.
    const auto avisoDeConexao = [&] {
        try {
            enviaEmail(saidas, destino + "@local.teste", kAssuntoNFe, {});
        } catch (const ErroConexaoEnvio& e) {
            return std::string(e.what());
        }
        return std::string();
    };
    saidas.SMTPPassword = "senha-errada-QwE";
    const std::string senhaErrada = avisoDeConexao();
    EXPECT_EQ(senhaErrada.rfind("Erro na conexão ou autenticação: ", 0), 0u) << senhaErrada;
    EXPECT_EQ(senhaErrada.find("senha-errada-QwE"), std::string::npos);

    saidas.SMTPPassword = s.senhaDe(remetente);
    saidas.EmailCAFile.clear();
    const std::string naoConfiavel = avisoDeConexao();
    EXPECT_EQ(naoConfiavel.rfind("Erro na conexão ou autenticação: ", 0), 0u) << naoConfiavel;
    EXPECT_EQ(s.quantas(destino), 0);
}

// What a standard parser reads in a received message's headers: Python's
// email package with the modern policy, one "Name: value" per line.
std::string cabecalhosLidosPeloPython(const teste::PastaTemporaria& pasta,
                                      const std::string& mensagem) {
    // The message is written to a file that the Python snippet reads as binary, printing Subject,
    // From and To with decoded values. Stdout is read in 1024-byte blocks, and an empty string
    // comes back if popen fails.
    const auto arquivo = pasta.escreve("recebida.eml", mensagem);
    const std::string cmd =
        "/usr/bin/python3 -c \"import sys,email,email.policy;"
        "m=email.message_from_binary_file(open(sys.argv[1],'rb'),policy=email.policy.default);"
        "[print(k+': '+str(m[k])) for k in ('Subject','From','To')]\" " +
        arquivo.string();
    std::string saida;
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
        char bloco[1024];
        for (std::size_t n; (n = std::fread(bloco, 1, sizeof bloco, p)) > 0;)
            saida.append(bloco, n);
        ::pclose(p);
    }
    return saida;
}

TEST_F(EnvioEmailTest, CabecalhosComAcentosSaoPalavrasRfc2047QueUmLeitorPadraoDevolveInteiras) {
    const auto& s = servidoresCorreio();
    saidas.TLS = true;
    saidas.SMTPPort = s.smtp;
    saidas.SMTPName = "Depto. Fiscal — São Paulo";
    ASSERT_NO_THROW(enviaEmail(saidas, "\"Silva, João\" <" + destino + "@local.teste>", kAssuntoNFe,
                               {pasta.escreve("nota.xml", "<nfeProc/>")}));
    ASSERT_EQ(s.quantas(destino), 1);
    const std::string recebida = s.mensagens(destino).back();
    // Every header byte is ASCII: the words that are not are encoded.
    const std::string cabecalhos = recebida.substr(0, recebida.find("\r\n\r\n"));
    // Headers end at the first blank line. A byte of 0x80 or above there would mean raw UTF-8
    // reached the header.
    for (const char c : cabecalhos) ASSERT_LT(static_cast<unsigned char>(c), 0x80) << cabecalhos;
    // Up to the sender's address, the decoded Subject and From must match exactly. The To line
    // must come back with its quoted display name whole, comma and accent included.
    const std::string lidos = cabecalhosLidosPeloPython(pasta, recebida);
    // The sender's address is the login, completed by the library with the host name.
    EXPECT_EQ(lidos.substr(0, lidos.find(" <" + remetente)),
              "Subject: Nota Fiscal Eletrônica (NF-e)\nFrom: \"Depto. Fiscal — São Paulo\"")
        << lidos << cabecalhos;
    EXPECT_NE(lidos.find(">\nTo: \"Silva, João\" <" + destino + "@local.teste>\n"),
              std::string::npos)
        << lidos << cabecalhos;
}

TEST_F(EnvioEmailTest, UmaQuebraDeLinhaNoNomeNaoAcrescentaCamposAoCabecalho) {
    const auto& s = servidoresCorreio();
    saidas.TLS = true;
    saidas.SMTPPort = s.smtp;
    // Each name carries a line break followed by a Bcc field, once with CRLF and once with a bare
    // LF plus a non-ASCII letter. The sent headers must contain no line starting with Bcc.
    for (const std::string nome : {"Fiscal\r\nBcc: intruso@local.teste", "Fiscal São\nBcc: x@y"}) {
        saidas.SMTPName = nome;
        const int antes = s.quantas(destino);
        ASSERT_NO_THROW(enviaEmail(saidas, destino + "@local.teste", kAssuntoNFe,
                                   {pasta.escreve("nota.xml", "<nfeProc/>")}));
        ASSERT_EQ(s.quantas(destino), antes + 1);
        const std::string recebida = s.mensagens(destino).back();
        const std::string cabecalhos = recebida.substr(0, recebida.find("\r\n\r\n"));
        EXPECT_EQ(cabecalhos.find("\nBcc:"), std::string::npos) << cabecalhos;
    }
}

// The round trip: one installation mails three of its notes; a second one
// harvests that mailbox and files them.
class IdaEVoltaTest : public teste::IntakeTeste {};

// Notes generated with seed 99 are imported in the first installation, exported by id as three
// attachments and mailed to one mailbox. The second installation, with its own database and DelMsg
// on, then receives them.
TEST_F(IdaEVoltaTest, TresNotasEnviadasPorUmaInstalacaoSaoArquivadasPelaOutra) {
    const auto& s = servidoresCorreio();
    constexpr const char* kEmpresa = "11222333000181";
    config.Empresas.push_back({kEmpresa, "EMPRESA"});
    gerador::GeradorDocumentos gerador{99};
    std::vector<std::string> chaves;
    for (int i = 0; i < 3; ++i) {
        gerador::OpcoesNFe o;
        o.cnpjEmitente = kEmpresa;
        auto d = gerador.geraNFe(o);
        chaves.push_back(d.chave);
        ASSERT_TRUE(ofereceAosImportadores(ambiente, nullptr, pasta.escreve("n.xml", d.xml), false)
                        .importado);
    }
    const std::string caixa = s.novoUsuario();
    ConfigSaidas saidas;
    saidas.SMTPHost = "127.0.0.1";
    saidas.SMTPPort = s.smtp;
    saidas.TLS = true;
    saidas.Auth = true;
    saidas.SMTPUser = caixa;
    saidas.SMTPPassword = s.senhaDe(caixa);
    saidas.EmailCAFile = s.arquivoCA;
    std::vector<std::int64_t> ids;
    // documentoDaChave finds each imported note's id, which is what exportaParaEmail takes.
    for (const auto& chave : chaves) ids.push_back(documentoDaChave(conexao(), chave)->id);
    TiposExportacao tipos;
    tipos.nfe = true;
    const auto anexos = exportaParaEmail(conexao(), config, Acervo::Saida, ids, tipos, false, {});
    ASSERT_EQ(anexos.arquivos.size(), 3u);
    ASSERT_NO_THROW(enviaEmail(saidas, caixa + "@local.teste", kAssuntoNFe, anexos.arquivos));

    // The second installation: the same company's recipient, a database of its own.
    teste::BancoTeste banco2;
    banco2.criaEsquema();
    Configuracao config2;
    config2.Empresas.push_back({kEmpresa, "EMPRESA"});
    teste::PastaTemporaria pasta2;
    config2.Processamento.DirTemp = (pasta2 / "tmp").string();
    config2.Saidas.EmailCAFile = s.arquivoCA;
    CaixaEntrada entrada = s.caixa(caixa, true, true, false);
    entrada.DelMsg = true;
    config2.Entradas = {entrada};
    bool gerouLog2 = false;
    AmbienteIntake ambiente2{banco2.conexao(), config2, modos, prompt, gerouLog2};
    teste::JournalGravado journal;
    std::atomic<bool> parar{false};
    // recebeEmails with kTodasContas reads every configured mailbox. Three imports, three rows in
    // snfetns and an emptied mailbox show that each note was filed once and each message deleted.
    RecebimentoEmail r(ambiente2, journal, ofertaEmail(ambiente2, nullptr), parar);
    EXPECT_TRUE(r.recebeEmails(kTodasContas));
    EXPECT_EQ(r.resumo().arquivos.importados, 3);
    EXPECT_EQ(banco2.conexao().inteiro("SELECT COUNT(*) FROM snfetns"), 3);
    EXPECT_EQ(s.quantas(caixa), 0);
}

}  // namespace
}  // namespace fiscora
