/*
 * Builds the test PKI by running the openssl command in a fresh temporary folder. Pki spawns
 * openssl with a filtered environment, makes keys and reads serials; Autoridade keeps an `openssl
 * ca` database and issues certificates from CSRs; the servidor and cliente helpers combine both
 * into server certificates and PKCS#12 client bundles. criaPki creates two authorities and every
 * certificate in one pass, and pkiTeste keeps the result in a function-local static whose
 * destructor removes the folder at process exit.
 */
#include "pki_teste.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace fiscora::teste {
namespace {

namespace fs = std::filesystem;

// The openssl tools read passwords from this variable, never from their
// command line.
constexpr const char* kVariavelSenha = "FISCORA_PKI_SENHA";

// A missing or unreadable file yields an empty string rather than an error.
std::string leArquivo(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is checked after writing, so a failed open or write throws naming the path.
void escreveArquivo(const fs::path& p, std::string_view conteudo) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << conteudo;
    if (!out) throw std::runtime_error("PKI de teste: nao gravou " + p.string());
}

// Holds the working folder; every openssl call writes its stdout to the same saida.txt there and
// appends its stderr to openssl.log, so each result is read back before openssl() returns.
class Pki {
public:
    explicit Pki(fs::path pasta) : pasta_(std::move(pasta)), log_(pasta_ / "openssl.log") {}

    // Runs `openssl` with the given arguments, its output kept in a log file
    // of the folder; `senha`, when given, reaches it through the environment.
    std::string openssl(const std::vector<std::string>& argumentos,
                        const std::string& senha = {}) const {
        std::vector<std::string> args{"openssl"};
        args.insert(args.end(), argumentos.begin(), argumentos.end());
        std::vector<char*> argv;
        // argv points into `args`, which stays alive through the spawn; the trailing nullptr ends
        // the array as posix_spawnp requires.
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);

        std::vector<std::string> ambiente;
        // Each inherited variable whose text starts with the password variable's name is dropped,
        // so a stale value never reaches openssl; the variable is added back only when `senha` is
        // given.
        for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
            if (std::strncmp(*e, kVariavelSenha, std::strlen(kVariavelSenha)) != 0) {
                ambiente.emplace_back(*e);
            }
        }
        if (!senha.empty()) ambiente.push_back(std::string(kVariavelSenha) + "=" + senha);
        std::vector<char*> envp;
        for (auto& e : ambiente) envp.push_back(e.data());
        envp.push_back(nullptr);

        const fs::path saida = pasta_ / "saida.txt";
        posix_spawn_file_actions_t acoes;
        posix_spawn_file_actions_init(&acoes);
        // stdin is /dev/null so openssl never waits for typed input; stdout is truncated on each
        // call while stderr builds up across calls in the log.
        posix_spawn_file_actions_addopen(&acoes, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&acoes, STDOUT_FILENO, saida.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&acoes, STDERR_FILENO, log_.c_str(),
                                         O_WRONLY | O_CREAT | O_APPEND, 0600);
        pid_t pid = 0;
        // posix_spawnp looks openssl up on PATH and reports a failure through its return value,
        // not errno.
        const int erro = posix_spawnp(&pid, "openssl", &acoes, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&acoes);
        if (erro != 0) {
            throw std::runtime_error(std::string("PKI de teste: openssl nao executou: ") +
                                     std::strerror(erro));
        }
        int estado = 0;
        // waitpid is retried when a signal interrupts it; any other failure throws.
        while (waitpid(pid, &estado, 0) < 0) {
            if (errno != EINTR) throw std::runtime_error("PKI de teste: waitpid falhou");
        }
        // Death by signal or a non-zero exit throws with the whole command line and the whole log,
        // which also holds earlier calls' stderr.
        if (!WIFEXITED(estado) || WEXITSTATUS(estado) != 0) {
            std::string comando;
            for (const auto& a : args) comando += a + ' ';
            throw std::runtime_error("PKI de teste: falhou: " + comando + "\n" + leArquivo(log_));
        }
        return leArquivo(saida);
    }

    // RSA where the fiscal profile needs it (the clients sign with RSA-SHA1);
    // the authorities and the servers use EC keys, which are made at once:
    // every test process builds its own PKI.
    fs::path chave(const std::string& nome, bool rsa) const {
        // The key is written unencrypted as "<nome>.key"; a nome with a slash, such as "ca/ca",
        // puts it in that authority's subfolder.
        fs::path p = pasta_ / (nome + ".key");
        if (rsa) {
            openssl({"genpkey", "-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:2048", "-out",
                     p.string()});
        } else {
            openssl({"genpkey", "-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:P-256", "-out",
                     p.string()});
        }
        return p;
    }

    std::string serial(const fs::path& cert) const {
        // openssl prints a line such as "serial=1A2B\n"; what follows '=' with line ends trimmed
        // is kept, giving "1A2B".
        std::string s = openssl({"x509", "-in", cert.string(), "-noout", "-serial"});
        const auto igual = s.find('=');
        if (igual == std::string::npos) throw std::runtime_error("PKI de teste: serial?");
        s.erase(0, igual + 1);
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
        return s;
    }

    const fs::path& pasta() const { return pasta_; }

