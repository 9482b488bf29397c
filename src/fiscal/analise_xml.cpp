/*
 * Helpers of the XML analysis tool, each independent of the others. They cover a trial parse that
 * turns a thrown exception into its message, text helpers that pick a word from that message and
 * find it in the editor's text, a byte filter for control characters, and a save that backs up the
 * file before overwriting it.
 */
#include "fiscal/analise_xml.h"

#include <algorithm>
#include <cctype>
#include <system_error>

#include "core/arquivo_inteiro.h"
#include "fiscal/xml_seguro.h"

namespace fiscora {

std::string erroAnaliseXml(std::string_view bytes) {
    // The parsed document is discarded: only whether analisa throws matters, and any
    // std::exception counts as a failure.
    try {
        (void)DocumentoXml::analisa(bytes);
        return {};
    } catch (const std::exception& e) {
        return e.what();
    }
}

std::string palavraDaSelecao(std::string_view selecao) {
    // With apostrophes, "token 'abc' here" gives "abc". A lone apostrophe gives nothing, even when
    // the rest is one word.
    const auto primeira = selecao.find('\'');
    if (primeira != std::string_view::npos) {
        const auto segunda = selecao.find('\'', primeira + 1);
        if (segunda == std::string_view::npos) return {};
        return std::string(selecao.substr(primeira + 1, segunda - primeira - 1));
    }
    const auto inicio = selecao.find_first_not_of(" \t\r\n");
    if (inicio == std::string_view::npos) return {};
    const auto fim = selecao.find_last_not_of(" \t\r\n");
    const std::string_view palavra = selecao.substr(inicio, fim - inicio + 1);
    // After trimming, "  abc " gives "abc", while "a b" keeps an inner blank and gives nothing.
    const bool umaPalavra = std::none_of(palavra.begin(), palavra.end(),
                                         [](unsigned char c) { return std::isspace(c) != 0; });
    return umaPalavra ? std::string(palavra) : std::string();
}

std::vector<std::size_t> ocorrencias(std::u16string_view texto, std::u16string_view palavra) {
    std::vector<std::size_t> posicoes;
    if (palavra.empty()) return posicoes;
    for (auto pos = texto.find(palavra); pos != std::u16string_view::npos;
         pos = texto.find(palavra, pos + 1)) {
        posicoes.push_back(pos);
    }
    return posicoes;
}

std::string semCaracteresDeControle(std::string_view texto) {
    std::string limpo;
    limpo.reserve(texto.size());
    for (const char c : texto) {
        const auto codigo = static_cast<unsigned char>(c);
        // Each byte is tested as unsigned, so the bytes of a multi-byte UTF-8 sequence are 128 or
        // more and are kept, as is 127.
        if (codigo >= 32 || c == '\n' || c == '\r') limpo.push_back(c);
    }
    return limpo;
}

void gravaXmlCorrigido(const std::filesystem::path& arquivo, std::string_view conteudo) {
    std::filesystem::path original = arquivo;
    original += ".orig";
    std::error_code ec;
    // An existing .orig is left alone, so it keeps the bytes from before the first correction. A
    // failed copy throws before gravaArquivoInteiro runs, so the file is left as it was.
    if (std::filesystem::exists(arquivo, ec) && !std::filesystem::exists(original, ec)) {
        std::filesystem::copy_file(arquivo, original, ec);
        if (ec) {
            throw std::runtime_error("não foi possível guardar o original em " + original.string() +
                                     ": " + ec.message());
        }
    }
    gravaArquivoInteiro(arquivo, conteudo);
}

}  // namespace fiscora
