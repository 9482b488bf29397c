#include "output/servidor_ftp_teste.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>
#include <vector>

#include "support/servidores/pki_teste.h"
#include "support/executa_cons.h"
#include "support/pasta_temporaria.h"
#include "support/portas_loopback.h"

extern char** environ;

namespace fiscora::teste {
namespace {

// Owns the spawned server's pid. Its destruction at program exit sends SIGTERM and reaps the
// child, and a pid of 0 means there is nothing to stop.
struct Processo {
    pid_t pid = 0;
    ~Processo() {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
    }
};

ServidorFtp sobe() {
    static PastaTemporaria pasta;
    static Processo processo;
    ServidorFtp s;
    s.raiz = pasta / "home";
    std::filesystem::create_directories(s.raiz / "backups");
    // Under root the server runs its sessions as nobody, who must write there.
    for (const auto& p : {pasta.caminho(), s.raiz, s.raiz / "backups"}) ::chmod(p.c_str(), 0777);
    const PkiTeste& pki = pkiTeste();
    s.arquivoCA = pki.caPem.string();
    s.porta = portaLivre();

    const bool root = ::geteuid() == 0;
    // Outside root, the virtual user maps to the running user's ids, so the server reads and
    // writes the home as that user.
    const std::string uid = root ? "65534" : std::to_string(::geteuid());
    const std::string gid = root ? "65534" : std::to_string(::getegid());
    const std::string senhas = (pasta / "pureftpd.passwd").string();
    const std::string base = (pasta / "pureftpd.pdb").string();
    // The password is fed twice, for the prompt and its confirmation, and each value is quoted for
    // the shell. -F names the database file that the server later opens through "puredb:".
    const std::string criaUsuario =
        "(echo " + aspasShell(s.senha) + "; echo " + aspasShell(s.senha) + ") | pure-pw useradd " +
        aspasShell(s.usuario) + " -u " + uid + " -g " + gid + " -d " + aspasShell(s.raiz.string()) +
        " -f " + aspasShell(senhas) + " -m -F " + aspasShell(base) + " >/dev/null";
    if (std::system(criaUsuario.c_str()) != 0) {
        throw std::runtime_error("pure-pw não criou o usuário do servidor FTP de teste");
    }
    // The passive range runs from a free port to 50 above it. Only the first port was found free.
    const int passivas = portaLivre();
    std::vector<std::string> argumentos = {
        "pure-ftpd",
        "-S",
        "127.0.0.1," + std::to_string(s.porta),
        "-l",
        "puredb:" + base,
        "-E",
        "-A",
        "-u",
        "1",
        "-Y",
        "1",
        "-2",
        pki.servidor.certPem.string() + "," + pki.servidor.chavePem.string(),
        "-p",
        std::to_string(passivas) + ":" + std::to_string(passivas + 50)};
    std::vector<char*> argv;
    // The pointers point into the strings in argumentos, which must outlive the spawn. The closing
    // null ends the list, as posix_spawnp requires.
    for (auto& a : argumentos) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (::posix_spawnp(&processo.pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        throw std::runtime_error("não foi possível iniciar pure-ftpd");
    }
    // Polls the control port every 50 ms and gives up after 30 seconds, so a server that never
    // answers fails the test.
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!atende(s.porta)) {
        if (std::chrono::steady_clock::now() > limite) {
            throw std::runtime_error("o servidor FTP de teste não respondeu");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return s;
}

}  // namespace

// The local static is built once even with several threads. If sobe() throws, the next call tries
// again, though the same folder and Processo statics are reused.
const ServidorFtp& servidorFtp() {
    static const ServidorFtp s = sobe();
    return s;
}

}  // namespace fiscora::teste
