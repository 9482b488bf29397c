/*
 * Reads and writes the per-company cursor file. The NSU is on the first line, and optional
 * key=value lines follow with the no-query-before moment and the single-document query moments, as
 * seconds since the epoch. Reading is lenient: unknown or unreadable lines are ignored, and a bad
 * NSU gives "0". Writing validates the NSU and, unless told otherwise, never moves it backwards.
 * NSUs are compared as digit strings rather than converted to integers.
 */
#include "manifesto/nsu_empresa.h"

#include <charconv>
#include <fstream>

#include "core/arquivo_inteiro.h"

namespace fiscora {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kChaveMomento = "NaoConsultarAntes=";
constexpr std::string_view kChaveAvulsas = "ConsultasAvulsas=";

// The whole text must parse as an integer: "1700000000x" or an empty text gives nothing.
std::optional<std::chrono::sys_seconds> momentoLido(std::string_view valor) {
    long long segundos = 0;
    const auto [fim, erro] = std::from_chars(valor.data(), valor.data() + valor.size(), segundos);
    if (erro != std::errc() || fim != valor.data() + valor.size()) return std::nullopt;
    return std::chrono::sys_seconds{std::chrono::seconds{segundos}};
}

// Only 11 to 14 digits or upper-case letters are accepted, so the file name can hold no dots,
// separators or lower-case variants.
bool cnpjComoNome(std::string_view cnpj) {
    if (cnpj.size() < 11 || cnpj.size() > 14) return false;
    for (const char c : cnpj) {
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'))) return false;
    }
    return true;
}

// Trailing CR is dropped too, so a file written with CRLF line ends still reads. At the front,
// only spaces and tabs are trimmed.
std::string_view semBrancos(std::string_view s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\t')) {
        s.remove_suffix(1);
    }
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    return s;
}

// A first line that is not a valid NSU reads as "0", the start of the distribution.
std::string nsuLido(std::string_view texto) {
    texto = semBrancos(texto);
    return nsuValido(texto) ? std::string(texto) : std::string("0");
}

}  // namespace

bool nsuValido(std::string_view nsu) {
    if (nsu.empty() || nsu.size() > 15) return false;
    for (const char c : nsu) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// "000123" gives "123", "000" gives "0", and invalid text also gives "0".
std::string nsuSemZeros(std::string_view nsu) {
    if (!nsuValido(nsu)) return "0";
    const auto primeiro = nsu.find_first_not_of('0');
    return primeiro == std::string_view::npos ? "0" : std::string(nsu.substr(primeiro));
}

// After the zeros are stripped, a longer string is the larger number; at equal length, text order
// is numeric order. For example, "0099" and "100" become "99" and "100", and length 2 < 3 gives
// -1.
int comparaNSU(std::string_view a, std::string_view b) {
    const std::string x = nsuSemZeros(a);
    const std::string y = nsuSemZeros(b);
    if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
    return x.compare(y) < 0 ? -1 : (x == y ? 0 : 1);
}

fs::path arquivoNSU(const fs::path& pastaPrograma, std::string_view cnpj) {
    if (!cnpjComoNome(cnpj)) {
        throw ErroNSU("CNPJ inválido para o controle de NSU: \"" + std::string(cnpj.substr(0, 20)) +
                      "\".");
    }
    return pastaPrograma / "nsu" / (std::string(cnpj) + ".nsu");
}

CursorNSU leCursorNSU(const fs::path& pastaPrograma, std::string_view cnpj,
                      const ArquivoConfig* configuracao) {
    const fs::path arquivo = arquivoNSU(pastaPrograma, cnpj);
    CursorNSU cursor;
    std::error_code ec;
    // A failure to check the file counts as absence. The settings key is read only when a
    // configuration is given, and any exception there leaves NSU "0".
    if (!fs::exists(arquivo, ec)) {
        if (configuracao != nullptr) {
            try {
                if (const auto valor =
                        configuracao->leAvulsa("Manifesto", std::string(cnpj) + "_UltNSU")) {
                    cursor.nsu = nsuLido(*valor);
                }
            } catch (const std::exception&) {  // NOLINT(bugprone-empty-catch): "0" stays
            }
        }
        return cursor;
    }
    std::ifstream in(arquivo, std::ios::binary);
    std::string linha;
    // An empty or unopenable file gives the default cursor: NSU "0" and no moments.
    if (!in || !std::getline(in, linha)) return cursor;
    cursor.nsu = nsuLido(linha);
    while (std::getline(in, linha)) {
        const std::string_view l = semBrancos(linha);
        // When the key appears on several lines, the last readable one wins.
        if (l.starts_with(kChaveMomento)) {
            if (const auto m = momentoLido(l.substr(kChaveMomento.size()))) {
                cursor.naoConsultarAntes = m;
            }
        } else if (l.starts_with(kChaveAvulsas)) {
            // Comma-separated seconds; entries that do not parse are skipped, so "10,x,30" keeps
            // 10 and 30.
            std::string_view resto = l.substr(kChaveAvulsas.size());
            while (!resto.empty()) {
                const auto virgula = resto.find(',');
                if (const auto m = momentoLido(resto.substr(0, virgula))) {
                    cursor.consultasAvulsas.push_back(*m);
                }
                if (virgula == std::string_view::npos) break;
                resto.remove_prefix(virgula + 1);
            }
        }
    }
    return cursor;
}

void gravaCursorNSU(const fs::path& pastaPrograma, std::string_view cnpj, const CursorNSU& cursor,
                    bool permiteRecuo) {
    const fs::path arquivo = arquivoNSU(pastaPrograma, cnpj);
    // The NSU is validated before anything touches the disk.
    if (!nsuValido(cursor.nsu))
        throw ErroNSU("NSU inválido: \"" + cursor.nsu.substr(0, 20) + "\".");
    std::string nsu = cursor.nsu;
    if (!permiteRecuo) {
        std::error_code ec;
        if (fs::exists(arquivo, ec)) {
            // Only the stored NSU is kept from the old file; the moments always come from
            // `cursor`. For example, stored "500" with cursor "480" writes "500".
            const CursorNSU guardado = leCursorNSU(pastaPrograma, cnpj);
            if (comparaNSU(guardado.nsu, nsu) > 0) nsu = guardado.nsu;
        }
    }
    // The layout written here is the one leCursorNSU reads back: the NSU line, then the optional
    // key lines.
    std::string conteudo = nsu + "\n";
    if (cursor.naoConsultarAntes) {
        conteudo += std::string(kChaveMomento) +
                    std::to_string(cursor.naoConsultarAntes->time_since_epoch().count()) + "\n";
    }
    if (!cursor.consultasAvulsas.empty()) {
        conteudo += kChaveAvulsas;
        for (std::size_t i = 0; i < cursor.consultasAvulsas.size(); ++i) {
            if (i > 0) conteudo += ',';
            conteudo += std::to_string(cursor.consultasAvulsas[i].time_since_epoch().count());
        }
        conteudo += '\n';
    }
    try {
        std::error_code ec;
        // A failure to create the folder is ignored here; the write that follows then fails and is
        // reported as ErroNSU.
        fs::create_directories(arquivo.parent_path(), ec);
        gravaArquivoInteiro(arquivo, conteudo);
    } catch (const std::exception& e) {
        throw ErroNSU(e.what());
    }
}

}  // namespace fiscora
