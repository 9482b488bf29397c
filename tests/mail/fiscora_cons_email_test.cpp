// FiscoraCons's mail commands end to end: the real binary, a temporary
// installation whose mailbox and SMTP server are the tests' own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/chave_segredo.h"
#include "core/codificador_segredo.h"
#include "core/segredo_no_ini.h"
#include "db/conexao.h"
#include "gerador_documentos.h"
#include "mail/mensagem_teste.h"
#include "mail/servidores_correio_teste.h"
#include "support/executa_cons.h"
#include "support/pasta_temporaria.h"

// posix_spawn is handed environ, so the spawned binary sees the same environment variables as the
// test.
extern char** environ;

namespace fiscora {
namespace {

using teste::servidoresCorreio;

// Written as CNPJ0 in the ini and used as the recipient of generated notes, so the notes belong to
// this installation.
constexpr const char* kEmpresa = "11222333000181";

class FiscoraConsEmail : public ::testing::Test {
protected:
    // Each test gets a fresh mailbox and an ini holding that mailbox's password.
    FiscoraConsEmail() {
        const auto& s = servidoresCorreio();
        caixa = s.novoUsuario();
        escreveIni(s.senhaDe(caixa));
    }

    // Rewrites the whole ini in pasta. The password is encoded with kChavePadrao, converted by
    // segredoParaIni, and serves both the IMAP mailbox (SSL on the imaps port, DelMsg on) and
    // SMTP. entradas lands inside [Entradas] before [Saidas], while processamento goes after
    // [Saidas] and must therefore open its own section.
    void escreveIni(const std::string& senha, const std::string& processamento = "",
                    const std::string& entradas = "") {
        const auto& s = servidoresCorreio();
        const std::string segredo = segredoParaIni(codifica(senha, kChavePadrao));
        pasta.escreve("kvoDEdA.ini",
                      "[DB]\nDatabase=" + (pasta / "fiscora.fdb").string() +
                          "\n[Empresas]\nCNPJ0=" + std::string(kEmpresa) +
                          "\nRazao0=Empresa\n"
                          "[Entradas]\nPOP3Host0=127.0.0.1\nPOP3Port0=" +
                          std::to_string(s.imaps) + "\nPOP3User0=" + caixa + "\nPOP3Password0=" +
                          segredo + "\nIMAP0=1\nSSL0=1\nDelMsg0=1\n" + entradas +
                          "[Saidas]\nSMTPHost=127.0.0.1\nSMTPPort=" + std::to_string(s.smtp) +
                          "\nSMTPUser=" + caixa + "\nSMTPPassword=" + segredo +
                          "\nTLS=1\nAuth=1\nEmailCAFile=" + s.arquivoCA + "\n" + processamento);
    }

    using Saida = teste::SaidaCons;
    // Runs the FISCORA_CONS binary against pasta, with saidas also passed in. The result carries
    // the status, out and err that the tests check.
    Saida cons(const std::vector<std::string>& args) const {
        return teste::executaCons(FISCORA_CONS, pasta, args, saidas);
    }

