#pragma once
// What the benchmarks that file documents share: a journal nobody reads, a
// fresh embedded database with the whole schema, and seconds from a clock's
// duration. Header-only: each benchmark links the layers it measures.

#include <chrono>
#include <filesystem>
#include <memory>
#include <string_view>

#include "core/journal.h"
#include "db/atualiza_estrutura.h"
#include "db/conexao.h"

namespace fiscora::bench {

class JournalMudo final : public Journal {
public:
    void adiciona(std::string_view, CorJornal, bool) override {}
    void limpa() override {}
};

inline std::unique_ptr<Conexao> bancoNovo(const std::filesystem::path& arquivo) {
    Conexao::criaBancoFirebird(arquivo.string(), "SYSDBA", "");
    auto conexao = Conexao::abre(configuraConexao(0, arquivo.string(), "SYSDBA", ""));
    RelatorioEstrutura r;
    criaEstrutura(*conexao, r);
    atualizaCampos(*conexao, r);
    return conexao;
}

inline double segundos(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

}  // namespace fiscora::bench
