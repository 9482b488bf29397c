/*
 * Reads and writes the manifest state of incoming notes in snfetne. The two writers set
 * ST_MANIFESTO by key or by id, each inside emTransacao. The two readers look up a note's key and
 * recipient, or test whether such a note exists.
 */
#include "db/manifesto_nota_entrada.h"

#include <cstdint>
#include <string>

namespace fiscora {

long long gravaManifestoNotaEntrada(Conexao& conexao, std::string_view chave, int codigo) {
    // The lambda returns executa's count, and emTransacao passes it back, so a key held by several
    // rows reports all of them.
    return emTransacao(conexao, [&] {
        return conexao.executa("UPDATE snfetne SET st_manifesto = :codigo WHERE nr_chave = :chave",
                               {{"codigo", std::int64_t{codigo}}, {"chave", std::string(chave)}});
    });
}

void gravaManifestoNotaEntradaPorId(Conexao& conexao, std::int64_t idNota, int codigo) {
    emTransacao(conexao, [&] {
        conexao.executa("UPDATE snfetne SET st_manifesto = :codigo WHERE id_nota = :id",
                        {{"codigo", std::int64_t{codigo}}, {"id", idNota}});
    });
}

std::optional<ChaveDestinatario> chaveDaNotaEntrada(Conexao& conexao, std::int64_t idNota) {
    const Resultado r = conexao.consulta(
        "SELECT nr_chave, nr_cnpjd FROM snfetne WHERE id_nota = :id", {{"id", idNota}});
    // Only the first row is read; an id that matches no row gives nullopt.
    if (r.linhas.empty()) return std::nullopt;
    return ChaveDestinatario{bytesDe(r.linhas[0][0]), bytesDe(r.linhas[0][1])};
}

bool temNotaEntrada(Conexao& conexao, std::string_view chave, std::string_view cnpjDestinatario) {
    // Any count above zero gives true, so duplicate rows of the same key and recipient still count
    // as on file.
    return conexao.inteiro(
               "SELECT COUNT(*) FROM snfetne WHERE nr_chave = :chave AND nr_cnpjd = :cnpj",
               {{"chave", std::string(chave)}, {"cnpj", std::string(cnpjDestinatario)}}) > 0;
}

}  // namespace fiscora
