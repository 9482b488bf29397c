#include "abre_tabelas.h"

#include "db/monta_sql.h"

namespace fiscora {

TabelasAbertas AbreTabelas(Conexao& conexao, bool abrir) {
    TabelasAbertas t;
    if (!abrir) return t;
    const TipoBanco tipo = conexao.tipo();
    emTransacao(conexao, [&] {
        t.mensagens = conexao.consulta(MontaSQL("M", true, tipo));
        t.saidas = conexao.consulta(MontaSQL("NS", true, tipo));
        t.entradas = conexao.consulta(MontaSQL("NE", true, tipo));
        t.conhecimentos = conexao.consulta(MontaSQL("CT", true, tipo));
        t.entidades = conexao.consulta(MontaSQL("E", true, tipo));
    });
    return t;
}

}  // namespace fiscora
