/*
 * Collects the files filed since the last commit, each with its deferred action, and runs those
 * actions only after fecha commits the shared connection.
 */
#include "intake/lote_arquivos.h"

#include <utility>

namespace fiscora {

LoteArquivos::LoteArquivos(Conexao& conexao, LimitesLote limites)
    : conexao_(conexao), limites_(limites) {}

LoteArquivos::~LoteArquivos() {
    if (conexao_.emTransacao()) conexao_.desfaz();
}

void LoteArquivos::preparaArquivo() {
    // The clock starts with the group's first file, so cheio measures the group's age: with the
    // defaults, a group is full at 500 files or after one second.
    if (pendentes_.empty()) inicio_ = std::chrono::steady_clock::now();
    conexao_.inicia();
}

void LoteArquivos::aposConfirmar(std::filesystem::path arquivo, std::function<void()> acao) {
    pendentes_.push_back({std::move(arquivo), std::move(acao)});
}

bool LoteArquivos::cheio() const {
    return pendentes_.size() >= limites_.arquivos ||
           std::chrono::steady_clock::now() - inicio_ >= limites_.duracao;
}

void LoteArquivos::fecha() {
    std::vector<Pendente> pendentes;
    // Swapped out first, so the group is emptied whether the commit succeeds or throws.
    pendentes.swap(pendentes_);
    try {
        conexao_.confirma();
    } catch (const std::exception& erro) {
        std::vector<std::filesystem::path> arquivos;
        arquivos.reserve(pendentes.size());
        for (auto& p : pendentes) arquivos.push_back(std::move(p.arquivo));
        throw ErroLote(erro.what(), std::move(arquivos));
    }
    for (auto& p : pendentes) p.acao();
}

}  // namespace fiscora
