/*
 * Builds the numbered form of a file name: its stem, a blank, the number in parentheses, then its
 * extension.
 */
#include "core/nome_numerado.h"

namespace fiscora {

std::string nomeNumerado(const std::filesystem::path& nome, unsigned numero) {
    // Only the last extension moves, so "lote.tar.gz" with 2 becomes "lote.tar (2).gz".
    return nome.stem().string() + " (" + std::to_string(numero) + ")" + nome.extension().string();
}

}  // namespace fiscora
