// Counting the rows of every table the Firebird catalogue lists.

#include "db/contagem_tabelas.h"

namespace fiscora {
namespace {

std::string identificadorCitado(const std::string& nome) {
    std::string r = "\"";
    for (char c : nome) {
        if (c == '"') r += '"';
        r += c;
    }
    return r + "\"";
}

std::string semEspacosFinais(std::string texto) {
    while (!texto.empty() && texto.back() == ' ') texto.pop_back();
    return texto;
}

}  // namespace

ContagemTabelas contaLinhas(Conexao& conexao) {
    return emTransacao(conexao, [&] {
        ContagemTabelas contagem;
        const Resultado tabelas = conexao.consulta(
            "SELECT RDB$RELATION_NAME FROM RDB$RELATIONS "
            "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NULL");
        for (const auto& linha : tabelas.linhas) {
            const std::string nome = semEspacosFinais(bytesDe(linha.at(0)));
            // The name comes from the catalogue; quoted, it is only ever a name.
            contagem[nome] = conexao.inteiro("SELECT COUNT(*) FROM " + identificadorCitado(nome));
        }
        return contagem;
    });
}

}  // namespace fiscora
