/*
 * Starts one Dovecot and one SMTP script per test program, on first use, and hands tests fresh
 * mailboxes in the maildirs both servers share. The anonymous-namespace `inicia()` writes the user
 * list and the Dovecot configuration into a folder kept by a function-local static, spawns both
 * servers, and waits until every port answers. `servidoresCorreio()` runs that once and returns
 * the same record afterwards. The member functions then read and write the maildirs directly:
 * `novoUsuario` takes the next of the pre-written users, `entrega` drops a message in, and
 * `mensagens`/`quantas` read what is there. Under root every file made here is handed to uid/gid
 * 65534, which the servers run as.
 */
#include "mail/servidores_correio_teste.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "support/servidores/pki_teste.h"
#include "support/pasta_temporaria.h"
#include "support/portas_loopback.h"

extern char** environ;

namespace fiscora::teste {
namespace {

// Enough for every test of one program and the benchmark.
constexpr int kUsuarios = 200;

// Example: with pid 4242 and n = 7 the name is "u4242x7", and its password is "senha-u4242x7".
std::string nomeUsuario(int n) {
    return "u" + std::to_string(::getpid()) + "x" + std::to_string(n);
}

// posix_spawnp looks up argv[0] in PATH and gives the child this process's environment. The char
// pointers point into `argumentos`, so the vector must outlive the call. A nonzero return becomes
// an exception naming the program.
pid_t inicia(const std::vector<std::string>& argumentos) {
    std::vector<char*> argv;
    for (const auto& a : argumentos) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        throw std::runtime_error("não foi possível iniciar " + argumentos[0]);
    }
    return pid;
}

// Root runs Dovecot's processes as nobody; anyone else as themselves.
struct Dono {
    uid_t uid;
    gid_t gid;
    bool trocar;
};

// Under root the ids are 65534/65534 and `trocar` is true; otherwise they are the effective ids
// and no ownership is changed.
Dono dono() {
    if (::geteuid() == 0) return {65534, 65534, true};
    return {::geteuid(), ::getegid(), false};
}

// Does nothing unless running as root, so non-root runs need no privileges; a failed chown throws.
void daAoDono(const std::filesystem::path& p) {
    const Dono d = dono();
    if (d.trocar) {
        if (::chown(p.c_str(), d.uid, d.gid) != 0) throw std::runtime_error("chown " + p.string());
    }
}

// Held by a function-local static that is first built after `pastaServidores()`, so at exit it is
// destroyed first. Each server gets SIGTERM and is reaped before the folder object goes.
struct Processos {
    std::vector<pid_t> pids;
    ~Processos() {
        for (pid_t p : pids) {
            ::kill(p, SIGTERM);
            ::waitpid(p, nullptr, 0);
        }
    }
};

Processos& processos() {
    static Processos p;
    return p;
}

PastaTemporaria& pastaServidores() {
    static PastaTemporaria p;
    return p;
}

std::mutex& travaUsuarios() {
    static std::mutex m;
    return m;
}

// An empty folder means INBOX, the user's maildir root. Otherwise the maildir++ dot form is used:
// user "u1x2", folder "Arquivo" gives pasta/mail/u1x2/.Arquivo.
std::filesystem::path pastaMaildir(const ServidoresCorreio& s, const std::string& usuario,
                                   const std::string& pasta) {
    auto p = s.pasta / "mail" / usuario;
    if (!pasta.empty()) p /= "." + pasta;
    return p;
}

// The "" entry creates and chowns the folder itself, before its tmp, new and cur.
// create_directories leaves existing ones alone, so calling this again is harmless.
void criaMaildir(const std::filesystem::path& p) {
    for (const char* sub : {"", "tmp", "new", "cur"}) {
        std::filesystem::create_directories(p / sub);
        daAoDono(p / sub);
    }
}

ServidoresCorreio inicia() {
    ServidoresCorreio s;
    s.pasta = pastaServidores().caminho();
    // 0755 lets the servers, when they run as another user, reach the files inside.
    std::filesystem::permissions(s.pasta, std::filesystem::perms(0755));
    const PkiTeste& pki = pkiTeste();
    s.arquivoCA = pki.caPem.string();
    // Six ports, one per listener, all filled before any configuration is written.
    for (int* p : {&s.imap, &s.imaps, &s.pop3, &s.pop3s, &s.smtp, &s.smtps}) *p = portaLivre();

    const Dono d = dono();
    for (const char* sub : {"mail", "home", "run", "state"}) {
        std::filesystem::create_directories(s.pasta / sub);
        // "run" keeps its current owner; the other three are handed to the servers' user.
        if (std::string(sub) != "run") daAoDono(s.pasta / sub);
    }
    {
        // Every user the tests will take, written before Dovecot starts: it
        // reads the file again at most once a second, so a user added later
        // could be refused for a while.
        std::ofstream senhas(s.pasta / "passwd");
        for (int i = 1; i <= kUsuarios; ++i) {
            const std::string nome = nomeUsuario(i);
            senhas << nome << ":{PLAIN}" << ServidoresCorreio::senhaDe(nome) << "\n";
        }
    }
    std::filesystem::permissions(s.pasta / "passwd", std::filesystem::perms(0644));
    // Without root, USER from the environment is used, or an empty string when it is unset.
    const std::string usuarioInterno =
        d.trocar ? "nobody" : std::string(::getenv("USER") ? ::getenv("USER") : "");
    std::ofstream conf(s.pasta / "dovecot.conf");
    const auto P = [&s](const char* nome) { return (s.pasta / nome).string(); };
    conf << "protocols = imap pop3\n"
         << "listen = 127.0.0.1\n"
         << "base_dir = " << P("run") << "\n"
         << "state_dir = " << P("state") << "\n"
         << "log_path = " << P("dovecot.log") << "\n"
         << "ssl = yes\n"
         << "ssl_cert = <" << pki.servidor.certPem.string() << "\n"
         << "ssl_key = <" << pki.servidor.chavePem.string() << "\n"
         << "ssl_min_protocol = TLSv1.2\n"
         << "disable_plaintext_auth = no\n"
         << "auth_mechanisms = plain login\n"
         << "first_valid_uid = 0\n"
         << "mail_location = maildir:" << P("mail") << "/%u\n"
         << "passdb {\n  driver = passwd-file\n  args = scheme=PLAIN " << P("passwd") << "\n}\n"
         << "userdb {\n  driver = static\n  args = uid=" << d.uid << " gid=" << d.gid
         << " home=" << P("home") << "/%u\n}\n"
         << "namespace inbox {\n  inbox = yes\n  separator = /\n}\n"
         << "service imap-login {\n  chroot =\n"
         << "  inet_listener imap {\n    port = " << s.imap << "\n  }\n"
         << "  inet_listener imaps {\n    port = " << s.imaps << "\n    ssl = yes\n  }\n}\n"
         << "service pop3-login {\n  chroot =\n"
         << "  inet_listener pop3 {\n    port = " << s.pop3 << "\n  }\n"
         << "  inet_listener pop3s {\n    port = " << s.pop3s << "\n    ssl = yes\n  }\n}\n"
         << "service anvil {\n  chroot =\n}\n"
         << "pop3_uidl_format = %08Xu%08Xv\n";
    if (d.trocar) {
        conf << "default_internal_user = nobody\ndefault_internal_group = nogroup\n"
             << "default_login_user = nobody\n";
    } else {
        conf << "default_internal_user = " << usuarioInterno << "\n"
             << "default_login_user = " << usuarioInterno << "\n";
    }
    conf.close();

    // Dovecot runs in the foreground (-F) so its pid stays the one the destructor signals.
    processos().pids.push_back(inicia({"dovecot", "-F", "-c", P("dovecot.conf")}));
    // The SMTP script gets the same passwd file and mail folder. Its last two arguments are the
    // ids to own delivered files, or -1 when not root.
    processos().pids.push_back(
        inicia({"/usr/bin/python3", std::string(FISCORA_DADOS_CORREIO) + "/smtp_teste.py",
                pki.servidor.certPem.string(), pki.servidor.chavePem.string(), P("passwd"),
                P("mail"), std::to_string(s.smtp), std::to_string(s.smtps),
                std::to_string(d.trocar ? static_cast<long>(d.uid) : -1L),
                std::to_string(d.trocar ? static_cast<long>(d.gid) : -1L)}));

    // One 30-second budget covers all six ports, checked in order and polled every 50 ms until
    // `atende` is true.
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (int porta : {s.imap, s.imaps, s.pop3, s.pop3s, s.smtp, s.smtps}) {
        while (!atende(porta)) {
            if (std::chrono::steady_clock::now() > limite) {
                throw std::runtime_error("os servidores de e-mail de teste não responderam");
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    return s;
}

}  // namespace

// The lock serializes taking a number and creating the maildir. The counter is never reset, so a
// name is handed out once per process. The 201st call throws, because only users 1..200 were
// written to passwd.
std::string ServidoresCorreio::novoUsuario() const {
    static std::atomic<int> proximo{0};
    std::lock_guard trava(travaUsuarios());
    const int n = ++proximo;
    if (n > kUsuarios) throw std::runtime_error("usuários de teste esgotados");
    const std::string nome = nomeUsuario(n);
    criaMaildir(pasta / "mail" / nome);
    return nome;
}

void ServidoresCorreio::entrega(const std::string& usuario, const std::string& mensagem,
                                const std::string& nomePasta) const {
    // Shared by all calls and atomic, so concurrent deliveries get distinct file names.
    static std::atomic<int> sequencia{0};
    const auto p = pastaMaildir(*this, usuario, nomePasta);
    criaMaildir(p);
    if (!nomePasta.empty()) {
        // Dovecot lists a maildir++ folder once it holds this marker.
        std::ofstream(p / "maildirfolder");
        daAoDono(p / "maildirfolder");
    }
    // The first field is 1700000000 plus the counter, zero-padded to ten digits, so sorting by
    // file name follows delivery order within the process.
    char nome[64];
    std::snprintf(nome, sizeof nome, "%010d.M%06dP%d.teste", 1'700'000'000 + ++sequencia,
                  sequencia.load(), static_cast<int>(::getpid()));
    // The message is written under tmp and then renamed into new, so a server scanning new never
    // sees a partly written file.
    const auto provisorio = p / "tmp" / nome;
    {
        std::ofstream saida(provisorio, std::ios::binary);
        saida << mensagem;
    }
    daAoDono(provisorio);
    std::filesystem::rename(provisorio, p / "new" / nome);
}

std::vector<std::string> ServidoresCorreio::mensagens(const std::string& usuario,
                                                      const std::string& nomePasta) const {
    // A missing user or folder makes both iterations fail through `ec` and yield nothing, so the
    // result is empty rather than an exception.
    const auto p = pastaMaildir(*this, usuario, nomePasta);
    std::vector<std::filesystem::path> arquivos;
    for (const char* sub : {"new", "cur"}) {
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(p / sub, ec)) {
            arquivos.push_back(e.path());
        }
    }
    // Files from new and cur are merged and sorted by file name alone, whatever their subfolder.
    std::sort(arquivos.begin(), arquivos.end(),
              [](const auto& a, const auto& b) { return a.filename() < b.filename(); });
    std::vector<std::string> conteudos;
    for (const auto& a : arquivos) {
        std::ifstream in(a, std::ios::binary);
        conteudos.emplace_back(std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>());
    }
    return conteudos;
}

// Reads every message in full only to count them.
int ServidoresCorreio::quantas(const std::string& usuario, const std::string& nomePasta) const {
    return static_cast<int>(mensagens(usuario, nomePasta).size());
}

CaixaEntrada ServidoresCorreio::caixa(const std::string& usuario, bool comImap, bool ssl,
                                      bool tls) const {
    CaixaEntrada c;
    c.POP3Host = "127.0.0.1";
    c.POP3User = usuario;
    c.POP3Password = senhaDe(usuario);
    c.IMAP = comImap;
    c.SSL = ssl;
    c.TLS = tls;
    c.POP3Port = comImap ? (ssl ? imaps : imap) : (ssl ? pop3s : pop3);
    return c;
}

// The local static's initialization runs once even under concurrent first calls. If it throws, the
// next call tries again.
const ServidoresCorreio& servidoresCorreio() {
    static const ServidoresCorreio s = inicia();
    return s;
}

}  // namespace fiscora::teste
