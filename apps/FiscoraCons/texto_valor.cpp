/*
 * Renders a database value as one tab-separated field by visiting the variant with a visitor that
 * has one rendering per alternative; the caller's soHora flag decides whether a date-time shows
 * its time or its date.
 */
#include "texto_valor.h"

#include <fmt/format.h>

namespace fiscora::cons {
namespace {

// Blanking tabs and line breaks keeps a field from splitting its line: "a\tb" becomes "a b".
std::string umaLinha(std::string texto) {
    for (char& c : texto) {
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    }
    return texto;
}

struct Visitante {
    bool soHora;
    std::string operator()(const Nulo&) const { return {}; }
    std::string operator()(std::int64_t v) const { return std::to_string(v); }
    std::string operator()(const std::string& v) const { return umaLinha(v); }
    std::string operator()(const Decimal& v) const { return v.texto; }
    std::string operator()(const Binario& v) const { return umaLinha(v.bytes); }
    std::string operator()(const DataHora& v) const {
        if (soHora) return fmt::format("{:02}:{:02}:{:02}", v.hora, v.minuto, v.segundo);
        return fmt::format("{:02}/{:02}/{:04}", v.dia, v.mes, v.ano);
    }
};

}  // namespace

std::string textoDoValor(const Valor& valor, bool soHora) {
    return std::visit(Visitante{soHora}, valor);
}

}  // namespace fiscora::cons
