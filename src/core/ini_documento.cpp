/*
 * Parses, queries, edits and writes back INI text while keeping every line it does not read as a
 * key. deTexto splits the text into a preamble and sections. Each line becomes either a key with a
 * trimmed name and value, or a raw line kept verbatim. le, chaves, grava and apagaChave find
 * sections through acha and keys through mesmoNome, so the first match wins. texto rebuilds the
 * file from the stored lines, and salva writes that text.
 */
#include "ini_documento.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "core/arquivo_inteiro.h"
#include "core/nomes.h"

namespace fiscora {
namespace {

// Only spaces and tabs are trimmed; other whitespace stays.
std::string_view apara(std::string_view s) {
    const auto branco = [](char c) { return c == ' ' || c == '\t'; };
    while (!s.empty() && branco(s.front())) s.remove_prefix(1);
    while (!s.empty() && branco(s.back())) s.remove_suffix(1);
    return s;
}

// The profile functions drop one pair of matching quotes around a value.
std::string_view semAspas(std::string_view s) {
    // Only a matching pair is removed: "'abc'" gives abc, while "'abc\"" and a lone quote stay as
    // they are.
    if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front()) {
        return s.substr(1, s.size() - 2);
    }
    return s;
}

void exigeLinhaUnica(std::string_view texto, std::string_view oque) {
    // The explicit length 3 makes NUL part of the set; a plain literal would end before it.
    if (texto.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) {
        throw std::invalid_argument(std::string(oque) +
                                    " não pode conter quebras de linha nem bytes nulos");
    }
}

std::runtime_error erroDeArquivo(const std::string& acao, const std::filesystem::path& arquivo) {
    return std::runtime_error("Não foi possível " + acao + " o arquivo " + arquivo.string() + ": " +
                              std::strerror(errno));
}

}  // namespace

IniDocumento IniDocumento::carrega(const std::filesystem::path& arquivo) {
    std::error_code ec;
    // A path whose existence cannot be checked also reads as an empty document.
    if (!std::filesystem::exists(arquivo, ec)) return {};
    std::ifstream in(arquivo, std::ios::binary);
    if (!in) throw erroDeArquivo("ler", arquivo);
    std::ostringstream conteudo;
    conteudo << in.rdbuf();
    if (in.bad()) throw erroDeArquivo("ler", arquivo);
    return deTexto(conteudo.str());
}

IniDocumento IniDocumento::deTexto(std::string_view texto) {
    while (texto.substr(0, 3) == "\xEF\xBB\xBF") texto.remove_prefix(3);
    IniDocumento doc;
    while (!texto.empty()) {
        const auto fim = texto.find('\n');
        std::string_view linha = texto.substr(0, fim);
        texto = fim == std::string_view::npos ? std::string_view{} : texto.substr(fim + 1);
        // CRs at the end of a line are line-end noise (CRLF, or worse); none
        // is kept, so that reading and writing back changes nothing.
        while (!linha.empty() && linha.back() == '\r') linha.remove_suffix(1);

        const std::string_view aparada = apara(linha);
        // A header needs '[' first and a ']' somewhere after it. Text after the first ']' is
        // ignored and the name is trimmed, so "[ Geral ] ; x" names section Geral.
        if (aparada.size() >= 2 && aparada.front() == '[' &&
            aparada.find(']') != std::string_view::npos) {
            doc.secoes_.push_back(
                {std::string(apara(aparada.substr(1, aparada.find(']') - 1))), {}});
            continue;
        }
        const auto igual = linha.find('=');
        // aparada.front() is only read when the line holds '=', so aparada is never empty there.
        // Lines starting with ';' and lines with an empty name, such as "=x", are kept raw.
        const bool ehChave = igual != std::string_view::npos && aparada.front() != ';' &&
                             !apara(linha.substr(0, igual)).empty();
        // Lines before the first section are kept raw, even ones that look like keys, so le never
        // finds them.
        if (doc.secoes_.empty()) {
            doc.preambulo_.emplace_back(linha);
        } else if (ehChave) {
            // Blanks around the name and the value are dropped: "  Host = a b  " stores Host and
            // "a b". Quotes stay in the stored value and are removed only when le reads it, so
            // texto writes them back.
            doc.secoes_.back().linhas.push_back({std::string(apara(linha.substr(0, igual))),
                                                 std::string(apara(linha.substr(igual + 1))),
                                                 {}});
        } else {
            doc.secoes_.back().linhas.push_back({{}, {}, std::string(linha)});
        }
    }
    return doc;
}