private:
    fs::path pasta_;
    fs::path log_;
};

// A certificate authority with the database `openssl ca` keeps.
class Autoridade {
public:
    // Builds the `openssl ca` layout in pasta/nome: an empty index, an attribute file that allows
    // repeated subjects, a serial file and the emitidos folder; the configuration is written
    // before the self-signed `req -x509` that makes ca.pem, valid 3650 days with the v3_ca
    // extensions.
    Autoridade(const Pki& pki, const std::string& nome, const std::string& sujeito)
        : pki_(pki), dir_(pki.pasta() / nome) {
        fs::create_directories(dir_ / "emitidos");
        escreveArquivo(dir_ / "index.txt", "");
        escreveArquivo(dir_ / "index.txt.attr", "unique_subject = no\n");
        escreveArquivo(dir_ / "serial", "01\n");
        cnf_ = dir_ / "ca.cnf";
        escreveArquivo(cnf_, configuracao());
        // With nome "ca" this writes pasta/ca/ca.key, the same path the configuration names as
        // private_key, which `openssl ca` reads when signing.
        chave_ = pki.chave(nome + "/ca", false);
        pem_ = dir_ / "ca.pem";
        pki.openssl({"req", "-config", cnf_.string(), "-new", "-x509", "-key", chave_.string(),
                     "-sha256", "-days", "3650", "-subj", sujeito, "-extensions", "v3_ca", "-out",
                     pem_.string()});
    }

    const fs::path& pem() const { return pem_; }

    // Issues a certificate for `chave` with the extensions in `extensoes`
    // (openssl config syntax), valid over [inicio, fim] when given.
    fs::path emite(const std::string& nome, const fs::path& chave, const std::string& sujeito,
                   const std::string& extensoes, const std::string& inicio = {},
                   const std::string& fim = {}) const {
        const fs::path csr = dir_ / (nome + ".csr");
        const fs::path ext = dir_ / (nome + ".ext");
        fs::path cert = dir_ / (nome + ".pem");
        // The extensions go under a section named "extensoes", the one the `-extensions extensoes`
        // argument below selects.
        escreveArquivo(ext, "[ extensoes ]\n" + extensoes);
        pki_.openssl({"req", "-config", cnf_.string(), "-new", "-key", chave.string(), "-subj",
                      sujeito, "-out", csr.string()});
        // Without dates it is valid from now on; with them, over that period.
        std::vector<std::string> validade{"-days", "825"};
        // The dates are openssl time strings ending in Z, as the expired client's are; `fim` is
        // read only when `inicio` is set.
        if (!inicio.empty()) validade = {"-startdate", inicio, "-enddate", fim};
        std::vector<std::string> args{"ca",          "-batch",  "-config",
                                      cnf_.string(), "-notext", "-rand_serial"};
        args.insert(args.end(), validade.begin(), validade.end());
        args.insert(args.end(), {"-extfile", ext.string(), "-extensions", "extensoes", "-in",
                                 csr.string(), "-out", cert.string()});
        pki_.openssl(args);
        return cert;
    }

private:
    // copy_extensions = none ignores extensions asked for in the CSR, so only the extfile's set is
    // used; the policy demands a commonName and leaves the other subject fields optional; preserve
    // keeps the subject's fields in the order given.
    std::string configuracao() const {
        const std::string d = dir_.string();
        return "[ ca ]\n"
               "default_ca = ca_teste\n"
               "[ ca_teste ]\n"
               "database = " +
               d +
               "/index.txt\n"
               "new_certs_dir = " +
               d +
               "/emitidos\n"
               "serial = " +
               d +
               "/serial\n"
               "certificate = " +
               d +
               "/ca.pem\n"
               "private_key = " +
               d +
               "/ca.key\n"
               "default_md = sha256\n"
               "policy = politica\n"
               "unique_subject = no\n"
               "copy_extensions = none\n"
               "preserve = yes\n"
               "email_in_dn = no\n"
               "[ politica ]\n"
               "countryName = optional\n"
               "stateOrProvinceName = optional\n"
               "localityName = optional\n"
               "organizationName = optional\n"
               "organizationalUnitName = optional\n"
               "commonName = supplied\n"
               "[ req ]\n"
               "distinguished_name = dn\n"
               "string_mask = utf8only\n"
               "[ dn ]\n"
               "[ v3_ca ]\n"
               "basicConstraints = critical,CA:TRUE\n"
               "keyUsage = critical,keyCertSign,cRLSign\n"
               "subjectKeyIdentifier = hash\n";
    }

