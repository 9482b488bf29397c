/*
 * Reads fields out of the text of portal pages. celulasDaPagina turns every line into a cell ended
 * by kSeparadorCelulas; TrechoPagina finds labels by comparing a copy of its text and the label
 * both passed through maiusculasAcentuadas, and valor takes the rest of a label's cell, which
 * textoDaCelula trims with aparaPagina and frees of HTML escapes. The free functions then turn
 * such cell text into digits, integers, decimals with a range of places per kind, yyyy-mm-dd dates
 * or checked codes, throwing ErroPaginaPortal on content they refuse.
 */
#include "campos_pagina_portal.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <utility>

#include "core/digitos.h"
#include "core/texto.h"
#include "portal/leitor_pagina_portal.h"

namespace fiscora {
namespace {

bool continuacaoUtf8(char c) {
    return (static_cast<unsigned char>(c) & 0xC0U) == 0x80U;
}

// The byte where the `n`th character (0 is the first) begins; the size
// when the text has fewer.
std::size_t byteDoCaractere(std::string_view texto, std::size_t n) {
    // Each step skips one lead byte and its continuation bytes. Example: "Ação" with n = 2 returns
    // 3, the byte where "ã" begins.
    std::size_t i = 0;
    for (; i < texto.size() && n > 0; --n) {
        ++i;
        while (i < texto.size() && continuacaoUtf8(texto[i])) ++i;
    }
    return i;
}

// The page keeps the escapes of HTML text; &nbsp; was removed before.
std::string semEscapesHtml(std::string_view texto) {
    std::string r;
    r.reserve(texto.size());
    // Only &amp;, &lt; and &gt; are decoded, in one pass, so "&amp;lt;" becomes "&lt;" and not
    // "<"; other escapes stay as they are.
    for (std::size_t i = 0; i < texto.size(); ++i) {
        bool trocou = false;
        if (texto[i] == '&') {
            for (const auto& [escape, caractere] : {std::pair{std::string_view("&amp;"), '&'},
                                                    std::pair{std::string_view("&lt;"), '<'},
                                                    std::pair{std::string_view("&gt;"), '>'}}) {
                if (texto.substr(i, escape.size()) == escape) {
                    r += caractere;
                    // One less than the escape's size, since the loop's ++i moves past its last
                    // byte.
                    i += escape.size() - 1;
                    trocou = true;
                    break;
                }
            }
        }
        if (!trocou) r += texto[i];
    }
    return r;
}

bool entre(std::string_view lista, std::string_view codigo) {
    // lista is matched by whole space-separated tokens: "00 10 20" holds "10" but not "1".
    for (std::size_t i = 0; i < lista.size();) {
        const std::size_t fim = std::min(lista.find(' ', i), lista.size());
        if (lista.substr(i, fim - i) == codigo) return true;
        i = fim + 1;
    }
    return false;
}

[[noreturn]] void conteudoInvalido(std::string_view valor) {
    throw ErroPaginaPortal("Conteúdo inválido. " + std::string(valor));
}

struct Limites {
    std::size_t minimo, maximo;
};

// The least and the most digits after the point per kind; numeroPagina pads to the least and
// rounds beyond the most.
Limites limites(CasasDecimais casas) {
    switch (casas) {
        case CasasDecimais::Moeda:
            return {2, 2};
        case CasasDecimais::Percentual:
            return {2, 4};
        case CasasDecimais::Quantidade:
            return {4, 4};
        case CasasDecimais::ValorUnitario:
            return {2, 10};
        case CasasDecimais::Peso:
            return {3, 3};
    }
    return {2, 2};
}

}  // namespace

std::string celulasDaPagina(std::string_view texto) {
    std::string r;
    r.reserve(texto.size() + texto.size() / 8);
    // Each line break, with "\r\n" counted once, becomes one kSeparadorCelulas, so every line of
    // the page is one cell.
    for (std::size_t i = 0; i < texto.size(); ++i) {
        if (texto[i] == '\r' || texto[i] == '\n') {
            if (texto[i] == '\r' && i + 1 < texto.size() && texto[i + 1] == '\n') ++i;
            r += kSeparadorCelulas;
        } else {
            r += texto[i];
        }
    }
    return r;
}

// Offsets found in maiusculas_ are used as they are on texto_, so the two must stay aligned byte
// for byte; parte cuts both at the same range for that reason.
TrechoPagina::TrechoPagina(std::string texto)
    : texto_(std::move(texto)), maiusculas_(maiusculasAcentuadas(texto_)) {}

std::size_t TrechoPagina::posicao(std::string_view rotulo, std::size_t desde) const {
    const std::string procurado = maiusculasAcentuadas(aparaPagina(rotulo));
    // An empty label never matches, and a start past the end finds nothing instead of throwing.
    if (procurado.empty() || desde > maiusculas_.size()) return npos;
    return maiusculas_.find(procurado, desde);
}

TrechoPagina TrechoPagina::parte(std::size_t inicio, std::size_t fim) const {
    // A start past the end yields an empty trecho; fim is exclusive, npos meaning to the end.
    if (inicio >= texto_.size()) return {};
    TrechoPagina t;
    t.texto_ = texto_.substr(inicio, fim == npos ? npos : fim - inicio);
    t.maiusculas_ = maiusculas_.substr(inicio, fim == npos ? npos : fim - inicio);
    return t;
}

TrechoPagina TrechoPagina::aPartirDe(std::string_view rotulo) const {
    const std::size_t p = posicao(rotulo);
    // When the label is missing the whole trecho comes back, not an empty one; when found, the
    // result begins at the label itself.
    return p == npos ? *this : parte(p);
}

TrechoPagina TrechoPagina::aPartirDoCaractere(std::size_t n) const {
    // n counts from 1, and 0 is taken as 1.
    return parte(byteDoCaractere(texto_, n > 0 ? n - 1 : 0));
}

std::string TrechoPagina::valor(std::string_view rotulo, std::size_t largura) const {
    const std::string_view aparado = aparaPagina(rotulo);
    const std::size_t p = posicao(aparado);
    if (p == npos) return {};
    // The value is the rest of the label's own cell after the label, up to the next separator.
    const std::string_view depois = std::string_view(texto_).substr(p + aparado.size());
    const std::string_view celula = depois.substr(0, depois.find(kSeparadorCelulas));
    std::string_view v = celula;
    if (largura > 0) {
        // With CST of width 2 a leading space takes up one of the characters, so the width grows
        // to 3: " 060" gives " 06" and then "06".
        if (largura == 2 && aparado == "CST" && !celula.empty() && celula.front() == ' ')
            largura = 3;
        v = celula.substr(0, byteDoCaractere(celula, largura));
        // When the cut yields just a space, the cell is trimmed first and cut again.
        if (v == " ") {
            const std::string_view resto = aparaPagina(celula);
            v = resto.substr(0, byteDoCaractere(resto, largura));
        }
    }
    return textoDaCelula(v);
}

std::string textoDaCelula(std::string_view celula) {
    return semEscapesHtml(aparaPagina(celula));
}

std::string_view aparaPagina(std::string_view texto) {
    constexpr std::string_view kSemQuebra = "\xC2\xA0";
    // Repeats until a pass changes nothing, so ASCII whitespace and kSemQuebra mixed at either end
    // are all removed.
    for (bool mudou = true; mudou;) {
        mudou = false;
        while (!texto.empty() && (texto.front() == ' ' || texto.front() == '\t' ||
                                  texto.front() == '\r' || texto.front() == '\n')) {
            texto.remove_prefix(1);
            mudou = true;
        }
        while (!texto.empty() && (texto.back() == ' ' || texto.back() == '\t' ||
                                  texto.back() == '\r' || texto.back() == '\n')) {
            texto.remove_suffix(1);
            mudou = true;
        }
        if (texto.substr(0, kSemQuebra.size()) == kSemQuebra) {
            texto.remove_prefix(kSemQuebra.size());
            mudou = true;
        }
        if (texto.size() >= kSemQuebra.size() &&
            texto.substr(texto.size() - kSemQuebra.size()) == kSemQuebra) {
            texto.remove_suffix(kSemQuebra.size());
            mudou = true;
        }
    }
    return texto;
}

std::string caracteresPagina(std::string_view texto, std::size_t inicio, std::size_t quantidade) {
    // inicio counts from 1, like aPartirDoCaractere: "ABCDE" from 2 for 3 gives "BCD".
    const std::size_t de = byteDoCaractere(texto, inicio > 0 ? inicio - 1 : 0);
    const std::string_view resto = texto.substr(de);
    return std::string(resto.substr(0, byteDoCaractere(resto, quantidade)));
}

std::string digitosPagina(std::string_view valor) {
    std::string r;
    for (const char c : valor) {
        if (c >= '0' && c <= '9') r += c;
    }
    return r;
}

std::string digitosELetrasPagina(std::string_view valor) {
    std::string r;
    for (const char c : valor) {
        // Only ASCII digits and uppercase letters are kept; lowercase letters are dropped.
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')) r += c;
    }
    return r;
}

std::string inteiroPagina(std::string_view valor) {
    std::string d = digitosPagina(valor);
    // No digits gives empty text and all zeros give "0"; otherwise leading zeros go: "00120" gives
    // "120".
    if (d.empty()) return d;
    const std::size_t primeiro = d.find_first_not_of('0');
    return primeiro == std::string::npos ? "0" : d.substr(primeiro);
}

DecimalTexto numeroPagina(std::string_view valor, CasasDecimais casas) {
    // The Brazilian form: the dots only group thousands.
    std::string inteiro;
    std::string fracao;
    bool virgula = false;
    bool valido = !valor.empty();
    for (const char c : valor) {
        // Dots before the comma are skipped as thousands grouping; the first comma starts the
        // fraction, and anything else, a dot or comma after it, a sign or a space included, makes
        // the whole value invalid.
        if (c == '.' && !virgula) continue;
        if (c == ',' && !virgula) {
            virgula = true;
        } else if (c >= '0' && c <= '9') {
            (virgula ? fracao : inteiro) += c;
        } else {
            valido = false;
        }
    }
    // Invalid or digit-less text counts as zero and is then padded like any other value.
    if (!valido || (inteiro.empty() && fracao.empty())) {
        inteiro = "0";
        fracao.clear();
    }
    const std::size_t primeiro = inteiro.find_first_not_of('0');
    inteiro = primeiro == std::string::npos ? "0" : inteiro.substr(primeiro);

    const auto [minimo, maximo] = limites(casas);
    // Rounds half up: the first dropped digit decides whether somaUm is applied to the integer and
    // kept fraction digits taken as one string, which is then split again maximo digits from the
    // end.
    if (fracao.size() > maximo) {
        const bool sobe = fracao[maximo] >= '5';
        std::string digitos = inteiro + fracao.substr(0, maximo);
        if (sobe) somaUm(digitos);
        inteiro = digitos.substr(0, digitos.size() - maximo);
        fracao = digitos.substr(digitos.size() - maximo);
    }
    // Example: "1.234,5" as Moeda gives inteiro "1234" and fraction "5" padded to "50", so the
    // result is "1234.50".
    if (fracao.size() < minimo) fracao.append(minimo - fracao.size(), '0');
    return fracao.empty() ? inteiro : inteiro + "." + fracao;
}

std::string pontoDecimalPagina(std::string_view valor) {
    std::string r(valor);
    // Only when the text has no comma is its first dot turned into one: "12.5" becomes "12,5",
    // while "1.234,5" stays.
    if (r.find(',') == std::string::npos) {
        if (const auto ponto = r.find('.'); ponto != std::string::npos) r[ponto] = ',';
    }
    return r;
}

std::string dataPagina(std::string_view valor) {
    if (valor.empty()) return {};
    // Fields are read by position, so the separators are not checked; each field must be full
    // width and all digits or the date is refused.
    auto numero = [&valor](std::size_t pos, std::size_t tamanho) {
        const std::string_view parte = valor.substr(std::min(pos, valor.size()), tamanho);
        if (parte.size() != tamanho || !soDigitos(parte)) {
            throw ErroPaginaPortal("Data inválida. " + std::string(valor));
        }
        return std::stoi(std::string(parte));
    };
    const int dia = numero(0, 2);
    const int mes = numero(3, 2);
    const int ano = numero(6, 4);
    const std::chrono::year_month_day data{std::chrono::year{ano},
                                           std::chrono::month{static_cast<unsigned>(mes)},
                                           std::chrono::day{static_cast<unsigned>(dia)}};
    // Impossible dates such as "31/02/2024" throw; "05/03/2024" gives "2024-03-05".
    if (!data.ok()) throw ErroPaginaPortal("Data inválida. " + std::string(valor));
    return fmt::format("{:04}-{:02}-{:02}", ano, mes, dia);
}

std::string codigoPagina(std::string_view valor, std::string_view validos) {
    // An empty code passes as empty; any other must be a token of validos or it throws.
    if (valor.empty()) return {};
    if (!entre(validos, valor)) conteudoInvalido(valor);
    return std::string(valor);
}

void confereCodigoPagina(std::string_view valor, std::string_view grupo) {
    // A value with no group to belong to is refused; an empty value always passes.
    if (!valor.empty() && grupo.empty()) conteudoInvalido(valor);
}

}  // namespace fiscora
