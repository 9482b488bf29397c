/*
 * Lists the regular, non-hidden files of a folder whose names match a wildcard mask, sorted by
 * name regardless of case, and tests or removes folders. casaMascara matches '?' and '*' without
 * regard to ASCII case, and getQtdeArquivo counts through the same listing. Filesystem errors go
 * through error codes: a failing listing stops early, and the folder functions answer false.
 */
#include "intake/arquivos_pasta.h"

#include <algorithm>
#include <system_error>

#include "core/nomes.h"

namespace fs = std::filesystem;

namespace fiscora {

namespace {

char maiuscula(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Iterative wildcard match with backtracking to the last '*'.
bool casa(std::string_view nome, std::string_view mascara) {
    std::size_t n = 0;
    std::size_t m = 0;
    std::size_t estrela = std::string_view::npos;
    std::size_t retorno = 0;
    while (n < nome.size()) {
        if (m < mascara.size() &&
            (mascara[m] == '?' || maiuscula(mascara[m]) == maiuscula(nome[n]))) {
            ++n;
            ++m;
        } else if (m < mascara.size() && mascara[m] == '*') {
            estrela = m++;
            retorno = n;
        } else if (estrela != std::string_view::npos) {
            m = estrela + 1;
            n = ++retorno;
        } else {
            return false;
        }
    }
    while (m < mascara.size() && mascara[m] == '*') ++m;
    return m == mascara.size();
}

bool arquivoComum(const fs::directory_entry& entrada) {
    std::error_code ec;
    // symlink_status, so a link to a file is not listed, and names starting with '.' are skipped.
    const auto estado = entrada.symlink_status(ec);
    if (ec || !fs::is_regular_file(estado)) return false;
    const auto nome = entrada.path().filename().string();
    return !nome.empty() && nome.front() != '.';
}

}  // namespace

bool casaMascara(std::string_view nome, std::string_view mascara) {
    // "*.*" also matches names without a dot.
    if (mascara.empty() || mascara == "*.*") return true;
    return casa(nome, mascara);
}

std::vector<fs::path> arquivosDaPasta(const fs::path& pasta, std::string_view mascara) {
    std::vector<fs::path> arquivos;
    std::error_code ec;
    for (fs::directory_iterator it(pasta, ec), fim; !ec && it != fim; it.increment(ec)) {
        if (arquivoComum(*it) && casaMascara(it->path().filename().string(), mascara)) {
            arquivos.push_back(it->path());
        }
    }
    std::sort(arquivos.begin(), arquivos.end(), [](const fs::path& a, const fs::path& b) {
        const auto na = a.filename().string();
        const auto nb = b.filename().string();
        const auto ma = maiusculas(na);
        const auto mb = maiusculas(nb);
        // Exact comparison breaks ties between names that differ only in case ("A.xml" before
        // "a.xml"), so their order is fixed.
        return ma != mb ? ma < mb : na < nb;
    });
    return arquivos;
}

int getQtdeArquivo(const fs::path& pasta, std::string_view mascara) {
    return static_cast<int>(arquivosDaPasta(pasta, mascara).size());
}

bool pastaVazia(const fs::path& pasta) {
    std::error_code ec;
    // A link to a folder does not count as a folder here, so it is neither tested nor removed.
    if (!fs::is_directory(fs::symlink_status(pasta, ec))) return false;
    return fs::directory_iterator(pasta, ec) == fs::directory_iterator() && !ec;
}

bool removePasta(const fs::path& pasta, bool soSeVazia) {
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(pasta, ec))) return false;
    if (soSeVazia) {
        if (!pastaVazia(pasta)) return false;
        return fs::remove(pasta, ec) && !ec;
    }
    fs::remove_all(pasta, ec);
    // Success means no error and the path no longer exists.
    return !ec && !fs::exists(fs::symlink_status(pasta, ec));
}

int contaCaractere(char caractere, std::string_view texto) {
    return static_cast<int>(std::count(texto.begin(), texto.end(), caractere));
}

}  // namespace fiscora