    // A reference: the Autoridade must not outlive the Pki it was built with, which holds in
    // criaPki, where both are locals of the same block.
    const Pki& pki_;
    fs::path dir_;
    fs::path cnf_;
    fs::path chave_;
    fs::path pem_;
};

constexpr const char* kExtensoesServidor =
    "basicConstraints = CA:FALSE\n"
    "keyUsage = critical,digitalSignature\n"
    "extendedKeyUsage = serverAuth\n"
    "subjectAltName = DNS:localhost,IP:127.0.0.1\n"
    "authorityKeyIdentifier = keyid\n";

// Each server gets a fresh EC key named after `nome` and a certificate with CN localhost from
// `ca`; the same helper serves the trusted and the untrusted authority.
ServidorTeste servidor(const Pki& pki, const Autoridade& ca, const std::string& nome) {
    ServidorTeste s;
    s.chavePem = pki.chave(nome, false);
    s.certPem =
        ca.emite(nome, s.chavePem, "/C=BR/O=Fiscora Teste/CN=localhost", kExtensoesServidor);
    return s;
}

struct PedidoCliente {
    std::string nome;
    std::string razao;
    std::string cnpj;
    std::string senha;
    bool legado = false;
    // How the CNPJ is stored in the otherName: both forms are in use.
    const char* tipoOtherName = "PRINTABLESTRING";
    std::string inicio = {};
    std::string fim = {};
};

CertificadoTeste cliente(const Pki& pki, const Autoridade& ca, const PedidoCliente& p) {
    CertificadoTeste c;
    c.cnpj = p.cnpj;
    c.senha = p.senha;
    // Client keys are RSA, unlike the EC keys of the authorities and servers.
    c.chavePem = pki.chave(p.nome, true);
    // The CN joins company name and CNPJ with a colon, e.g. "EMPRESA TESTE LTDA:11222333000181".
    const std::string sujeito =
        "/C=BR/O=ICP-Brasil/ST=SP/L=SAO PAULO/OU=Secretaria da Receita Federal do Brasil - RFB"
        "/OU=RFB e-CNPJ A1/CN=" +
        p.razao + ":" + p.cnpj;
    // The CNPJ is also put in an otherName of the subject alternative name under that OID, encoded
    // as the string type given in tipoOtherName.
    const std::string extensoes =
        "basicConstraints = CA:FALSE\n"
        "keyUsage = critical,digitalSignature,nonRepudiation,keyEncipherment\n"
        "extendedKeyUsage = clientAuth,emailProtection\n"
        "authorityKeyIdentifier = keyid\n"
        "subjectAltName = otherName:2.16.76.1.3.3;" +
        std::string(p.tipoOtherName) + ":" + p.cnpj + "\n";
    c.certPem = ca.emite(p.nome, c.chavePem, sujeito, extensoes, p.inicio, p.fim);
    c.serial = pki.serial(c.certPem);
    c.pfx = pki.pasta() / (p.nome + ".pfx");
    // The bundle holds the certificate, its key and the issuing CA's certificate under the
    // friendly name razao; openssl reads the export password from the variable that openssl() sets
    // from p.senha, so it never appears on a command line.
    std::vector<std::string> args{"pkcs12", "-export"};
    if (p.legado) args.emplace_back("-legacy");  // RC2-40 for the certificates, 3DES for the key
    args.insert(args.end(), {"-in", c.certPem.string(), "-inkey", c.chavePem.string(), "-certfile",
                             ca.pem().string(), "-name", p.razao, "-passout",
                             std::string("env:") + kVariavelSenha, "-out", c.pfx.string()});
    pki.openssl(args, p.senha);
    return c;
}

