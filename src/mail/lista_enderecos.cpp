/*
 * Keeps the address book as a vector of lines. carregaEnderecos reads it, adicionaEndereco adds to
 * it in memory, and gravaEnderecos writes the whole vector back, so an added address lasts only
 * once the caller saves.
 */
#include "mail/lista_enderecos.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <stdexcept>

namespace fiscora {
namespace {

std::string_view apara(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// Lengths are compared first, then each byte pair after std::tolower, so "A@X" and "a@x" count as
// equal.
bool iguaisSemCaixa(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

std::vector<std::string> carregaEnderecos(const std::filesystem::path& arquivo) {
    std::vector<std::string> enderecos;
    // A file that cannot be opened leaves the stream failed, so the loop never runs and the book
    // comes back empty.
    std::ifstream entrada(arquivo, std::ios::binary);
    std::string linha;
    while (std::getline(entrada, linha)) {
        // getline leaves the '\r' of the CRLF lines that gravaEnderecos writes. Lines holding only
        // spaces are skipped; other lines are kept exactly as read, untrimmed.
        if (!linha.empty() && linha.back() == '\r') linha.pop_back();
        if (!apara(linha).empty()) enderecos.push_back(linha);
    }
    return enderecos;
}

void gravaEnderecos(const std::filesystem::path& arquivo,
                    const std::vector<std::string>& enderecos) {
    const std::filesystem::path temporario = arquivo.string() + ".tmp";
    {
        std::ofstream saida(temporario, std::ios::binary | std::ios::trunc);
        for (const auto& e : enderecos) saida << e << "\r\n";
        saida.close();
        if (!saida) throw std::runtime_error("não foi possível gravar " + arquivo.string());
    }
    std::error_code ec;
    std::filesystem::rename(temporario, arquivo, ec);
    // The old book is replaced only after the stream closed without error. When the rename fails,
    // the temporary file is removed before throwing.
    if (ec) {
        std::filesystem::remove(temporario, ec);
        throw std::runtime_error("não foi possível gravar " + arquivo.string());
    }
}

bool adicionaEndereco(std::vector<std::string>& enderecos, std::string_view endereco) {
    endereco = apara(endereco);
    if (endereco.empty()) return false;
    for (const auto& e : enderecos) {
        if (iguaisSemCaixa(e, endereco)) return false;
    }
    enderecos.emplace_back(endereco);
    return true;
}

}  // namespace fiscora
