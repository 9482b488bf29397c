/*
 * Builds the WHERE conditions of the document search pages from their filter structures, each
 * condition carrying its SQL text and its bound parameters. Typed text is trimmed of spaces and
 * tabs, often uppercased, and turned into LIKE conditions through condicaoLike. Issuer and
 * recipient fields go through condicaoDocumentoOuNome, which decides from the characters typed
 * whether to search a document column, a name column or both. Dates come as two inclusive bounds
 * from condicoesPeriodo, whose fixed parameter names dt_inicial and dt_final allow one period per
 * statement.
 */
#include "filtros_pesquisa.h"

#include <cctype>
#include <cstdint>
#include <optional>

#include "core/texto.h"

namespace fiscora {
namespace {

std::string aparado(const std::string& t) {
    // Only spaces and tabs are trimmed, and an all-blank text gives the empty string.
    const auto a = t.find_first_not_of(" \t");
    if (a == std::string::npos) return {};
    return t.substr(a, t.find_last_not_of(" \t") - a + 1);
}

// These wrappers give so a plain function pointer of a known signature, which the address of a
// standard library function is not guaranteed to give.
int ehDigito(int c) {
    return std::isdigit(c);
}
int ehAlfanumerico(int c) {
    return std::isalnum(c);
}

bool so(const std::string& t, int (*classe)(int)) {
    // An empty text is never all of a class, so an empty value takes the name branch in
    // condicaoDocumentoOuNome.
    if (t.empty()) return false;
    for (const char c : t) {
        if (classe(static_cast<unsigned char>(c)) == 0) return false;
    }
    return true;
}

bool temDigito(const std::string& t) {
    for (const char c : t) {
        if (std::isdigit(static_cast<unsigned char>(c)) != 0) return true;
    }
    return false;
}

}  // namespace

std::vector<CondicaoSQL> condicoesEntidades(const FiltroEntidades& f) {
    std::vector<CondicaoSQL> c;
    if (const auto cnpj = aparado(f.cnpj); !cnpj.empty()) {
        c.push_back(condicaoLike("nr_cnpj", "cnpj", cnpj, ModoLike::Prefixo));
    }
    if (const auto nome = aparado(f.nome); !nome.empty()) {
        c.push_back(condicaoLike("nm_entidade", "nome", maiusculas(nome), ModoLike::Prefixo, true));
    }
    // Unlike cnpj and nome, cidade is not trimmed, so a text of only spaces still adds a
    // condition.
    if (!f.cidade.empty()) {
        c.push_back(
            condicaoLike("ds_cidade", "cidade", maiusculas(f.cidade), ModoLike::Prefixo, true));
    }
    return c;
}

CondicaoSQL condicaoParte(const std::string& alias, const std::string& valor,
                          const std::string& parametro) {
    return condicaoDocumentoOuNome(alias + ".nr_cnpj", alias + ".nm_entidade", valor, parametro);
}

CondicaoSQL condicaoDocumentoOuNome(const std::string& colunaDocumento,
                                    const std::string& colunaNome, const std::string& valor,
                                    const std::string& parametro) {
    const std::string v = maiusculas(aparado(valor));
    // Examples after uppercasing: 12345 searches the document only, ab12 becomes AB12 and searches
    // both, and SILVA or DA SILVA search the name only.
    if (so(v, ehDigito)) {
        return condicaoLike(colunaDocumento, parametro, v, ModoLike::Contem);
    }
    CondicaoSQL nome = condicaoLike(colunaNome, parametro, v, ModoLike::Contem, true);
    if (so(v, ehAlfanumerico) && temDigito(v)) {
        CondicaoSQL documento = condicaoLike(colunaDocumento, parametro, v, ModoLike::Contem);
        // Both conditions use the same parameter name and the same text, so the name condition's
        // single bound value serves both sides of the OR.
        return {documento.sql + " OR " + nome.sql, nome.parametros};
    }
    return nome;
}

std::vector<CondicaoSQL> condicoesPeriodo(const std::string& coluna, const DataHora& inicio,
                                          const DataHora& fim) {
    return {{coluna + " >= :dt_inicial", {{"dt_inicial", inicio}}},
            {coluna + " <= :dt_final", {{"dt_final", fim}}}};
}

std::vector<CondicaoSQL> condicoesRegistros(const DataHora& inicio, const DataHora& fim) {
    return condicoesPeriodo("snfetl.dt_log", inicio, fim);
}

std::vector<CondicaoSQL> condicoesMensagens(const DataHora& inicio, const DataHora& fim) {
    return condicoesPeriodo("snfetm.dt_msg", inicio, fim);
}

std::vector<CondicaoSQL> condicoesNotas(const FiltroNotas& f) {
    // Entries and exits live in separate tables, and every column below is qualified with the
    // chosen one.
    const std::string tabela = f.entrada ? "snfetne" : "snfetns";
    auto c = condicoesPeriodo(tabela + ".dt_emissao", f.inicio, f.fim);
    if (!aparado(f.emitente).empty()) c.push_back(condicaoParte("emit", f.emitente, "emitente"));
    if (!aparado(f.destinatario).empty()) {
        c.push_back(condicaoParte("dest", f.destinatario, "destinatario"));
    }
    const std::string valor = maiusculas(aparado(f.valorCampo));
    if (f.usaCampo && !valor.empty()) {
        if (f.campo == "NRO") {
            // At most 18 digits always fits in a signed 64-bit integer, so stoll cannot overflow
            // here. Nineteen digits or any letter falls to 1 = 0.
            if (so(valor, ehDigito) && valor.size() <= 18) {
                c.push_back({tabela + ".nr_nota = :campo",
                             {{"campo", static_cast<std::int64_t>(std::stoll(valor))}}});
            } else {
                c.push_back({"1 = 0", {}});  // no note has such a number
            }
        } else {
            // Any campo other than NRO is treated as the plate field.
            c.push_back(condicaoLike(tabela + ".nr_placa", "campo", valor, ModoLike::Contem));
        }
    }
    return c;
}

namespace {

// A typed note number: above 0, or nothing.
std::optional<std::int64_t> numeroDigitado(const std::string& texto) {
    // Blank text, non-digits, more than 18 digits and 0 all give nothing. The caller then adds no
    // bound at all rather than an impossible one.
    const std::string t = aparado(texto);
    if (!so(t, ehDigito) || t.size() > 18) return std::nullopt;
    const std::int64_t n = std::stoll(t);
    if (n <= 0) return std::nullopt;
    return n;
}

}  // namespace

std::vector<CondicaoSQL> condicoesManifesto(const FiltroManifesto& f) {
    std::vector<CondicaoSQL> c;
    // A CNPJ is text (alphanumeric CNPJs exist): compared as text, bound.
    if (!f.cnpjDestinatario.empty()) {
        c.push_back({"snfetnm.nr_cnpjd = :nr_cnpjd", {{"nr_cnpjd", f.cnpjDestinatario}}});
    }
    for (auto& p : condicoesPeriodo("snfetnm.dt_emissao", f.inicio, f.fim)) c.push_back(p);
    if (f.situacaoNFe > 0) {
        // The list index itself is bound as the stored situation.
        c.push_back({"snfetnm.st_nfe = :st_nfe", {{"st_nfe", std::int64_t{f.situacaoNFe}}}});
    }
    if (f.manifesto > 0) {
        // The list index is one above the stored code: index 1 binds 0 and index 3 binds 2.
        c.push_back({"snfetnm.st_manifesto = :st_manifesto",
                     {{"st_manifesto", std::int64_t{f.manifesto - 1}}}});
    }
    // The pattern is bound as typed, so % and _ typed by the user act as LIKE wildcards.
    if (!f.serie.empty()) c.push_back({"snfetnm.ds_serie LIKE :ds_serie", {{"ds_serie", f.serie}}});
    if (const auto n = numeroDigitado(f.numeroInicial)) {
        c.push_back({"snfetnm.nr_nota >= :nr_inicial", {{"nr_inicial", *n}}});
    }
    if (const auto n = numeroDigitado(f.numeroFinal)) {
        c.push_back({"snfetnm.nr_nota <= :nr_final", {{"nr_final", *n}}});
    }
    if (!f.cnpjEmitente.empty()) {
        c.push_back({"snfetnm.nr_cnpje LIKE :nr_cnpje", {{"nr_cnpje", f.cnpjEmitente}}});
    }
    if (!f.chave.empty()) c.push_back({"snfetnm.nr_chave LIKE :nr_chave", {{"nr_chave", f.chave}}});
    return c;
}

std::vector<CondicaoSQL> condicoesCTe(const FiltroCTe& f) {
    auto c = condicoesPeriodo("snfetct.dt_emissao", f.inicio, f.fim);
    if (!aparado(f.emitente).empty()) c.push_back(condicaoParte("emit", f.emitente, "emitente"));
    if (!aparado(f.destinatario).empty()) {
        c.push_back(condicaoParte("dest", f.destinatario, "destinatario"));
    }
    return c;
}

std::vector<CondicaoSQL> condicoesSAT(const FiltroSAT& f) {
    auto c = condicoesPeriodo("snfetsat.dt_emissao", f.inicio, f.fim);
    if (!aparado(f.emitente).empty()) c.push_back(condicaoParte("emit", f.emitente, "emitente"));
    if (!aparado(f.destinatario).empty()) {
        // The receipt's recipient is searched in the receipt's own CPF and name columns, not
        // through the entity alias.
        c.push_back(condicaoDocumentoOuNome("snfetsat.nr_cpf", "snfetsat.nm_dest", f.destinatario,
                                            "destinatario"));
    }
    return c;
}

}  // namespace fiscora