// Both authorities are made first, since every certificate needs its issuer, then the two servers
// and the five clients; only the paths copied into r outlive the Pki and Autoridade objects.
PkiTeste criaPki() {
    std::string modelo = (fs::temp_directory_path() / "fiscora-pki-XXXXXX").string();
    if (::mkdtemp(modelo.data()) == nullptr) throw std::runtime_error("PKI de teste: mkdtemp");
    PkiTeste r;
    r.pasta = modelo;
    try {
        const Pki pki(r.pasta);
        const Autoridade ca(pki, "ca", "/C=BR/O=Fiscora Teste/CN=AC Fiscora Teste");
        const Autoridade estranha(pki, "ca-estranha", "/C=BR/O=Outra/CN=AC Desconhecida");
        r.caPem = ca.pem();
        r.caEstranhaPem = estranha.pem();
        r.servidor = servidor(pki, ca, "servidor");
        r.servidorEstranho = servidor(pki, estranha, "servidor-estranho");
        r.cliente = cliente(pki, ca,
                            {.nome = "cliente",
                             .razao = "EMPRESA TESTE LTDA",
                             .cnpj = "11222333000181",
                             .senha = "senha-cliente"});
        r.clienteLegado = cliente(pki, ca,
                                  {.nome = "cliente-legado",
                                   .razao = "EMPRESA LEGADA LTDA",
                                   .cnpj = "11444777000161",
                                   .senha = "senha legado",
                                   .legado = true});
        r.clienteVencido = cliente(pki, ca,
                                   {.nome = "cliente-vencido",
                                    .razao = "EMPRESA VENCIDA LTDA",
                                    .cnpj = "33444555000181",
                                    .senha = "senha-vencido",
                                    .inicio = "20200101000000Z",
                                    .fim = "20210101000000Z"});
        r.clienteEstranho = cliente(pki, estranha,
                                    {.nome = "cliente-estranho",
                                     .razao = "EMPRESA ESTRANHA LTDA",
                                     .cnpj = "55666777000181",
                                     .senha = "senha-estranho"});
        // Its CNPJ holds letters and is stored as OCTETSTRING instead of the default
        // PRINTABLESTRING, so both otherName forms are covered.
        r.clienteAlfanumerico = cliente(pki, ca,
                                        {.nome = "cliente-alfanumerico",
                                         .razao = "EMPRESA NOVA LTDA",
                                         .cnpj = "12ABC34501DE35",
                                         .senha = "senha-alfa",
                                         .tipoOtherName = "OCTETSTRING"});
    } catch (...) {
        // On any failure the half-built folder is removed before the exception goes on, as no
        // PkiNoDisco exists yet to remove it.
        std::error_code ec;
        fs::remove_all(r.pasta, ec);
        throw;
    }
    return r;
}

// Ties the folder's lifetime to the static in pkiTeste: its destructor runs at process exit and
// removes everything built.
struct PkiNoDisco {
    PkiTeste pki;
    ~PkiNoDisco() {
        std::error_code ec;
        fs::remove_all(pki.pasta, ec);
    }
};

}  // namespace

// The function-local static is built once even with concurrent first callers; if criaPki throws,
// no object exists and a later call tries again.
const PkiTeste& pkiTeste() {
    static const PkiNoDisco pki{criaPki()};
    return pki.pki;
}

}  // namespace fiscora::teste
