#include "output/backup_banco.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <system_error>

#include "core/texto.h"
#include "db/conexao.h"
#include "db/motor_embutido.h"
#include "output/comando_backup.h"
#include "output/ferramenta_backup.h"
#include "output/verifica_backup.h"

namespace fiscora {
namespace {

// Oracle's parameter file holds the password: created with mode 0600 in a
// folder of its own, removed with the object.
class ArquivoParametros {
public:
    ArquivoParametros() {
        std::string modelo =
            (std::filesystem::temp_directory_path() / "fiscora-exp-XXXXXX").string();
        if (::mkdtemp(modelo.data()) == nullptr) {
            throw ErroBackup("não foi possível criar a pasta temporária do backup");
        }
        pasta_ = modelo;
        caminho_ = pasta_ / "exp.par";
    }
    ~ArquivoParametros() {
        std::error_code erro;
        std::filesystem::remove_all(pasta_, erro);
    }
    ArquivoParametros(const ArquivoParametros&) = delete;
    ArquivoParametros& operator=(const ArquivoParametros&) = delete;

    const std::filesystem::path& caminho() const { return caminho_; }

    void escreve(const std::string& texto) const {
        const int fd = ::open(caminho_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) throw ErroBackup("não foi possível gravar o arquivo de parâmetros do backup");
        std::size_t feito = 0;
        while (feito < texto.size()) {
            const ssize_t n = ::write(fd, texto.data() + feito, texto.size() - feito);
            if (n <= 0) {
                ::close(fd);
                throw ErroBackup("não foi possível gravar o arquivo de parâmetros do backup");
            }
            feito += static_cast<std::size_t>(n);
        }
        ::close(fd);
    }

private:
    std::filesystem::path pasta_;
    std::filesystem::path caminho_;
};

// The backup holds every document of the company, so it is no more open
// than the database itself: the embedded file's owner and group bits (0600
// or 0660) and its group; owner-only when the file is the server's.
struct PermissoesBackup {
    mode_t modo = S_IRUSR | S_IWUSR;
    std::optional<gid_t> grupo;
};

PermissoesBackup permissoesDoBanco(const ParametrosConexao& p) {
    PermissoesBackup r;
    struct stat banco {};
    if (p.tipo == TipoBanco::Firebird && p.host.empty() && ::stat(p.banco.c_str(), &banco) == 0) {
        r.modo = (banco.st_mode & (S_IRWXU | S_IRGRP | S_IWGRP)) | S_IRUSR | S_IWUSR;
        r.grupo = banco.st_gid;
    }
    return r;
}

void aplicaPermissoes(int fd, const PermissoesBackup& permissoes) {
    if (permissoes.grupo) (void)::fchown(fd, static_cast<uid_t>(-1), *permissoes.grupo);
    (void)::fchmod(fd, permissoes.modo);
}

// The tool writes into a file that already has the backup's permissions
// (gbak and exp write into an existing file as they find it), so that the
// data is never readable by others, not even while it is being written.
void criaComPermissoes(const std::filesystem::path& arquivo, const PermissoesBackup& permissoes) {
    const int fd =
        ::open(arquivo.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        throw ErroBackup("não foi possível criar " + arquivo.string() + ": " +
                         std::error_code(errno, std::generic_category()).message());
    }
    aplicaPermissoes(fd, permissoes);
    ::close(fd);
}

// And again afterwards, for a tool that made a file of its own.
void corrigePermissoes(const std::filesystem::path& arquivo, const PermissoesBackup& permissoes) {
    const int fd = ::open(arquivo.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return;
    aplicaPermissoes(fd, permissoes);
    ::close(fd);
}

ResultadoBackup falha(Prompt& prompt, Journal& journal, const std::filesystem::path& provisorio,
                      std::string motivo) {
    std::error_code erro;
    std::filesystem::remove(provisorio, erro);
    journal.adiciona("Backup não efetuado: " + motivo, CorJornal::Vermelho);
    prompt.erro("O backup falhou: " + motivo, "Erro de backup");
    return {false, std::move(motivo)};
}

}  // namespace

std::filesystem::path arquivoProvisorio(const std::filesystem::path& arquivo) {
    return arquivo.string() + ".parcial";
}

ResultadoBackup executaBackup(const ParametrosConexao& p, const std::filesystem::path& arquivo,
                              const OpcoesBackup& opcoes, Journal& journal, Prompt& prompt) {
    journal.limpa();
    if (arquivo.empty()) {
        prompt.erro("Nenhum arquivo de backup selecionado !");
        return {false, "nenhum arquivo de backup selecionado"};
    }
    const std::string_view nome = nomeFerramenta(p.tipo);
    const auto ferramenta = localizaFerramenta(nome, opcoes.pastaPrograma);
    if (!ferramenta) {
        prompt.erro("Impossível localizar " + maiusculas(nome), "Fiscora Backup");
        return {false, "ferramenta " + std::string(nome) + " não encontrada"};
    }
    const std::filesystem::path provisorio = arquivoProvisorio(arquivo);
    try {
        if (opcoes.verifica && p.tipo != TipoBanco::Firebird) {
            return falha(prompt, journal, provisorio,
                         "a verificação por restauração só existe para o Firebird");
        }
        std::error_code erro;
        std::filesystem::remove(provisorio, erro);  // a stale one of a run that died
        const PermissoesBackup permissoes = permissoesDoBanco(p);
        // SQL Server writes the file on its own machine.
        if (p.tipo != TipoBanco::SqlServer) criaComPermissoes(provisorio, permissoes);
        if (p.tipo == TipoBanco::Firebird) usaMotorDaInstalacao();

        // Counted before the tool starts: the backup is the database as it
        // was when the tool began, and the desktop may go on filing notes.
        std::optional<ContagemTabelas> origem;
        if (opcoes.verifica) {
            auto conexao = Conexao::abre(p);
            origem = contaLinhas(*conexao);
        }

        std::optional<ArquivoParametros> parametros;
        if (p.tipo == TipoBanco::Oracle) parametros.emplace();
        const ComandoBackup comando =
            comandoBackup(p, *ferramenta, provisorio,
                          parametros ? parametros->caminho() : std::filesystem::path());
        if (parametros) parametros->escreve(comando.textoParametros);

        bool marcaVista = false;
        const FimFerramenta fim = executaFerramenta(comando.chamada, [&](std::string_view linha) {
            journal.adiciona(linha);
            if (!comando.marcaFalha.empty() &&
                linha.find(comando.marcaFalha) != std::string_view::npos) {
                marcaVista = true;
            }
        });
        journal.adiciona("processo encerrado...");
        if (!fim.iniciou) {
            return falha(prompt, journal, provisorio,
                         "não foi possível executar " + ferramenta->string() + ": " + fim.motivo);
        }
        if (fim.status != 0) {
            return falha(prompt, journal, provisorio,
                         std::string(nome) + " terminou com status " + std::to_string(fim.status));
        }
        if (marcaVista) {
            return falha(prompt, journal, provisorio,
                         std::string(nome) + " relatou " + comando.marcaFalha);
        }
        if (!std::filesystem::is_regular_file(provisorio, erro) ||
            std::filesystem::file_size(provisorio, erro) == 0) {
            return falha(prompt, journal, provisorio,
                         std::string(nome) + " não gravou o arquivo de backup");
        }
        corrigePermissoes(provisorio, permissoes);
        if (origem) {
            const ResultadoVerificacao v =
                verificaBackupFirebird(p, *ferramenta, provisorio, *origem, journal);
            if (!v.ok) return falha(prompt, journal, provisorio, v.motivo);
        }
        std::filesystem::rename(provisorio, arquivo, erro);
        if (erro) {
            return falha(
                prompt, journal, provisorio,
                "o backup não pôde ser gravado em " + arquivo.string() + ": " + erro.message());
        }
    } catch (const std::exception& e) {
        return falha(prompt, journal, provisorio, e.what());
    }
    if (opcoes.confirma) {
        prompt.informacao("Backup efetuado com sucesso !\n" + arquivo.string(), "Backup Fiscora");
    }
    return {true, {}};
}

}  // namespace fiscora