    // Runs `email receber` with its output read as it comes, and kills it
    // (SIGKILL: nothing of its own runs after) when a line holding `gatilho`
    // appears for the `vez`-th time. Whether it was killed there.
    bool recebeEMataNa(const std::string& gatilho, int vez) const {
        int tubo[2];
        if (::pipe(tubo) != 0) return false;
        posix_spawn_file_actions_t acoes;
        posix_spawn_file_actions_init(&acoes);
        // Stdout goes to the pipe's write end, the child drops the read end, and stderr goes to
        // /dev/null, so only stdout lines are matched.
        posix_spawn_file_actions_adddup2(&acoes, tubo[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&acoes, tubo[0]);
        posix_spawn_file_actions_addopen(&acoes, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        const std::string programa = FISCORA_CONS, dir = pasta.caminho().string();
        std::vector<std::string> args{programa, "--dir", dir, "email", "receber"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        const bool iniciou =
            ::posix_spawn(&pid, programa.c_str(), &acoes, nullptr, argv.data(), environ) == 0;
        posix_spawn_file_actions_destroy(&acoes);
        ::close(tubo[1]);
        bool morto = false;
        // With the parent's copy of the write end closed, fgets ends when the child's output ends.
        // A failed spawn skips the loop, and the method returns false.
        if (FILE* saida = ::fdopen(tubo[0], "r")) {
            char linha[4096];
            int vistas = 0;
            while (iniciou && std::fgets(linha, sizeof linha, saida) != nullptr) {
                if (std::string(linha).find(gatilho) != std::string::npos && ++vistas == vez) {
                    ::kill(pid, SIGKILL);
                    morto = true;
                    break;
                }
            }
            std::fclose(saida);
        }
        // The child is reaped whether it was killed or ran to its end.
        if (iniciou) ::waitpid(pid, nullptr, 0);
        return morto;
    }

    // Opens the installation's database file directly and returns the single integer the query
    // yields.
    std::int64_t conta(const char* sql) const {
        auto conexao = Conexao::abre(
            configuraConexao(0, (pasta / "fiscora.fdb").string(), "SYSDBA", "masterkey"));
        return conexao->inteiro(sql);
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

    // receber files the delivered note and, with DelMsg0=1, empties the mailbox. enviar then mails
    // the stored XML under the export's name and removes tmp/email.
    const auto recebe = cons({"email", "receber"});
    EXPECT_EQ(recebe.status, 0) << recebe;
    EXPECT_NE(recebe.out.find("PROCESSADO    - nota.xml"), std::string::npos) << recebe.out;
    EXPECT_EQ(s.quantas(caixa), 0);

    const std::string destino = s.novoUsuario();
    const auto envia = cons({"email", "enviar", "--para", destino + "@local.teste", nota.chave});
    EXPECT_EQ(envia.status, 0) << envia;
    EXPECT_NE(envia.out.find("Email enviado com sucesso !"), std::string::npos);
    ASSERT_EQ(s.quantas(destino), 1);
    // Named as the export names it (NMXML 0: protocol, layout version, kind).
    EXPECT_NE(s.mensagens(destino)[0].find("_v4.00-procNFe.xml"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(pasta / "tmp" / "email"));

    // Without --para the command exits with 2. With a key that was never imported it exits with 1,
    // and tmp/email is still gone afterwards.
    EXPECT_EQ(cons({"email", "enviar", nota.chave}).status, 2);
    EXPECT_EQ(
        cons({"email", "enviar", "--para", "a@b.c", "00000000000000000000000000000000000000000000"})
            .status,
        1);
    EXPECT_FALSE(std::filesystem::exists(pasta / "tmp" / "email"));
}

// As the desktop's "Enviar por Email" with "Gerar PDF" and packing: the
// note's XML and its DANFE, under the export's names, in one Fiscora.zip.
TEST_F(FiscoraConsEmail, EnviarComPdfECompactaMandaUmZipComOXmlEODanfe) {
    const auto& s = servidoresCorreio();
    ASSERT_EQ(cons({"init"}).status, 0);
    gerador::OpcoesNFe o;
    o.destinatario = kEmpresa;
    const auto nota = gerador::GeradorDocumentos(9).geraNFe(o);
    pasta.escreve("nota.xml", nota.xml);
    // This note arrives through the import command rather than the mailbox.
    ASSERT_EQ(cons({"import", (pasta / "nota.xml").string()}).status, 0);

    const std::string destino = s.novoUsuario();
    const auto envia = cons(
        {"email", "enviar", "--para", destino + "@local.teste", "--pdf", "--compacta", nota.chave});
    EXPECT_EQ(envia.status, 0) << envia;
    ASSERT_EQ(s.quantas(destino), 1);
    saidas.escreve("recebida.eml", s.mensagens(destino)[0]);
    // Python opens the received message and prints each attachment's name followed by its sorted
    // zip entries. The output is redirected to zip.txt so it can be read back.
    const std::string cmd =
        "/usr/bin/python3 -c \"import sys,io,zipfile,email,email.policy;"
        "m=email.message_from_binary_file(open(sys.argv[1],'rb'),policy=email.policy.default);"
        "[print(p.get_filename()+': '+' '.join(sorted(zipfile.ZipFile(io.BytesIO("
        "p.get_content())).namelist()))) for p in m.iter_attachments()]\" " +
        (saidas / "recebida.eml").string() + " > " + (saidas / "zip.txt").string();
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const std::string lista = saidas.le("zip.txt");
    // The first attachment must be Fiscora.zip, and its entries must include both the PDF and the
    // XML under the export's names.
    EXPECT_EQ(lista.rfind("Fiscora.zip: ", 0), 0u) << lista;
    EXPECT_NE(lista.find("_v4.00-procNFe.pdf"), std::string::npos) << lista;
    EXPECT_NE(lista.find("_v4.00-procNFe.xml"), std::string::npos) << lista;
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

    // With Processar=1 in its own section after [Saidas], the next cycle consumes the message and
    // stores the note.
    escreveIni(s.senhaDe(caixa), "[Processamento]\nProcessar=1\n");
    const auto ciclo = cons({"ciclo"});
    EXPECT_EQ(ciclo.status, 0) << ciclo;
    EXPECT_EQ(s.quantas(caixa), 0);
    // The note is on file: its stored XML can be mailed.
    const std::string destino = s.novoUsuario();
    EXPECT_EQ(cons({"email", "enviar", "--para", destino + "@local.teste", nota.chave}).status, 0);
    EXPECT_EQ(s.quantas(destino), 1);
}

// Killed while reading (nothing committed yet) and again after committing
// and moving everything but before the expunge, then run to the end: every
// note filed once, every message moved once, none lost to UnRead.
TEST_F(FiscoraConsEmail, ColheitaMortaDuasVezesNaoPerdeNemDuplicaNotasNemMensagens) {
    const auto& s = servidoresCorreio();
    ASSERT_EQ(cons({"init"}).status, 0);
    // UnRead0=1 and MoveTo0=Arquivo make the harvest move each message to Arquivo. The extra
    // delivery only creates that folder, so its count is taken as the baseline.
    escreveIni(s.senhaDe(caixa), "", "UnRead0=1\nMoveTo0=Arquivo\n");
    s.entrega(caixa, "", "Arquivo");  // creates the folder
    const int arquivadas = s.quantas(caixa, "Arquivo");
    constexpr int kMensagens = 8;
    gerador::GeradorDocumentos gerador(17);
    // Eight messages, each carrying a distinct note from the seeded generator.
    for (int i = 0; i < kMensagens; ++i) {
        gerador::OpcoesNFe o;
        o.destinatario = kEmpresa;
        s.entrega(caixa, teste::mensagem("NF-e " + std::to_string(i),
                                         {teste::anexo("nota.xml", gerador.geraNFe(o).xml)}));
    }

    // The first kill falls on the third processed note, before any commit. The second falls on the
    // expunge announcement, after the commit and the moves.
    ASSERT_TRUE(recebeEMataNa("PROCESSADO    - nota.xml", 3));
    ASSERT_TRUE(recebeEMataNa("[IMAP] Aguarde, excluindo mensagens marcadas...", 1));
    const auto ultima = cons({"email", "receber"});
    EXPECT_EQ(ultima.status, 0) << ultima;

    // COUNT(*) and COUNT(DISTINCT nr_chave) both equal to eight rule out a note filed twice. The
    // emptied inbox and Arquivo grown by exactly eight rule out a message lost or moved twice.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM snfetne"), kMensagens);
    EXPECT_EQ(conta("SELECT COUNT(DISTINCT nr_chave) FROM snfetne"), kMensagens);
    EXPECT_EQ(s.quantas(caixa), 0);
    EXPECT_EQ(s.quantas(caixa, "Arquivo"), arquivadas + kMensagens);
}

TEST_F(FiscoraConsEmail, PerguntaNoConsoleQuebraALinhaSemRetornoDeCarro) {
    const auto& s = servidoresCorreio();
    ASSERT_EQ(cons({"init"}).status, 0);
    // DelTodasMsg0=1 makes receber ask a question on the console. Its lines must be joined by a
    // bare LF, and no carriage return may appear in either stream.
    escreveIni(s.senhaDe(caixa), "", "DelTodasMsg0=1\n");
    const auto recebe = cons({"email", "receber"});
    EXPECT_EQ(recebe.status, 0) << recebe;
    EXPECT_NE(recebe.out.find("está marcada.\nEmail: " + caixa + "\nDeseja"), std::string::npos)
        << recebe.out;
    EXPECT_EQ((recebe.out + recebe.err).find('\r'), std::string::npos);
}

TEST_F(FiscoraConsEmail, SenhaErradaFalhaSemAparecerNaSaida) {
    ASSERT_EQ(cons({"init"}).status, 0);
    // The ini now holds a wrong password for both IMAP and SMTP.
    escreveIni("segredo-errado-Zq9");
    const auto recebe = cons({"email", "receber"});
    EXPECT_EQ(recebe.status, 1);
    // The mailbox error is reported under the mailbox name, and the password never shows in out or
    // err.
    EXPECT_NE(recebe.out.find("Erro   : [" + caixa + "] "), std::string::npos) << recebe.out;
    EXPECT_EQ((recebe.out + recebe.err).find("segredo-errado-Zq9"), std::string::npos);
    // Any existing file can be attached with --arquivo, here the ini itself. The send fails at
    // login with status 1 and the connection message on stderr, again without the password.
    const auto envia = cons({"email", "enviar", "--para", "x@local.teste", "--arquivo",
                             (pasta / "kvoDEdA.ini").string()});
    EXPECT_EQ(envia.status, 1);
    EXPECT_NE(envia.err.find("Erro na conexão ou autenticação: "), std::string::npos) << envia.err;
    EXPECT_EQ((envia.out + envia.err).find("segredo-errado-Zq9"), std::string::npos);
}

}  // namespace
}  // namespace fiscora
