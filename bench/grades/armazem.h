#pragma once
// The large store the grid bench opens: entry notes addressed to one own
// company, issued over the two years up to today in filing order, their
// issuers drawn from a pool of parties. Built once and kept: a store of a
// million notes takes minutes to build and seconds to open.

#include <cstdint>
#include <filesystem>
#include <string>

namespace fiscora::bench {

inline constexpr const char* kEmpresaPropria = "11222333000181";

struct OpcoesArmazem {
    std::int64_t notas = 1'000'000;
    std::int64_t participantes = 5'000;
    int itens = 5;
};

// Builds the store at `arquivo` unless it is there: beside it under another
// name first, renamed when complete, so that a build cut short is never
// taken for a store. The importer's own row writing files each note (its
// parties once, then header, file and items), many notes per transaction.
// Returns the seconds the build took, 0 when the store was there.
double preparaArmazem(const std::filesystem::path& arquivo, const OpcoesArmazem& opcoes);

}  // namespace fiscora::bench
