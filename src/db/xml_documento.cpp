/*
 * Looks up a filed document by its access key in three sources, always in the fixed order of the
 * kFontes arrays, and returns at the first hit. Both functions run one query per source with the
 * key bound as :chave. A key present in several tables is therefore answered by the earliest
 * source.
 */
#include "db/xml_documento.h"

namespace fiscora {

std::optional<XmlDocumento> xmlDoDocumento(Conexao& conexao, const std::string& chave) {
    struct Fonte {
        const char* sql;
        bool cte;
    };
    static constexpr Fonte kFontes[] = {
        {"SELECT f.df_xml FROM snfetns n JOIN snfetnsf f ON f.id_nota = n.id_nota "
         "WHERE n.nr_chave = :chave",
         false},
        {"SELECT f.df_xml FROM snfetne n JOIN snfetnef f ON f.id_nota = n.id_nota "
         "WHERE n.nr_chave = :chave",
         false},
        {"SELECT f.df_xml FROM snfetct c JOIN snfetctf f ON f.id_ct = c.id_ct "
         "WHERE c.nr_chave = :chave",
         true},
    };
    for (const Fonte& fonte : kFontes) {
        const Resultado r = conexao.consulta(fonte.sql, {{"chave", chave}});
        // Rows whose file is empty are passed over, so a later row or a later table can still
        // answer.
        for (const auto& linha : r.linhas) {
            std::string bytes = bytesDe(linha[0]);
            if (!bytes.empty()) return XmlDocumento{std::move(bytes), fonte.cte};
        }
    }
    return std::nullopt;
}

std::optional<DocumentoDaChave> documentoDaChave(Conexao& conexao, const std::string& chave) {
    struct Fonte {
        const char* sql;
        Acervo acervo;
    };
    static constexpr Fonte kFontes[] = {
        {"SELECT id_nota FROM snfetns WHERE nr_chave = :chave ORDER BY id_nota", Acervo::Saida},
        {"SELECT id_nota FROM snfetne WHERE nr_chave = :chave ORDER BY id_nota", Acervo::Entrada},
        {"SELECT id_ct FROM snfetct WHERE nr_chave = :chave ORDER BY id_ct", Acervo::CTe},
    };
    for (const Fonte& fonte : kFontes) {
        const Resultado r = conexao.consulta(fonte.sql, {{"chave", chave}});
        if (r.linhas.empty()) continue;
        // Only the first row counts, which is the lowest id under the ORDER BY. When its cell is
        // not an int64, this table is given up and the next one is tried.
        if (const auto* id = std::get_if<std::int64_t>(&r.linhas.front().front())) {
            return DocumentoDaChave{fonte.acervo, *id};
        }
    }
    return std::nullopt;
}

}  // namespace fiscora
