// The start's queries, each with the table name its failure is told under.

#include "db/consultas_iniciais.h"

#include <exception>

#include "db/monta_sql.h"

namespace fiscora {

// Each query runs in its own try and its own transaction, so a failing table is reported through
// `falhou` and the loop goes on to the next. Only std::exception is caught; anything else leaves
// the function.
void abreConsultasIniciais(
    Conexao& conexao,
    const std::function<void(const std::string& tabela, const std::string& erro)>& falhou) {
    struct Consulta {
        const char* tabela;
        std::string sql;
    };
    const TipoBanco tipo = conexao.tipo();
    const Consulta consultas[] = {
        {"SNFeTU", "SELECT * FROM snfetu WHERE cd_usuario = ' '"},
        {"SNFeTNE", montaSql("NE", true, tipo)},
        {"SNFeTNS", montaSql("NS", true, tipo)},
        {"SNFeTNM", montaSql("MN", true, tipo)},
        {"SNFeTNC", montaSql("NC", true, tipo)},
        {"SNFeTE", SQLCidades()},
    };
    for (const auto& c : consultas) {
        try {
            // The result is discarded: all that counts is whether the statement runs.
            emTransacao(conexao, [&] { conexao.consulta(c.sql); });
        } catch (const std::exception& e) {
            falhou(c.tabela, e.what());
        }
    }
}

}  // namespace fiscora
