#include "filtros_pesquisa.h"

#include <cctype>

namespace fiscora {
namespace {

std::string aparado(const std::string& t) {
    const auto a = t.find_first_not_of(" \t");
    if (a == std::string::npos) return {};
    return t.substr(a, t.find_last_not_of(" \t") - a + 1);
}

int ehDigito(int c) {
    return std::isdigit(c);
}
int ehAlfanumerico(int c) {
    return std::isalnum(c);
}

bool so(const std::string& t, int (*classe)(int)) {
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

std::string maiusculas(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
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
    if (so(v, ehDigito)) {
        return condicaoLike(colunaDocumento, parametro, v, ModoLike::Contem);
    }
    CondicaoSQL nome = condicaoLike(colunaNome, parametro, v, ModoLike::Contem, true);
    if (so(v, ehAlfanumerico) && temDigito(v)) {
        CondicaoSQL documento = condicaoLike(colunaDocumento, parametro, v, ModoLike::Contem);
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
    const std::string tabela = f.entrada ? "snfetne" : "snfetns";
    auto c = condicoesPeriodo(tabela + ".dt_emissao", f.inicio, f.fim);
    if (!aparado(f.emitente).empty()) c.push_back(condicaoParte("emit", f.emitente, "emitente"));
    if (!aparado(f.destinatario).empty()) {
        c.push_back(condicaoParte("dest", f.destinatario, "destinatario"));
    }
    const std::string valor = maiusculas(aparado(f.valorCampo));
    if (f.usaCampo && !valor.empty()) {
        if (f.campo == "NRO") {
            if (so(valor, ehDigito) && valor.size() <= 18) {
                c.push_back({tabela + ".nr_nota = :campo",
                             {{"campo", static_cast<std::int64_t>(std::stoll(valor))}}});
            } else {
                c.push_back({"1 = 0", {}});  // no note has such a number
            }
        } else {
            c.push_back(condicaoLike(tabela + ".nr_placa", "campo", valor, ModoLike::Contem));
        }
    }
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
        c.push_back(condicaoDocumentoOuNome("snfetsat.nr_cpf", "snfetsat.nm_dest", f.destinatario,
                                            "destinatario"));
    }
    return c;
}

}  // namespace fiscora
