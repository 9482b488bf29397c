/*
 * Opens the desktop's five main queries inside one transaction, each built by montaSql from its
 * code, and returns their results together.
 */
#include "abre_tabelas.h"

#include "db/monta_sql.h"

namespace fiscora {

TabelasAbertas abreTabelas(Conexao& conexao, bool abrir) {
    TabelasAbertas t;
    // With abrir false the connection is never touched.
    if (!abrir) return t;
    const TipoBanco tipo = conexao.tipo();
    emTransacao(conexao, [&] {
        t.mensagens = conexao.consulta(montaSql("M", true, tipo));
        t.saidas = conexao.consulta(montaSql("NS", true, tipo));
        t.entradas = conexao.consulta(montaSql("NE", true, tipo));
        t.conhecimentos = conexao.consulta(montaSql("CT", true, tipo));
        t.entidades = conexao.consulta(montaSql("E", true, tipo));
    });
    return t;
}

}  // namespace fiscora
