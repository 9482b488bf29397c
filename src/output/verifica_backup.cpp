/*
 * Checks a Firebird backup by restoring it with the external tool into a throwaway folder, opening
 * the copy and comparing row counts per table with the source's counts, writing progress and
 * differences to the journal. PastaProvisoria owns that folder for the length of the check and
 * removes it when the function returns. The result is ok only when every table's count matches;
 * otherwise it carries the first reason the check stopped.
 */
#include "output/verifica_backup.h"

#include <stdlib.h>

#include <set>

#include "db/motor_embutido.h"
#include "output/comando_backup.h"

namespace fiscora {
namespace {

class PastaProvisoria {
public:
    // mkdtemp replaces the XXXXXX of the buffer in place, so modelo holds the real folder path
    // afterwards; a failure throws before any restore starts.
    PastaProvisoria() {
        std::string modelo =
            (std::filesystem::temp_directory_path() / "fiscora-verifica-XXXXXX").string();
        if (::mkdtemp(modelo.data()) == nullptr) {
            throw std::runtime_error("não foi possível criar a pasta temporária da verificação");
        }
        caminho_ = modelo;
    }
    // Removal errors are swallowed through the error_code so the destructor never throws.
    ~PastaProvisoria() {
        std::error_code erro;
        std::filesystem::remove_all(caminho_, erro);
    }
    // Copying is deleted so only one object ever removes the folder.
    PastaProvisoria(const PastaProvisoria&) = delete;
    PastaProvisoria& operator=(const PastaProvisoria&) = delete;
    const std::filesystem::path& caminho() const { return caminho_; }

private:
    std::filesystem::path caminho_;
};

}  // namespace

ResultadoVerificacao verificaBackupFirebird(const ParametrosConexao& p,
                                            const std::filesystem::path& ferramenta,
                                            const std::filesystem::path& backup,
                                            const ContagemTabelas& origem, Journal& journal) {
    ResultadoVerificacao r;
    // The restore runs on this machine's embedded engine, whatever server
    // the source lives on: gbak's child takes this process's engine setup.
    usaMotorDaInstalacao();
    PastaProvisoria pasta;
    const std::filesystem::path restaurado = pasta.caminho() / "verificacao.fdb";
    journal.adiciona("Verificando o backup: restauração em banco temporário...");
    const FimFerramenta fim =
        executaFerramenta(comandoRestauracaoFirebird(p, ferramenta, backup, restaurado),
                          [&](std::string_view linha) { journal.adiciona(linha); });
    // iniciou tells a tool that ran and failed, reported with its exit status, from one that could
    // not start, reported with its reason.
    if (!fim.ok()) {
        r.motivo =
            fim.iniciou
                ? "o backup não pôde ser restaurado (status " + std::to_string(fim.status) + ")"
                : "não foi possível executar " + ferramenta.string() + ": " + fim.motivo;
        return r;
    }
    ContagemTabelas copia;
    try {
        // The connection lives only inside the try block, so it is closed before pasta removes the
        // folder on return.
        auto conexao = Conexao::abre(configuraConexao(0, restaurado.string(), p.usuario, p.senha));
        copia = contaLinhas(*conexao);
    } catch (const std::exception& e) {
        r.motivo = std::string("o banco restaurado não pôde ser lido: ") + e.what();
        return r;
    }
    // Names from both counts are merged, so a table missing on either side also counts as a
    // difference. Example: origem {A: 10, B: 5} against copia {A: 10} logs B as "5 no banco,
    // ausente no backup" and fails with 1 table.
    std::set<std::string> nomes;
    for (const auto& [nome, n] : origem) nomes.insert(nome);
    for (const auto& [nome, n] : copia) nomes.insert(nome);
    int diferencas = 0;
    for (const auto& nome : nomes) {
        const auto a = origem.find(nome);
        const auto b = copia.find(nome);
        // Counts are compared as text so that "ausente" never equals a number.
        const std::string textoA = a == origem.end() ? "ausente" : std::to_string(a->second);
        const std::string textoB = b == copia.end() ? "ausente" : std::to_string(b->second);
        if (textoA != textoB) {
            ++diferencas;
            journal.adiciona(
                "Tabela " + nome + ": " + textoA + " no banco, " + textoB + " no backup",
                CorJornal::Vermelho);
        }
    }
    if (diferencas > 0) {
        r.motivo = std::to_string(diferencas) +
                   " tabela(s) com número de registros diferente no backup restaurado";
        return r;
    }
    journal.adiciona("Backup verificado: " + std::to_string(nomes.size()) +
                         " tabela(s) com o mesmo número de registros",
                     CorJornal::Verde);
    r.ok = true;
    return r;
}

}  // namespace fiscora
