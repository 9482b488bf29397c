/*
 * Builds the list and delete statements of the message page. It runs the deletion as two
 * statements inside one emTransacao call and wraps any failure in ErroExclusaoMensagem.
 */
#include "db/mensagens_email.h"

#include <exception>
#include <string_view>

#include "db/monta_sql.h"
#include "db/periodo.h"

namespace fiscora {
namespace {

// The error box shows the engine's text on the line under the heading.
std::string emUmaLinha(std::string_view texto) {
    // CR and LF are dropped, not replaced, so words split across lines join with nothing between
    // them.
    std::string linha;
    linha.reserve(texto.size());
    for (char c : texto) {
        if (c != '\r' && c != '\n') linha += c;
    }
    return linha;
}

}  // namespace

std::string sqlListaMensagens(TipoBanco tipo) {
    // Reuses the M query and appends the period filter, with both bounds inclusive.
    return montaSql("M", false, tipo) +
           "\n"
           "WHERE dt_msg >= :dt_inicial\n"
           "  AND dt_msg <= :dt_final";
}

Resultado listaMensagens(Conexao& conexao, const DataHora& inicio, const DataHora& fim) {
    return conexao.consulta(sqlListaMensagens(conexao.tipo()), periodo(inicio, fim));
}

std::string sqlDesvinculaNotasDasMensagens() {
    // Only snfetne rows are detached. The subquery picks the notes whose three message columns
    // match a message of the period.
    return "UPDATE snfetne SET snfetne.dt_msg = NULL, snfetne.hr_msg = NULL, snfetne.sq_msg = "
           "NULL\n"
           "WHERE snfetne.id_nota IN\n"
           "  (SELECT snfetne.id_nota\n"
           "   FROM snfetne, snfetm\n"
           "   WHERE snfetne.dt_msg = snfetm.dt_msg\n"
           "     AND snfetne.hr_msg = snfetm.hr_msg\n"
           "     AND snfetne.sq_msg = snfetm.sq_msg\n"
           "     AND snfetm.dt_msg >= :dt_inicial\n"
           "     AND snfetm.dt_msg <= :dt_final)";
}

std::string sqlExcluiMensagens() {
    return "DELETE FROM snfetm\n"
           "WHERE DT_MSG >= :dt_inicial\n"
           "  AND DT_MSG <= :dt_final";
}

ExclusaoMensagens excluiMensagens(Conexao& conexao, const DataHora& inicio, const DataHora& fim) {
    // Built once and shared by both statements, which use the same two parameter names.
    const Parametros parametros = periodo(inicio, fim);
    try {
        return emTransacao(conexao, [&] {
            ExclusaoMensagens feito;
            feito.notasDesvinculadas =
                conexao.executa(sqlDesvinculaNotasDasMensagens(), parametros);
            feito.mensagensExcluidas = conexao.executa(sqlExcluiMensagens(), parametros);
            return feito;
        });
    } catch (const std::exception& e) {
        // Any std::exception is rethrown this way, not only engine errors, with its text flattened
        // to one line.
        throw ErroExclusaoMensagem("Erro na exclusão da mensagem !\n" + emUmaLinha(e.what()));
    }
}

}  // namespace fiscora
