#include "mail/recebimento_email.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "gerador_documentos.h"
#include "mail/mensagem_teste.h"
#include "mail/servidores_correio_teste.h"
#include "support/intake_teste.h"
#include "support/journal_gravado.h"
#include "support/portas_loopback.h"

namespace fiscora {
namespace {

using teste::anexo;
using teste::mensagem;
using teste::servidoresCorreio;

constexpr const char* kEmpresa = "11222333000181";

bool contem(const std::vector<std::string>& linhas, std::string_view trecho) {
    for (const auto& l : linhas) {
        if (l.find(trecho) != std::string::npos) return true;
    }
    return false;
}

// UTF-8 text as ISO-8859-1 bytes (the test's texts hold Latin-1 letters only).
std::string latin1(const std::string& utf8) {
    std::string saida;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c >= 0xC0 && i + 1 < utf8.size()) {
            saida += static_cast<char>(((c & 0x1F) << 6) | (utf8[++i] & 0x3F));
        } else {
            saida += static_cast<char>(c);
        }
    }
    return saida;
}

// Dovecot writes its log through a process of its own: the line about a
// session that just ended arrives a moment later. The line that tells how
// the user's failed login went, or "" when none came.
std::string falhaDeLoginNoLog(const std::string& usuario) {
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < limite) {
        std::ifstream log(servidoresCorreio().pasta / "dovecot.log");
        for (std::string linha; std::getline(log, linha);) {
            if (linha.find("user=<" + usuario + ">") != std::string::npos &&
                linha.find("auth failed") != std::string::npos) {
                return linha;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return {};
}

class RecebimentoEmailTest : public teste::IntakeTeste {
protected:
    RecebimentoEmailTest() {
        config.Empresas.push_back({kEmpresa, "EMPRESA PROPRIA LTDA"});
        config.Saidas.EmailCAFile = servidoresCorreio().arquivoCA;
    }

    std::string notaPara() {
        gerador::OpcoesNFe o;
        o.destinatario = kEmpresa;
        o.itens = 3;
        auto d = gerador.geraNFe(o);
        chaves.push_back(d.chave);
        return d.xml;
    }

    // Harvests the mailboxes of the settings; returns whether it ran to the end.
    bool recebe(const std::string& conta = std::string(kTodasContas)) {
        RecebimentoEmail r(ambiente, journal, ofertaEmail(ambiente, nullptr), parar);
        const bool ok = r.recebeEmails(conta);
        resumo = r.resumo();
        return ok;
    }

    gerador::DocumentoGerado cartaPara(const std::string& chave, int sequencia,
                                       const std::string& correcao) {
        gerador::OpcoesEvento o;
        o.chaveNFe = chave;
        o.sequencia = sequencia;
        o.correcao = correcao;
        return gerador.geraCartaCorrecao(o);
    }

    std::string guardado(const char* coluna, const std::string& chave) {
        const auto r = conexao().consulta(std::string("SELECT f.") + coluna +
                                              " FROM snfetne n JOIN snfetnef f ON f.id_nota = "
                                              "n.id_nota WHERE n.nr_chave = :c",
                                          {{"c", chave}});
        return r.linhas.empty() ? std::string() : bytesDe(r.linhas[0][0]);
    }

    std::int64_t notasEntrada() { return conexao().inteiro("SELECT COUNT(*) FROM snfetne"); }
    std::int64_t mensagensGuardadas() { return conexao().inteiro("SELECT COUNT(*) FROM snfetm"); }

    gerador::GeradorDocumentos gerador{16};
    std::vector<std::string> chaves;
    teste::JournalGravado journal;
    std::atomic<bool> parar{false};
    ResumoEmail resumo;
};

// The road of one document over each protocol and each kind of TLS: filed,
// its message row kept and pointed at, the message removed only then.
TEST_F(RecebimentoEmailTest, NotaAnexadaEArquivadaEAMensagemSaiDoServidorDepois) {
    const auto& s = servidoresCorreio();
    struct Caso {
        bool imap, ssl, tls;
    };
    for (const Caso c : {Caso{true, true, false}, Caso{true, false, true}, Caso{false, true, false},
                         Caso{false, false, true}, Caso{true, false, false}}) {
        SCOPED_TRACE(std::string(c.imap ? "IMAP" : "POP3") + (c.ssl   ? " SSL"
                                                              : c.tls ? " TLS"
                                                                      : ""));
        const std::string usuario = s.novoUsuario();
        s.entrega(usuario, mensagem("NF-e", {anexo("nota.xml", notaPara())}));
        CaixaEntrada caixa = s.caixa(usuario, c.imap, c.ssl, c.tls);
        caixa.DelMsg = true;
        config.Entradas = {caixa};
        const auto antes = notasEntrada();

        EXPECT_TRUE(recebe());
        EXPECT_EQ(notasEntrada(), antes + 1);
        EXPECT_EQ(resumo.arquivos.importados, 1);
        EXPECT_EQ(s.quantas(usuario), 0);
        EXPECT_TRUE(contem(journal.textos(), "PROCESSADO    - nota.xml"));
        // The note points at its message, which is kept as having delivered one.
        const auto r = conexao().consulta(
            "SELECT m.tp_status, m.ds_assunto, m.ds_from FROM snfetne n JOIN snfetm m ON "
            "m.dt_msg = n.dt_msg AND m.hr_msg = n.hr_msg AND m.sq_msg = n.sq_msg WHERE "
            "n.nr_chave = :c",
            {{"c", chaves.back()}});
        ASSERT_EQ(r.linhas.size(), 1u);
        EXPECT_EQ(std::get<std::string>(r.linhas[0][0]), "N");
        EXPECT_EQ(std::get<std::string>(r.linhas[0][1]), "NF-e");
        EXPECT_FALSE(std::filesystem::exists(pasta / "tmp" / "nota.xml"));
    }
    EXPECT_FALSE(gerouLog);
}

TEST_F(RecebimentoEmailTest, ZipComDuasNotasEUmPdfSoOsXmlSaoOferecidosENadaFicaNaPastaTemporaria) {
    const auto& s = servidoresCorreio();
    const std::string usuario = s.novoUsuario();
    const std::string a = notaPara(), b = notaPara();
    // A zip made by libarchive's writer is not at hand here: use the
    // system's zip through Python's zipfile, which every CI machine has.
    const auto zip = pasta / "notas.zip";
    pasta.escreve("a.xml", a);
    pasta.escreve("b.xml", b);
    pasta.escreve("danfe.pdf", "%PDF-1.4");
    const std::string cmd =
        "cd " + pasta.caminho().string() +
        " && /usr/bin/python3 -c \"import zipfile;z=zipfile.ZipFile('notas.zip','w',"
        "zipfile.ZIP_DEFLATED);[z.write(n) for n in ('a.xml','b.xml','danfe.pdf')]\"";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    s.entrega(usuario,
              mensagem("zip", {anexo("notas.zip", pasta.le("notas.zip"), "application/zip")}));
    config.Entradas = {s.caixa(usuario, true, true, false)};

    EXPECT_TRUE(recebe());
    EXPECT_EQ(notasEntrada(), 2);
    const auto tmp = pasta / "tmp";
    EXPECT_FALSE(std::filesystem::exists(tmp / "a.xml"));
    EXPECT_FALSE(std::filesystem::exists(tmp / "b.xml"));
    // The PDF is nobody's business once the notes are committed.
    EXPECT_FALSE(std::filesystem::exists(tmp / "danfe.pdf"));
    EXPECT_FALSE(std::filesystem::exists(tmp / "notas.zip"));
    EXPECT_TRUE(contem(journal.textos(), "DESCOMPACTADO - notas.zip"));
    EXPECT_EQ(s.quantas(usuario), 1);  // no removal key set
    (void)zip;
}

// The stored XML is a legal record: whatever its part's content type and
// charset say, it is kept as the transfer encoding decodes it.
TEST_F(RecebimentoEmailTest, AnexoTextoEGuardadoComOsBytesQueATransferenciaDecodifica) {
    const auto& s = servidoresCorreio();
    const std::string usuario = s.novoUsuario();
    s.entrega(usuario, mensagem("NF-e", {anexo("nota.xml", notaPara())}));
    config.Entradas = {s.caixa(usuario, true, true, false)};
    ASSERT_TRUE(recebe());
    ASSERT_EQ(notasEntrada(), 1);
    const std::string texto = "Correção: endereço na Rua São João, não na Praça";
    const std::string utf8 = cartaPara(chaves.back(), 1, texto).xml;
    std::string iso = latin1(cartaPara(chaves.back(), 2, texto).xml);
    iso.replace(iso.find("UTF-8"), 5, "ISO-8859-1");
    struct Caso {
        const char* nome;
        std::string bytes;
    };
    for (const Caso& c :
         {Caso{"ISO-8859-1 declarado e rotulado", iso}, Caso{"UTF-8 rotulado ISO-8859-1", utf8}}) {
        SCOPED_TRACE(c.nome);
        s.entrega(usuario,
                  mensagem("CC-e", {anexo("cce.xml", c.bytes, "text/xml; charset=iso-8859-1")}));
        EXPECT_TRUE(recebe());
        EXPECT_EQ(resumo.arquivos.importados, 1);
        EXPECT_EQ(guardado("df_xmlcce", chaves.back()), c.bytes);
    }
}

// A mailbox nobody empties is read again at every harvest: what it
// delivered before is on file, events included, and no new row is kept.
TEST_F(RecebimentoEmailTest, MensagemLidaDeNovoNaoArquivaOEventoDeNovoNemGanhaOutraLinha) {
    const auto& s = servidoresCorreio();
    const std::string usuario = s.novoUsuario();
    const std::string nota = notaPara();
    gerador::OpcoesEvento o;
    o.chaveNFe = chaves.back();
    s.entrega(usuario, mensagem("NF-e e cancelamento",
                                {anexo("nota.xml", nota),
                                 anexo("canc.xml", gerador.geraCancelamento(o).xml)}));
    config.Entradas = {s.caixa(usuario, false, true, false)};
    ASSERT_TRUE(recebe());
    ASSERT_EQ(resumo.arquivos.importados, 2);
    ASSERT_EQ(mensagensGuardadas(), 1);

    journal.linhas.clear();
    EXPECT_TRUE(recebe());
    EXPECT_EQ(resumo.arquivos.importados, 0);
    EXPECT_TRUE(contem(journal.textos(), "JA EXISTENTE  - canc.xml"));
    EXPECT_EQ(mensagensGuardadas(), 1);
    EXPECT_FALSE(std::filesystem::exists(pasta / "tmp" / "canc.xml"));
    EXPECT_FALSE(std::filesystem::exists(pasta / "tmp" / "nota.xml"));
}

// A message whose notes were committed but which could not be moved (the
// folder was missing, or the run was killed before) is moved by the next
// run, which finds its notes on file; it is copied there once.
TEST_F(RecebimentoEmailTest, MensagemCujasNotasJaEstaoArquivadasEMovidaPelaVoltaSeguinte) {
    const auto& s = servidoresCorreio();
    const std::string usuario = s.novoUsuario();
    for (int i = 0; i < 2; ++i) {
        s.entrega(usuario, mensagem("NF-e " + std::to_string(i), {anexo("nota.xml", notaPara())}));
    }
    CaixaEntrada caixa = s.caixa(usuario, true, true, false);
    caixa.DelMsg = true;
    caixa.UnRead = true;
    caixa.MoveTo = "Arquivo";
    config.Entradas = {caixa};
    EXPECT_TRUE(recebe());
    EXPECT_EQ(notasEntrada(), 2);
    EXPECT_GT(resumo.falhas, 0);  // no such folder: not copied, so not removed
    EXPECT_EQ(s.quantas(usuario), 2);

    s.entrega(usuario, "", "Arquivo");  // creates the folder
    const int antes = s.quantas(usuario, "Arquivo");
    EXPECT_TRUE(recebe());
    EXPECT_EQ(resumo.falhas, 0);
    EXPECT_EQ(notasEntrada(), 2);
    EXPECT_EQ(mensagensGuardadas(), 2);
    EXPECT_EQ(s.quantas(usuario), 0);
    EXPECT_EQ(s.quantas(usuario, "Arquivo"), antes + 2);
    EXPECT_FALSE(std::filesystem::exists(pasta / "tmp" / "nota.xml"));
}

TEST_F(RecebimentoEmailTest, PortaRecusadaESenhaErradaDizemOMotivoNaPrimeiraTentativa) {
    const auto& s = servidoresCorreio();
    const std::string usuario = s.novoUsuario();
    CaixaEntrada recusada = s.caixa(usuario, true, false, false);
    recusada.POP3Port = teste::portaLivre();
    config.Entradas = {recusada};
    EXPECT_TRUE(recebe());
    EXPECT_EQ(resumo.falhas, 1);
    EXPECT_TRUE(contem(journal.textos(), "Connection refused"));

    // One login refused is one attempt: the server's failure delay is paid once.
    for (const bool imap : {false, true}) {
        SCOPED_TRACE(imap ? "IMAP" : "POP3");
        const std::string outro = s.novoUsuario();
        CaixaEntrada errada = s.caixa(outro, imap, true, false);
        errada.POP3Password = "errada";
        config.Entradas = {errada};
        EXPECT_TRUE(recebe());
        EXPECT_EQ(resumo.falhas, 1);
        const std::string linha = falhaDeLoginNoLog(outro);
        EXPECT_NE(linha.find("auth failed, 1 attempts"), std::string::npos) << linha;
    }
}

TEST_F(RecebimentoEmailTest, MensagemSemXmlNaoGuardaLinhaESaiComDelTodasMsgParaMoveToN) {
    const auto& s = servidoresCorreio();
    const std::string usuario = s.novoUsuario();
    s.entrega(usuario, mensagem("oi", {}));
    s.entrega(usuario, "", "Lixo");  // creates the folder
    const int lixoAntes = s.quantas(usuario, "Lixo");
    CaixaEntrada caixa = s.caixa(usuario, true, false, true);
    caixa.DelTodasMsg = true;
    caixa.MoveToN = "Lixo";
    config.Entradas = {caixa};

    EXPECT_TRUE(recebe());
    EXPECT_TRUE(
        contem(journal.textos(), "IGNORADO      - E-mail não possui documento XML fiscal."));
    EXPECT_EQ(mensagensGuardadas(), 0);
    EXPECT_EQ(s.quantas(usuario), 0);
    EXPECT_EQ(s.quantas(usuario, "Lixo"), lixoAntes + 1);
}

TEST_F(RecebimentoEmailTest, MensagemAntigaForaDaJanelaDeDiasNaoELida) {
    const auto& s = servidoresCorreio();
    const std::string usuario = s.novoUsuario();
    s.entrega(usuario, mensagem("velha", {anexo("nota.xml", notaPara())},
                                "Mon, 01 Jan 2001 10:00:00 -0300"));
    CaixaEntrada caixa = s.caixa(usuario, false, true, false);
    caixa.UsaDiasEmail = true;
    caixa.DiasEmail = 5;
    config.Entradas = {caixa};

    EXPECT_TRUE(recebe());
    EXPECT_TRUE(contem(journal.textos(), "Email recebido antes da data configurada."));
    EXPECT_EQ(notasEntrada(), 0);
    EXPECT_EQ(mensagensGuardadas(), 0);
}

// Hostile mail: nothing escapes the temporary folder, nothing is lost, and
// the run goes on with the next message.
TEST_F(RecebimentoEmailTest, CorreioHostilNaoEscapaNemDerrubaOProcessamento) {
    const auto& s = servidoresCorreio();
    const std::string usuario = s.novoUsuario();
    const std::string nota = notaPara();
    // "../../x.xml" holding a real note, and a second part of the same name.
    s.entrega(usuario,
              mensagem("fuga", {anexo("../../x.xml", nota), anexo("../../x.xml", "<a/>")}));
    // 500 attachments of one name.
    std::vector<teste::AnexoTeste> muitos(500, anexo("igual.xml", "<nada/>"));
    s.entrega(usuario, mensagem("quinhentos", muitos));
    // A zip bomb: 200 MB of zeros packed into a few hundred kilobytes.
    const std::string cmd =
        "cd " + pasta.caminho().string() +
        " && /usr/bin/python3 -c \"import zipfile;z=zipfile.ZipFile('bomba.zip','w',"
        "zipfile.ZIP_DEFLATED);z.writestr('zero.xml', bytes(200*1024*1024))\"";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    s.entrega(usuario,
              mensagem("bomba", {anexo("bomba.zip", pasta.le("bomba.zip"), "application/zip")}));
    // Malformed MIME, then a 50 MB attachment.
    s.entrega(usuario, "Content-Type: multipart/mixed; boundary=\"x\"\r\n\r\n--x\r\n\r\n\r\n--");
    s.entrega(usuario, mensagem("grande", {anexo("grande.bin", std::string(50u << 20, 'x'),
                                                 "application/octet-stream")}));
    config.Entradas = {s.caixa(usuario, true, true, false)};

    EXPECT_TRUE(recebe());
    EXPECT_EQ(notasEntrada(), 1);
    EXPECT_FALSE(std::filesystem::exists(pasta / "x.xml"));
    EXPECT_FALSE(std::filesystem::exists(pasta.caminho().parent_path() / "x.xml"));
    EXPECT_TRUE(std::filesystem::exists(pasta / "tmp" / ".._.._x (2).xml"));
    EXPECT_TRUE(std::filesystem::exists(pasta / "tmp" / "igual (500).xml"));
    EXPECT_TRUE(contem(journal.textos(), "ERRO NA DESCOMPACTAÇÃO - bomba.zip"));
    EXPECT_FALSE(std::filesystem::exists(pasta / "tmp" / "zip" / "zero.xml"));
    EXPECT_EQ(resumo.mensagens, 5);
    EXPECT_EQ(s.quantas(usuario), 5);
    for (const auto& entrada : std::filesystem::recursive_directory_iterator(pasta.caminho())) {
        SCOPED_TRACE(entrada.path().string());
        const auto relativo = std::filesystem::relative(entrada.path(), pasta.caminho()).string();
        EXPECT_TRUE(relativo.rfind("tmp", 0) == 0 || relativo.rfind("teste.fdb", 0) == 0 ||
                    relativo.find(".zip") != std::string::npos ||
                    relativo.find(".xml") == std::string::npos);
    }
}

TEST_F(RecebimentoEmailTest, SenhaErradaEServidorNaoConfiavelSaoRecusadosSemMostrarASenha) {
    const auto& s = servidoresCorreio();
    const std::string usuario = s.novoUsuario();
    s.entrega(usuario, mensagem("x", {anexo("nota.xml", notaPara())}));
    struct Caso {
        const char* nome;
        std::string senha;
        std::string arquivoCA;
    };
    for (const Caso& c : {Caso{"senha errada", "errada-XyZ-123", s.arquivoCA},
                          Caso{"CA desconhecida", s.senhaDe(usuario), ""}}) {
        SCOPED_TRACE(c.nome);
        CaixaEntrada caixa = s.caixa(usuario, true, true, false);
        caixa.POP3Password = c.senha;
        config.Entradas = {caixa};
        config.Saidas.EmailCAFile = c.arquivoCA;
        EXPECT_TRUE(recebe());
        EXPECT_EQ(resumo.falhas, 1);
        EXPECT_TRUE(contem(journal.textos(), "Erro   : [" + usuario + "] "));
        for (const auto& l : journal.textos()) EXPECT_EQ(l.find(c.senha), std::string::npos) << l;
        for (const auto& e : prompt.erros) EXPECT_EQ(e.find(c.senha), std::string::npos) << e;
        const auto logs = conexao().consulta("SELECT ds_log FROM snfetl");
        for (const auto& linha : logs.linhas) {
            EXPECT_EQ(bytesDe(linha[0]).find(c.senha), std::string::npos);
        }
        EXPECT_EQ(notasEntrada(), 0);
        EXPECT_EQ(s.quantas(usuario), 1);
    }
}

TEST_F(RecebimentoEmailTest, InicioAlemDoTotalSoConectaEDesconecta) {
    const auto& s = servidoresCorreio();
    const std::string usuario = s.novoUsuario();
    s.entrega(usuario, mensagem("x", {anexo("nota.xml", notaPara())}));
    config.Entradas = {s.caixa(usuario, true, true, false)};
    RecebimentoEmail r(ambiente, journal, ofertaEmail(ambiente, nullptr), parar);
    EXPECT_TRUE(r.recebeEmails(kTodasContas, 10));
    EXPECT_TRUE(contem(journal.textos(), "Conexão estabelecida..."));
    EXPECT_TRUE(contem(journal.textos(), "Conexão finalizada..."));
    EXPECT_EQ(notasEntrada(), 0);
}

// A run killed midway (after the first message's note was committed and the
// message marked for removal) leaves every message on the server; the next
// run files each document exactly once. The killed runs are children forked
// before this process opens any mail connection of its own: a child forked
// after that inherits the parent's TLS state and its connections stall.
TEST(RecebimentoEmailMorto, ProcessoMortoNoMeioNaoPerdeNemDuplicaDocumentos) {
    const auto& s = servidoresCorreio();
    struct Caso {
        bool imap;
        teste::PastaTemporaria pasta;
        std::string usuario;
    };
    Caso casos[] = {{true, {}, s.novoUsuario()}, {false, {}, s.novoUsuario()}};
    for (auto& c : casos) {
        gerador::GeradorDocumentos g{c.imap ? 7u : 8u};
        for (int i = 0; i < 3; ++i) {
            gerador::OpcoesNFe o;
            o.destinatario = kEmpresa;
            s.entrega(c.usuario,
                      mensagem("nota " + std::to_string(i), {anexo("nota.xml", g.geraNFe(o).xml)}));
        }
    }
    auto executa = [&](const Caso& c, bool morrer) {
        const auto banco = c.pasta / "teste.fdb";
        auto conexao = Conexao::abre(configuraConexao(0, banco.string(), "SYSDBA", "masterkey"));
        Configuracao config;
        config.Empresas.push_back({kEmpresa, "EMPRESA"});
        config.Processamento.DirTemp = (c.pasta / "tmp").string();
        config.Saidas.EmailCAFile = s.arquivoCA;
        CaixaEntrada caixa = s.caixa(c.usuario, c.imap, true, false);
        caixa.DelMsg = true;
        config.Entradas = {caixa};
        ModosExecucao modos;
        teste::PromptGravado prompt;
        bool gerouLog = false;
        AmbienteIntake ambiente{*conexao, config, modos, prompt, gerouLog};
        teste::JournalGravado journal;
        std::atomic<bool> parar{false};
        int ofertas = 0;
        Oferta base = ofertaEmail(ambiente, nullptr);
        Oferta oferta = [&](const std::filesystem::path& nome) {
            if (morrer && ++ofertas == 2) ::_exit(9);  // as a kill would: nothing runs after
            return base(nome);
        };
        RecebimentoEmail r(ambiente, journal, oferta, parar);
        r.recebeEmails(kTodasContas);
        return conexao->inteiro("SELECT COUNT(*) FROM snfetne");
    };
    // Each database is made by its child: the parent touches the engine
    // only after the children are gone.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.imap ? "IMAP" : "POP3");
        const pid_t filho = ::fork();
        if (filho == 0) {
            const auto banco = c.pasta / "teste.fdb";
            Conexao::criaBancoFirebird(banco.string(), "SYSDBA", "masterkey");
            {
                auto conexao =
                    Conexao::abre(configuraConexao(0, banco.string(), "SYSDBA", "masterkey"));
                RelatorioEstrutura relatorio;
                criaEstrutura(*conexao, relatorio);
                atualizaCampos(*conexao, relatorio);
            }
            executa(c, true);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(filho, &status, 0), filho);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_EQ(WEXITSTATUS(status), 9);
        EXPECT_EQ(s.quantas(c.usuario), 3);
    }
    for (const auto& c : casos) {
        SCOPED_TRACE(c.imap ? "IMAP" : "POP3");
        EXPECT_EQ(executa(c, false), 3);
        auto conexao = Conexao::abre(
            configuraConexao(0, (c.pasta / "teste.fdb").string(), "SYSDBA", "masterkey"));
        EXPECT_EQ(conexao->inteiro("SELECT COUNT(DISTINCT nr_chave) FROM snfetne"), 3);
    }
}

}  // namespace
}  // namespace fiscora
