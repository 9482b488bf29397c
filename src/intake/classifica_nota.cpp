/*
 * Works out a note's direction from the configured companies' CNPJs and its tpNF, checks a
 * two-letter UF against a fixed list, and writes the layout version with two decimals. The text
 * overload of formataVersao parses its input and hands the number to the double overload.
 */
#include "intake/classifica_nota.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <charconv>

namespace fiscora {
namespace {

// True when any configured company's CNPJ equals the text exactly; an empty company list gives
// false.
bool ehDaEmpresa(const Configuracao& config, std::string_view cnpj) {
    return std::any_of(config.Empresas.begin(), config.Empresas.end(),
                       [&](const Empresa& e) { return e.CNPJ == cnpj; });
}

constexpr std::array<std::string_view, 29> kUfs{
    "SP", "MG", "RJ", "RS", "SC", "PR", "ES", "DF", "MT", "MS", "GO", "TO", "BA", "SE", "AL",
    "PB", "PE", "MA", "RN", "CE", "PI", "PA", "AM", "AP", "FN", "AC", "RR", "RO", "EX"};

// ASCII letters only; other bytes, accented ones included, pass through unchanged.
char maiuscula(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

std::string classificaNota(const Configuracao& config, std::string_view cnpjEmitente,
                           std::string_view cnpjDestinatario, std::string_view tpNF) {
    const bool emitente = ehDaEmpresa(config, cnpjEmitente);
    const bool destinatario = ehDaEmpresa(config, cnpjDestinatario);
    // Here the two flags count independently: a note both issued and received by configured
    // companies gives "ES", one touching neither gives empty.
    if (config.Opcoes.ClassiNfe == 1) {
        std::string direcao;
        if (destinatario) direcao += 'E';
        if (emitente) direcao += 'S';
        return direcao;
    }
    // Otherwise being the issuer decides: tpNF "0" gives "E", any other tpNF, empty included,
    // gives "S". The recipient check matters only when the company did not issue the note.
    if (emitente) return tpNF == "0" ? "E" : "S";
    if (destinatario) return "E";
    return {};
}

bool ufValida(std::string_view uf) {
    // Exactly one pair: a lone letter or three letters would otherwise match
    // inside the list.
    if (uf.size() != 2) return false;
    const std::string par{maiuscula(uf[0]), maiuscula(uf[1])};
    return std::find(kUfs.begin(), kUfs.end(), par) != kUfs.end();
}

std::string formataVersao(double versao) {
    return fmt::format("{:.2f}", versao);
}

std::string formataVersao(std::string_view versao) {
    double valor = 0;
    // The whole text must be consumed: "4" gives "4.00", while "4.0a" or " 4" comes back exactly
    // as it was written.
    const auto [fim, erro] = std::from_chars(versao.data(), versao.data() + versao.size(), valor);
    if (versao.empty() || erro != std::errc() || fim != versao.data() + versao.size()) {
        return std::string(versao);
    }
    return formataVersao(valor);
}

}  // namespace fiscora
