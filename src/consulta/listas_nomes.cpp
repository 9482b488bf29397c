#include "listas_nomes.h"

#include <algorithm>
#include <unordered_set>

#include "consulta_grade.h"
#include "core/texto.h"

namespace fiscora {
namespace {

// The first `limite` rows of `consulta` in its key's order, the first
// column of each, each text once.
std::vector<std::string> primeiros(Conexao& conexao, const ConsultaGrade& consulta, int limite) {
    const Resultado r = conexao.consulta(consulta.sqlPagina(conexao.tipo(), false),
                                         consulta.parametrosPagina({}, limite));
    std::vector<std::string> textos;
    std::unordered_set<std::string> vistos;
    for (const auto& linha : r.linhas) {
        const auto* texto = std::get_if<std::string>(&linha.at(0));
        if (texto != nullptr && !texto->empty() && vistos.insert(*texto).second) {
            textos.push_back(*texto);
        }
    }
    return textos;
}

}  // namespace

std::vector<std::string> nomesEntidades(Conexao& conexao, std::string_view texto, int limite) {
    // Walking the name index in order, the engine stops at the last row
    // wanted; the same name under two CNPJs comes once.
    ConsultaGrade c;
    c.base = "SELECT nm_entidade AS NOME FROM snfete";
    c.chave = "nm_entidade";
    c.campoChave = "NOME";
    if (!texto.empty()) {
        c.condicoes.push_back(
            condicaoLike("nm_entidade", "texto", maiusculas(texto), ModoLike::Contem, true));
    }
    return primeiros(conexao, c, limite);
}

std::vector<std::string> cidadesEntidades(Conexao& conexao, std::string_view texto, int limite) {
    ConsultaGrade c;
    c.base = "SELECT DISTINCT UPPER(ds_cidade) AS DS_CIDADE FROM snfete";
    c.chave = "UPPER(ds_cidade)";
    c.campoChave = "DS_CIDADE";
    c.condicoes.push_back({"ds_cidade IS NOT NULL", {}});
    if (!texto.empty()) {
        c.condicoes.push_back(
            condicaoLike("ds_cidade", "texto", maiusculas(texto), ModoLike::Contem, true));
    }
    return primeiros(conexao, c, limite);
}

}  // namespace fiscora