IniDocumento::Secao* IniDocumento::acha(std::string_view secao) {
    for (auto& s : secoes_) {
        if (mesmoNome(s.nome, secao)) return &s;
    }
    return nullptr;
}

const IniDocumento::Secao* IniDocumento::acha(std::string_view secao) const {
    for (const auto& s : secoes_) {
        if (mesmoNome(s.nome, secao)) return &s;
    }
    return nullptr;
}

std::optional<std::string> IniDocumento::le(std::string_view secao, std::string_view chave) const {
    if (const Secao* s = acha(secao)) {
        for (const auto& l : s->linhas) {
            // Lines without a key name are skipped, and the first key with the name wins when it
            // repeats.
            if (!l.chave.empty() && mesmoNome(l.chave, chave))
                return std::string(semAspas(l.valor));
        }
    }
    return std::nullopt;
}

bool IniDocumento::existe(std::string_view secao, std::string_view chave) const {
    return le(secao, chave).has_value();
}

bool IniDocumento::existeSecao(std::string_view secao) const {
    return acha(secao) != nullptr;
}

std::vector<std::string> IniDocumento::chaves(std::string_view secao) const {
    std::vector<std::string> nomes;
    if (const Secao* s = acha(secao)) {
        for (const auto& l : s->linhas) {
            if (!l.chave.empty()) nomes.push_back(l.chave);
        }
    }
    return nomes;
}

void IniDocumento::grava(std::string_view secao, std::string_view chave, std::string_view valor) {
    exigeLinhaUnica(valor, "O valor da chave " + std::string(chave));
    exigeLinhaUnica(chave, "O nome da chave");
    exigeLinhaUnica(secao, "O nome da seção");
    // Names that deTexto would read back differently are refused: " Host" would come back as Host,
    // and "a=b" would split at the '='.
    if (chave.empty() || chave.find('=') != std::string_view::npos || apara(chave) != chave) {
        throw std::invalid_argument("Nome de chave inválido: \"" + std::string(chave) + "\"");
    }
    Secao* s = acha(secao);
    // A section that does not exist yet goes to the end of the file; s is taken from back() after
    // the push, so it points into the grown vector.
    if (s == nullptr) {
        secoes_.push_back({std::string(secao), {}});
        s = &secoes_.back();
    }
    for (auto& l : s->linhas) {
        if (!l.chave.empty() && mesmoNome(l.chave, chave)) {
            l.valor = valor;
            return;
        }
    }
    // New keys go after the section's last key, before any trailing blank lines.
    auto depois = s->linhas.end();
    // The walk stops at the first key or non-blank raw line, so a new key lands after a trailing
    // comment but before the blank lines ending the section.
    while (depois != s->linhas.begin() && std::prev(depois)->chave.empty() &&
           apara(std::prev(depois)->bruta).empty()) {
        --depois;
    }
    s->linhas.insert(depois, Linha{std::string(chave), std::string(valor), {}});
}

void IniDocumento::apagaChave(std::string_view secao, std::string_view chave) {
    if (Secao* s = acha(secao)) {
        // Every line with that key name is removed, but only within the first section that
        // matches.
        std::erase_if(s->linhas, [&](const Linha& l) {
            return !l.chave.empty() && mesmoNome(l.chave, chave);
        });
    }
}

void IniDocumento::apagaSecao(std::string_view secao) {
    // Unlike acha, this removes every section with the name, duplicates included.
    std::erase_if(secoes_, [&](const Secao& s) { return mesmoNome(s.nome, secao); });
}

std::string IniDocumento::texto() const {
    std::string out;
    for (const auto& l : preambulo_) out += l + '\n';
    for (const auto& s : secoes_) {
        // A blank line precedes each header unless the output is empty or already ends with a
        // blank line, so blank lines kept from the file are not doubled.
        if (!out.empty() && !out.ends_with("\n\n")) out += '\n';
        out += '[' + s.nome + "]\n";
        for (const auto& l : s.linhas) {
            // Keys are written as name=value with no spaces, so spacing around '=' is not kept.
            out += l.chave.empty() ? l.bruta : l.chave + '=' + l.valor;
            out += '\n';
        }
    }
    return out;
}

void IniDocumento::salva(const std::filesystem::path& arquivo) const {
    // A new file is owner-only, as it holds encoded passwords; an existing
    // one keeps the owner, group and mode its administrator gave it (a
    // service user's group may read it), but never stays open to everybody.
    gravaArquivoInteiro(arquivo, texto(), S_IRUSR | S_IWUSR, true, S_IRWXO);
}

}  // namespace fiscora
