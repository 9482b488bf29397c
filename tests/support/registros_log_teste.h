#pragma once
// Event-log rows written straight to the table, for the tests of the grids
// that show the log.

#include <string>

#include "db/conexao.h"
#include "db/registro_eventos.h"

namespace fiscora::teste {

// `quantidade` rows dated `dia` at 08:00, numbered from 0 ("registro 0",
// note number 0, ...); the first `deUsuario` of them of type "E" (a user's
// deletion), the others "A". One transaction.
inline void gravaRegistrosLog(Conexao& conexao, const DataHora& dia, int quantidade,
                              int deUsuario = 0) {
    emTransacao(conexao, [&] {
        for (int i = 0; i < quantidade; ++i) {
            conexao.executa(sqlGravaLog(conexao.tipo()),
                            {{"dt_log", dia},
                             {"hr_log", DataHora{1899, 12, 30, 8, 0, 0}},
                             {"ds_log", "registro " + std::to_string(i)},
                             {"nr_chave", std::string()},
                             {"tp_log", std::string(i < deUsuario ? "E" : "A")},
                             {"tp_nota", std::string("E")},
                             {"nm_entidade", std::string()},
                             {"nr_nota", std::int64_t{i}},
                             {"ds_serie", std::string()},
                             {"dt_emissao", Nulo{}},
                             {"ds_arquivo", std::string()}});
        }
    });
}

// How many log rows hold `trecho` in their text (a blob on Firebird, so
// looked at here rather than with LIKE).
inline int contaRegistrosLog(Conexao& conexao, const std::string& trecho) {
    int n = 0;
    for (const auto& linha : conexao.consulta("SELECT ds_log FROM snfetl").linhas) {
        if (bytesDe(linha[0]).find(trecho) != std::string::npos) ++n;
    }
    return n;
}

}  // namespace fiscora::teste
