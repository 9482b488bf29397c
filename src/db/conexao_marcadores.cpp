#include "db/conexao_interno.h"

namespace fiscora::banco {
namespace {

bool inicioDeNome(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool parteDeNome(char c) {
    return inicioDeNome(c) || (c >= '0' && c <= '9');
}

// Index just past the closing `fecho`, or the end of the text.
std::size_t depoisDe(std::string_view sql, std::size_t desde, std::string_view fecho) {
    const auto p = sql.find(fecho, desde);
    return p == sql.npos ? sql.size() : p + fecho.size();
}

}  // namespace

std::vector<Marcador> marcadores(std::string_view sql) {
    std::vector<Marcador> achados;
    std::size_t i = 0;
    while (i < sql.size()) {
        const char c = sql[i];
        if (c == '\'') {
            // A doubled quote inside a literal reads as two literals side by
            // side, which skips the same text.
            i = depoisDe(sql, i + 1, "'");
        } else if (c == '"') {
            i = depoisDe(sql, i + 1, "\"");
        } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
            i = depoisDe(sql, i + 2, "\n");
        } else if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
            i = depoisDe(sql, i + 2, "*/");
        } else if (c == ':' && i + 1 < sql.size() && inicioDeNome(sql[i + 1]) &&
                   (i == 0 || sql[i - 1] != ':')) {
            std::size_t fim = i + 1;
            while (fim < sql.size() && parteDeNome(sql[fim])) ++fim;
            achados.push_back({i, fim, std::string(sql.substr(i + 1, fim - i - 1))});
            i = fim;
        } else {
            ++i;
        }
    }
    return achados;
}

}  // namespace fiscora::banco
