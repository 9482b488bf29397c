/*
 * Turns the name a mail part gives into one file name. limpaNomeArquivo replaces the listed
 * characters with '_'. NomesAnexos::nomePara falls back to the Content-Type name, replaces control
 * bytes and dot-only names, adds ".xml", and cuts the length at a UTF-8 boundary. reserva then
 * numbers the result against the upper-cased names already in usados_. That set lives as long as
 * the object, so numbering starts again only after limpa; alinhaTexto is a separate padding
 * helper.
 */
#include "mail/nome_anexo.h"

#include <algorithm>

#include "core/texto.h"
#include "intake/descompacta.h"

namespace fiscora {
namespace {

// Long enough for any real file name, short of the 255 bytes file systems
// allow once " (NN)" is added.
constexpr std::size_t kMaximoBytes = 200;

constexpr std::string_view kTrocadosAscii = "|><*:/\\%=~!@#$^&()\"";
// The same list's characters beyond ASCII, as UTF-8.
constexpr std::string_view kTrocadosUtf8[] = {"€", "¬", "»", "«", "´", "º", "ª",
                                              "§", "¢", "£", "³", "²", "¹", "°"};

// Length of a UTF-8 sequence from its lead byte. A continuation byte or an invalid lead counts as
// 1, so the scan in limpaNomeArquivo always moves forward.
std::size_t tamanhoUtf8(unsigned char c) {
    if (c < 0x80) return 1;
    if ((c >> 5) == 0x6) return 2;
    if ((c >> 4) == 0xE) return 3;
    if ((c >> 3) == 0x1E) return 4;
    return 1;
}

// Cuts at a character boundary, keeping the extension when it is short.
std::string corta(const std::string& nome) {
    if (nome.size() <= kMaximoBytes) return nome;
    const std::filesystem::path p(nome);
    std::string extensao = p.extension().string();
    // An extension longer than 16 bytes is not kept and is cut like the rest of the name.
    if (extensao.size() > 16) extensao.clear();
    std::string base = nome.substr(0, nome.size() - extensao.size());
    // Example: a 300-byte name ending in ".xml" gives fim 196. fim then backs off continuation
    // bytes so no character is split, and the result is at most 200 bytes with ".xml" intact.
    std::size_t fim = kMaximoBytes - extensao.size();
    while (fim > 0 && (static_cast<unsigned char>(base[fim]) & 0xC0) == 0x80) --fim;
    return base.substr(0, fim) + extensao;
}

}  // namespace

std::string limpaNomeArquivo(std::string_view nome) {
    std::string saida;
    for (std::size_t i = 0; i < nome.size();) {
        const auto c = static_cast<unsigned char>(nome[i]);
        // A sequence cut short by the end of the string is taken as the bytes that remain, so
        // substr never reads past the end.
        const std::size_t n = std::min(tamanhoUtf8(c), nome.size() - i);
        const std::string_view letra = nome.substr(i, n);
        const bool trocado =
            (n == 1 && kTrocadosAscii.find(static_cast<char>(c)) != std::string_view::npos) ||
            std::find(std::begin(kTrocadosUtf8), std::end(kTrocadosUtf8), letra) !=
                std::end(kTrocadosUtf8);
        saida += trocado ? std::string_view("_") : letra;
        i += n;
    }
    return saida;
}

std::string alinhaTexto(std::string_view texto, std::size_t largura, char preenchimento, int modo) {
    // Width counts bytes, not characters. A text at least that long is cut from its start and
    // never padded.
    if (texto.size() >= largura) return std::string(texto.substr(0, largura));
    const std::size_t falta = largura - texto.size();
    switch (modo) {
        case 0: {
            // Odd padding puts the extra byte after the text: "ab" at width 5 with '*' gives
            // "*ab**". Any modo other than 0 and 2 left-aligns.
            const std::size_t antes = falta / 2;
            return std::string(antes, preenchimento) + std::string(texto) +
                   std::string(falta - antes, preenchimento);
        }
        case 2:
            return std::string(falta, preenchimento) + std::string(texto);
        default:
            return std::string(texto) + std::string(falta, preenchimento);
    }
}

std::string NomesAnexos::nomePara(std::string_view nomeArquivo, std::string_view nomeTipo) {
    std::string nome = limpaNomeArquivo(nomeArquivo);
    // A name that is empty after cleaning is taken from the Content-Type name: only the part
    // before the first ';', with its quotes removed.
    if (nome.empty()) {
        std::string_view tipo = nomeTipo;
        if (const auto fim = tipo.find(';'); fim != std::string_view::npos)
            tipo = tipo.substr(0, fim);
        std::string semAspas(tipo);
        std::erase(semAspas, '"');
        nome = limpaNomeArquivo(semAspas);
    }
    for (char& c : nome) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '_';
    }
    // A name made only of dots and spaces, such as "." or "..", becomes that many underscores and
    // so cannot name a folder; an empty one becomes "anexo".
    if (std::all_of(nome.begin(), nome.end(), [](char c) { return c == '.' || c == ' '; })) {
        nome = nome.empty() ? "anexo" : std::string(nome.size(), '_');
    }
    if (!std::filesystem::path(nome).has_extension()) nome += ".xml";
    // The name is cut before it is reserved, so the collision check works on the name that will
    // actually be written.
    return reserva(corta(nome));
}

std::string NomesAnexos::reserva(const std::string& nome) {
    std::string escolhido = nome;
    // Tries numbers 2, 3, … until the upper-cased name is unused. Each try is built from the given
    // name, not from the previous try.
    for (unsigned numero = 2; usados_.count(maiusculas(escolhido)) > 0; ++numero) {
        escolhido = nomeNumerado(nome, numero);
    }
    usados_.insert(maiusculas(escolhido));
    return escolhido;
}

}  // namespace fiscora
