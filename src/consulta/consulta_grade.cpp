#include "consulta_grade.h"

#include <stdexcept>

#include "db/dialeto.h"

namespace fiscora {
namespace {

std::string ondeE(const std::vector<CondicaoSQL>& condicoes, const std::string& extra) {
    std::string texto;
    for (const auto& c : condicoes) {
        texto += texto.empty() ? "\nWHERE (" : "\n  AND (";
        texto += c.sql + ")";
    }
    if (!extra.empty()) {
        texto += texto.empty() ? "\nWHERE " : "\n  AND ";
        texto += extra;
    }
    return texto;
}

// Where the list statement's FROM clause starts: the first line that opens
// with FROM (sub-selects of the select list sit inside other lines), or, in
// one-line statements, the first " FROM ".
std::size_t inicioDoFrom(const std::string& base) {
    std::size_t pos = 0;
    while (true) {
        const auto fim = base.find('\n', pos);
        const std::string_view linha(base.data() + pos,
                                     (fim == std::string::npos ? base.size() : fim) - pos);
        if (linha.substr(0, 5) == "FROM " || linha.substr(0, 5) == "from ") return pos;
        if (fim == std::string::npos) break;
        pos = fim + 1;
    }
    const auto um = base.find(" FROM ");
    if (um == std::string::npos) throw std::invalid_argument("consulta sem FROM: " + base);
    return um + 1;
}

std::string parametroChave(std::size_t parte) {
    return parte == 0 ? "ch_ultima" : "ch_ultima_" + std::to_string(parte);
}

}  // namespace

std::string padraoLike(std::string_view texto, ModoLike modo) {
    return (modo == ModoLike::Contem ? "%" : "") + escapaCuringas(texto) + "%";
}

CondicaoSQL condicaoLike(std::string_view expressao, std::string_view parametro,
                         std::string_view texto, ModoLike modo, bool maiusculas) {
    std::string lado(expressao);
    if (maiusculas) lado = "UPPER(" + lado + ")";
    return {lado + " LIKE :" + std::string(parametro) + std::string(kEscapeLike),
            {{std::string(parametro), padraoLike(texto, modo)}}};
}

std::string ConsultaGrade::sqlPagina(TipoBanco tipo, bool depoisDaChave, bool ordemNula,
                                     Sentido sentido, bool comSalto) const {
    const bool inverso = sentido == Sentido::Inverso;
    std::vector<std::string> partes = {chave};
    for (const auto& p : restoDaChave) partes.push_back(p.expressao);
    // After (k0, k1, ...) in key order: a greater first part, or the same
    // first part and a greater second, and so on; read the other way, a
    // smaller one.
    const char* passa = inverso ? " < :" : " > :";
    std::string depois;
    for (std::size_t i = 0; depoisDaChave && i < partes.size(); ++i) {
        std::string termo;
        for (std::size_t j = 0; j < i; ++j) {
            termo += partes[j] + " = :" + parametroChave(j) + " AND ";
        }
        termo += partes[i] + passa + parametroChave(i);
        if (partes.size() > 1) termo.insert(0, "(").append(")");
        depois += (depois.empty() ? "" : " OR ") + termo;
    }
    if (partes.size() > 1 && !depois.empty()) depois.insert(0, "(").append(")");
    // The order's column as this statement sorts it: descending when the
    // grid sorts it so, or when the rows are read the other way (not both).
    const bool desce = ordem && ordem->decrescente != inverso;
    if (ordem && depoisDaChave) {
        // The same value with a key further on, or a value further on; NULL
        // comes before every value ascending and after every one descending.
        const std::string& s = ordem->expressao;
        if (ordemNula) {
            depois = "((" + s + " IS NULL AND " + depois + ")" +
                     (desce ? "" : " OR " + s + " IS NOT NULL") + ")";
        } else {
            depois = "((" + s + " = :ch_ordem AND " + depois + ") OR " + s +
                     (desce ? " < :ch_ordem OR " + s + " IS NULL" : " > :ch_ordem") + ")";
        }
    }
    const Dialeto& d = dialeto(tipo);
    std::string sql = base + ondeE(condicoes, depois);
    sql += "\nORDER BY ";
    if (ordem) {
        sql += ordem->expressao + (desce ? " DESC" : "");
        sql += std::string(d.nulosAbaixo(desce)) + ", ";
    }
    const char* rumo = inverso ? " DESC" : "";
    sql += chave + rumo;
    for (const auto& p : restoDaChave) sql += ", " + p.expressao + rumo;
    // A page by its position skips rows with the standard clause, which
    // every engine reads.
    if (comSalto) return sql + "\nOFFSET :qt_salto ROWS FETCH NEXT :qt_pagina ROWS ONLY";
    return sql + "\n" + d.limiteLinhas(":qt_pagina");
}

Parametros ConsultaGrade::parametros() const {
    Parametros todos;
    for (const auto& c : condicoes)
        todos.insert(todos.end(), c.parametros.begin(), c.parametros.end());
    return todos;
}

Parametros ConsultaGrade::parametrosPagina(const std::vector<Valor>& ultimaChave, int tamanho,
                                           const Valor* ultimaOrdem,
                                           std::optional<std::int64_t> salto) const {
    Parametros p = parametros();
    if (ultimaOrdem != nullptr) p.emplace_back("ch_ordem", *ultimaOrdem);
    for (std::size_t i = 0; i < ultimaChave.size(); ++i) {
        p.emplace_back(parametroChave(i), ultimaChave[i]);
    }
    if (salto) p.emplace_back("qt_salto", *salto);
    p.emplace_back("qt_pagina", static_cast<std::int64_t>(tamanho));
    return p;
}

std::string ConsultaGrade::sqlGrupos(const std::string& expressao, TipoBanco tipo) const {
    std::string sql = "SELECT " + expressao + " AS VL_GRUPO, COUNT(*) AS QT_LINHAS";
    if (!soma.empty()) sql += ", SUM(" + soma + ") AS VR_SOMA";
    sql += "\n" + base.substr(inicioDoFrom(base)) + ondeE(condicoes, {});
    sql += "\nGROUP BY " + expressao + "\nORDER BY " + expressao;
    return sql + std::string(dialeto(tipo).nulosAbaixo(false));
}

ConsultaGrade ConsultaGrade::doGrupo(const std::string& expressao, const Valor& valor) const {
    ConsultaGrade grupo = *this;
    if (std::holds_alternative<Nulo>(valor)) {
        grupo.condicoes.push_back({expressao + " IS NULL", {}});
    } else {
        grupo.condicoes.push_back({expressao + " = :gr_valor", {{"gr_valor", valor}}});
    }
    return grupo;
}

Decimal decimalDaSoma(const Valor& soma) {
    if (const auto* d = std::get_if<Decimal>(&soma)) return *d;
    if (const auto* n = std::get_if<std::int64_t>(&soma)) return Decimal{std::to_string(*n)};
    return Decimal{"0"};
}

std::optional<std::int64_t> inteiroDoValor(const Valor& valor) {
    if (const auto* n = std::get_if<std::int64_t>(&valor)) return *n;
    if (const auto* d = std::get_if<Decimal>(&valor)) {
        try {
            return std::stoll(d->texto);
        } catch (const std::logic_error&) {  // no digits, or more than 64 bits hold
            return std::nullopt;
        }
    }
    return std::nullopt;
}

std::int64_t contagemDe(const Valor& contagem) {
    return inteiroDoValor(contagem).value_or(0);
}

std::string ConsultaGrade::sqlTotais() const {
    std::string sql = "SELECT COUNT(*) AS QT_LINHAS";
    if (!soma.empty()) sql += ", SUM(" + soma + ") AS VR_SOMA";
    sql += "\n" + base.substr(inicioDoFrom(base));
    return sql + ondeE(condicoes, {});
}

}  // namespace fiscora
