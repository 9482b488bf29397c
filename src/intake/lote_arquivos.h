#pragma once
// Files filed in groups: one transaction per group, one savepoint per file.
// On a disk that honours the engine's forced writes a commit costs more than
// filing a document, so a commit per file would set the pace of the run. A
// file's move or deletion waits until its group is committed, so that no
// file leaves its folder before its rows are safe.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "db/conexao.h"

namespace fiscora {

// A group whose commit failed: none of its files was touched.
class ErroLote : public std::runtime_error {
public:
    ErroLote(const std::string& motivo, std::vector<std::filesystem::path> doLote)
        : std::runtime_error(motivo), arquivos(std::move(doLote)) {}
    std::vector<std::filesystem::path> arquivos;
};

struct LimitesLote {
    std::size_t arquivos = 500;
    std::chrono::milliseconds duracao{1000};  // keeps other programs' waits short
};

class LoteArquivos {
public:
    explicit LoteArquivos(Conexao& conexao, LimitesLote limites = {});
    // Rolls back a group that was never closed: its files stay where they
    // are and are filed again by the next run.
    ~LoteArquivos();
    LoteArquivos(const LoteArquivos&) = delete;
    LoteArquivos& operator=(const LoteArquivos&) = delete;

    // Before each file: starts the group's transaction when none is active
    // (the event log commits it whenever it writes a row).
    void preparaArquivo();
    // What to do with a file once its group is committed.
    void aposConfirmar(std::filesystem::path arquivo, std::function<void()> acao);
    bool cheio() const;

    // Commits the group and then runs its deferred actions in order. When
    // the commit fails nothing is run and ErroLote names the group's files.
    void fecha();
    std::size_t pendentes() const { return pendentes_.size(); }

private:
    Conexao& conexao_;
    LimitesLote limites_;
    struct Pendente {
        std::filesystem::path arquivo;
        std::function<void()> acao;
    };
    std::vector<Pendente> pendentes_;
    std::chrono::steady_clock::time_point inicio_;
};

}  // namespace fiscora
