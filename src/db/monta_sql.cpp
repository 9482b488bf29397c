/*
 * Assembles each table query as a vector of lines chosen per engine and joins them with line
 * feeds. The Oracle variants open by casting integer columns to number(n). The other engines open
 * with a bare SELECT or with only the extra computed column. montaSql dispatches on the query
 * code, and montaSqlReferenciasCTe and consultasDetalheOracle build the related queries. The
 * dialect words primeiraLinha and castDataHora come from palavrasSQL.
 */
#include "db/monta_sql.h"

#include <stdexcept>

namespace fiscora {
namespace {

using Linhas = std::vector<std::string>;

// A line feed goes only between lines, so there is no leading or trailing newline, and an empty
// list gives an empty string.
std::string junta(const Linhas& linhas) {
    std::string texto;
    for (const auto& linha : linhas) {
        if (!texto.empty()) texto += "\n";
        texto += linha;
    }
    return texto;
}

void acrescenta(Linhas& linhas, const Linhas& mais) {
    linhas.insert(linhas.end(), mais.begin(), mais.end());
}

// Shared by the entry and exit queries, which append it right after their FROM line.
const Linhas juncoesEmitenteDestinatario = {
    "LEFT JOIN snfete emit ON (nr_cnpje =  emit.nr_cnpj)",
    "LEFT JOIN snfete dest ON (nr_cnpjd =  dest.nr_cnpj)",
};

// For entry notes, ST_MANIFESTO2 is mani's state. When that state is 0, it is the operation of the
// note's latest event (highest id_evento), or 0 when there are no events. Without a matching mani
// row the CASE falls to ELSE and yields NULL.
Linhas entradas(TipoBanco tipo) {
    const PalavrasSQL p = palavrasSQL(tipo);
    Linhas l;
    // Oracle reaches the latest event through a max(id_evento) subquery. The other engines order
    // by id_evento desc behind p.primeiraLinha.
    if (tipo == TipoBanco::Oracle) {
        l = {
            "SELECT cast(snfetne.id_nota as number(9)) id_nota, cast(snfetne.nr_nota as "
            "number(9)) nr_nota,",
            "       cast(snfetne.sq_msg as number(9)) sq_msg, cast(snfetne.st_nfe as number(9)) "
            "st_nfe,",
            "       cast(snfetne.st_manifesto as number(9)) st_manifesto,",
            "       cast( case when mani.st_manifesto = 0 then Coalesce( ",
            "                  (select cast( coalesce( ev.tp_operacao, '0' ) as number(9) )",
            "                     from snfetnme ev ",
            "                    where ev.id_evento = (select max(u.id_evento) from snfetnme u "
            "where u.id_nota = mani.id_nota ) ",
            "                      and ev.id_nota = mani.id_nota ) ",
            "                         , 0 ) else mani.st_manifesto end as number(9) ) "
            "ST_MANIFESTO2,",
        };
    } else {
        l = {
            "SELECT cast( case when mani.st_manifesto = 0 then coalesce( ",
            "  (select " + std::string(p.primeiraLinha) +
                " d.tp_operacao from snfetnme d where d.id_nota = mani.id_nota order by "
                "d.id_evento desc)",
            "    , 0 ) else mani.st_manifesto end as INTEGER ) ST_MANIFESTO2,",
        };
    }
    // dt_ciencia is the latest date of a type-4 event on any distribution row of the same key,
    // cast with p.castDataHora. Unlike the exit query, any event status counts.
    acrescenta(l, {
                      "       snfetne.*, emit.nm_entidade NM_EMIT,",
                      "       dest.nm_entidade NM_DEST,",
                      "       (SELECT CAST(MAX(dt_evento) AS " + std::string(p.castDataHora) +
                          ") FROM snfetnm, snfetnme WHERE snfetnm.nr_chave = snfetne.nr_chave "
                          "AND snfetnm.id_nota = snfetnme.id_nota AND snfetnme.tp_operacao = 4)",
                      "        AS dt_ciencia",
                      "FROM snfetne",
                  });
    acrescenta(l, juncoesEmitenteDestinatario);
    // The join is by key, so an entry note with several distribution rows of its key appears once
    // per row.
    l.push_back("LEFT JOIN snfetnm mani ON ( mani.nr_chave = snfetne.nr_chave )");
    return l;
}

// For exit notes, ST_MANIFESTO2 is mani's stored state, with no event fallback.
Linhas saidas(TipoBanco tipo) {
    const PalavrasSQL p = palavrasSQL(tipo);
    Linhas l;
    if (tipo == TipoBanco::Oracle) {
        l = {
            "SELECT cast(snfetns.id_nota as number(9)) id_nota, cast(snfetns.nr_nota as "
            "number(9)) nr_nota,",
            "       cast(snfetns.st_nfe as number(9)) st_nfe,",
            "       cast(snfetns.st_manifesto as number(9)) st_manifesto,",
            "       cast(mani.st_manifesto AS NUMBER(9)) ST_MANIFESTO2,",
        };
    } else {
        l = {"SELECT mani.st_manifesto as ST_MANIFESTO2,"};
    }
    // dt_ciencia is filled only when the exit note's own st_manifesto is 4, from type-4 events
    // with cd_status '135'; otherwise it is NULL.
    acrescenta(l, {
                      "       snfetns.*, emit.nm_entidade NM_EMIT,",
                      "       dest.nm_entidade NM_DEST,",
                      "       CASE WHEN snfetns.st_manifesto = 4",
                      "       THEN (SELECT CAST(MAX(dt_evento) AS " + std::string(p.castDataHora) +
                          ") FROM snfetnm, snfetnme WHERE snfetnm.nr_chave = snfetns.nr_chave "
                          "AND snfetnm.id_nota = snfetnme.id_nota AND snfetnme.tp_operacao = 4 "
                          "AND snfetnme.cd_status = '135' )",
                      "       ELSE null END AS dt_ciencia",
                      "FROM snfetns",
                  });
    acrescenta(l, juncoesEmitenteDestinatario);
    l.push_back("LEFT JOIN snfetnm mani ON ( mani.nr_chave = snfetns.nr_chave )");
    return l;
}

// SAT receipts join only the issuer.
Linhas sat(TipoBanco tipo) {
    Linhas l;
    if (tipo == TipoBanco::Oracle) {
        l = {
            "SELECT cast(snfetsat.id_sat as number(9)) id_sat, cast(snfetsat.nr_cnf as "
            "number(9)) nr_cnf,",
            "       cast(snfetsat.st_sat as number(9)) st_sat,",
        };
    } else {
        l = {"SELECT"};
    }
    acrescenta(l, {
                      "       snfetsat.*, emit.nm_entidade NM_EMIT",
                      "FROM snfetsat",
                      "LEFT JOIN snfete emit ON (nr_cnpje =  emit.nr_cnpj)",
                  });
    return l;
}

// CT-e rows join snfete six times, once per party column, and add an empty notas column.
Linhas cte(TipoBanco tipo) {
    Linhas l;
    if (tipo == TipoBanco::Oracle) {
        l = {
            "SELECT cast(snfetct.id_ct as number(9)) id_ct, cast(snfetct.nr_ct as number(9)) "
            "nr_ct,",
            "       cast(snfetct.sq_msg as number(9)) sq_msg, cast(snfetct.st_cte as number(9)) "
            "st_cte,",
        };
    } else {
        l = {"SELECT"};
    }
    acrescenta(l, {
                      "        snfetct.*, '' as notas,  emit.nm_entidade NM_EMIT,",
                      "       dest.nm_entidade NM_DEST,",
                      "       rem.nm_entidade NM_REM,",
                      "       exp.nm_entidade NM_EXP,",
                      "       rec.nm_entidade NM_REC,",
                      "       tom.nm_entidade NM_TOM",
                      "FROM snfetct",
                      "LEFT JOIN snfete emit ON (nr_cnpje =  emit.nr_cnpj)",
                      "LEFT JOIN snfete dest ON (nr_cnpjd =  dest.nr_cnpj)",
                      "LEFT JOIN snfete rem ON (nr_cnpjr =  rem.nr_cnpj)",
                      "LEFT JOIN snfete exp ON (nr_cnpjex =  exp.nr_cnpj)",
                      "LEFT JOIN snfete rec ON (nr_cnpjrc =  rec.nr_cnpj)",
                      "LEFT JOIN snfete tom ON (nr_cnpjt =  tom.nr_cnpj)",
                  });
    return l;
}

Linhas mensagens(TipoBanco tipo) {
    Linhas l = {tipo == TipoBanco::Oracle ? "SELECT cast(snfetm.sq_msg as number(9)) sq_msg,"
                                          : "SELECT"};
    acrescenta(l, {"       snfetm.*", "FROM snfetm"});
    return l;
}

// For distribution rows, tp_operacao becomes the text 'Saida' or 'Entrada'. A st_manifesto of 0
// falls back to an event's operation. Each flag column becomes 'S' when an accepted event of its
// type exists.
Linhas distribuicao(TipoBanco tipo) {
    Linhas l;
    if (tipo == TipoBanco::Oracle) {
        l = {
            "SELECT cast(snfetnm.id_nota as number(9)) id_nota, cast(snfetnm.nr_nota as "
            "number(9)) nr_nota,",
            // An NSU has up to 15 digits: number(9) would cut it.
            "       cast(snfetnm.st_nfe as number(9)) st_nfe, cast(snfetnm.nr_nsu as number(15)) "
            "nr_nsu,",
        };
    } else {
        l = {"SELECT"};
    }
    l.push_back(
        " case when snfetnm.tp_operacao = 'S' then 'Saida' else 'Entrada' end as tp_operacao,");
    // The state shown when nothing was manifested: Oracle takes any event of
    // the note, the others the latest one.
    if (tipo == TipoBanco::Oracle) {
        acrescenta(l, {
                          "cast( case when snfetnm.st_manifesto = 0 then (select cast( coalesce( "
                          "snfetnme.tp_operacao, '0' ) as number(9) ) from snfetnme where rownum "
                          "= 1 and snfetnme.id_nota = snfetnm.id_nota) ",
                          " else snfetnm.st_manifesto end as number(9) ) as st_manifesto,",
                      });
    } else {
        // Any engine that is neither Oracle nor Firebird gets top 1.
        const std::string primeira = tipo == TipoBanco::Firebird ? "first 1" : "top 1";
        acrescenta(l, {
                          "case when snfetnm.st_manifesto = 0 then (select " + primeira +
                              " cast(  coalesce( tp_operacao, '0' ) as integer ) from snfetnme "
                              "where snfetnme.id_nota = snfetnm.id_nota order by id_evento desc)",
                          " else snfetnm.st_manifesto end as st_manifesto,",
                      });
    }
    // Maps each event type to its flag column. Each entry yields a computed column of the same
    // name, listed before snfetnm.*, so the row carries each flag twice.
    const struct {
        const char* tipoEvento;
        const char* flag;
    } eventos[] = {
        {"4", "fg_ciencia"},
        {"1", "fg_confirmacao"},
        {"2", "fg_desconhec"},
        {"3", "fg_opnaorealiz"},
    };
    for (const auto& e : eventos) {
        // MAX(1) is 1 when some event of the type has cd_status 135 or 136, and NULL otherwise.
        // The column is then 'S', else the stored flag with NULL read as 'N'. For example, a
        // type-4 event with status 136 makes fg_ciencia 'S' even when the stored flag is NULL.
        l.push_back(std::string("( case when (SELECT MAX(1) FROM snfetnme where snfetnme.id_nota = "
                                "snfetnm.id_nota and tp_operacao = ") +
                    e.tipoEvento +
                    " and cd_status in (135,136)) = 1 then 'S' else coalesce(snfetnm." + e.flag +
                    ", 'N') end ) as " + e.flag + ",");
    }
    // The recipient's name comes from an unaliased snfete joined on nr_cnpjd.
    acrescenta(l, {
                      "snfetnm.*, snfete.nm_entidade",
                      "FROM snfetnm",
                      "LEFT JOIN snfete ON (snfete.nr_cnpj = snfetnm.nr_cnpjd)",
                  });
    return l;
}

Linhas log(TipoBanco tipo) {
    Linhas l = {tipo == TipoBanco::Oracle ? "SELECT cast(snfetl.id_log as number(9)) id_log, "
                                            "cast(snfetl.nr_nota as number(9)) nr_nota,"
                                          : "SELECT"};
    acrescenta(l, {"       snfetl.* ", "FROM snfetl"});
    return l;
}

}  // namespace

PalavrasSQL palavrasSQL(TipoBanco tipo) {
    return dialeto(tipo).palavras;
}

// Each code picks a line builder and a WHERE that matches no row: a blank-string key for E and NC,
// and a zero id for the others.
std::string montaSql(std::string_view codigo, bool vazio, TipoBanco tipo) {
    Linhas l;
    std::string condicaoVazia;
    if (codigo == "E") {
        l = {"SELECT * FROM snfete"};
        condicaoVazia = "WHERE nr_cnpj = ' '";
    } else if (codigo == "NC") {
        l = {"SELECT * FROM snfetnc"};
        condicaoVazia = "WHERE nr_chave = ' '";
    } else if (codigo == "NE") {
        l = entradas(tipo);
        condicaoVazia = "WHERE snfetne.id_nota = 0";
    } else if (codigo == "NS") {
        l = saidas(tipo);
        condicaoVazia = "WHERE snfetns.id_nota = 0";
    } else if (codigo == "SAT") {
        l = sat(tipo);
        condicaoVazia = "WHERE snfetsat.id_sat = 0";
    } else if (codigo == "CT") {
        l = cte(tipo);
        condicaoVazia = "WHERE snfetct.id_ct = 0";
    } else if (codigo == "M") {
        l = mensagens(tipo);
        condicaoVazia = "WHERE snfetm.sq_msg = 0";
    } else if (codigo == "MN" || codigo == "NM") {
        l = distribuicao(tipo);
        condicaoVazia = "WHERE snfetnm.id_nota = 0";
    } else if (codigo == "L") {
        l = log(tipo);
        condicaoVazia = "WHERE snfetl.id_log = 0";
    } else {
        // An unknown code throws before any text is joined.
        throw std::invalid_argument("Código de consulta desconhecido: " + std::string(codigo));
    }
    // Appended after the FROM or JOIN line that each builder ends with.
    if (vazio) l.push_back(condicaoVazia);
    return junta(l);
}

// CT-e references are joined to their CT-e as c, so the caller's WHERE can use c's columns.
std::string montaSqlReferenciasCTe(TipoBanco tipo) {
    Linhas l;
    if (tipo == TipoBanco::Oracle) {
        l = {
            "SELECT cast(snfetctn.id_ct as number(9)) id_ct, cast(snfetctn.sq_nota as "
            "number(9)) sq_nota,",
            "       cast(snfetctn.id_nota as number(9)) id_nota,",
            "       snfetctn.*",
            "FROM snfetctn",
        };
    } else {
        l = {"SELECT snfetctn.* FROM snfetctn "};
    }
    l.push_back("LEFT JOIN snfetct c ON ( snfetctn.ID_CT = c.ID_CT ) ");
    return junta(l);
}

// Returns one query per detail name. Each casts its integer keys to number(9) and filters by a
// single parameter; the three lambdas build the file, item and status shapes.
std::vector<ConsultaDetalheOracle> consultasDetalheOracle() {
    // arquivos takes the key column as an argument because the CT-e files select by id_ct, not
    // id_nota.
    const auto arquivos = [](const char* tabela, const char* chave) {
        return junta(
            {"SELECT cast(" + std::string(chave) + " as number(9)) " + chave + ", " + tabela + ".*",
             std::string("FROM ") + tabela, "WHERE " + std::string(chave) + " = :" + chave});
    };
    const auto itens = [](const char* tabela) {
        return junta(
            {"SELECT cast(id_nota as number(9)) id_nota, cast(nr_item as number(9)) "
             "nr_item, " +
                 std::string(tabela) + ".*",
             std::string("FROM ") + tabela, "WHERE id_nota = :id_nota"});
    };
    // situacao reads only the id, status and protocol columns of the main note table.
    const auto situacao = [](const char* tabela) {
        return junta(
            {"SELECT cast(id_nota as number(9)) id_nota, cast(st_nfe as number(9)) "
             "st_nfe, nr_protocolo, ds_protocolo",
             std::string("FROM ") + tabela, "WHERE id_nota = :id_nota"});
    };
    // snfetctn and snfetnme are written out in full: the first casts three keys, and the second
    // casts its dates to TIMESTAMP(0) and names its columns.
    return {
        {"snfetnef", arquivos("snfetnef", "id_nota")},
        {"snfetnei", itens("snfetnei")},
        {"snfetne_p", situacao("snfetne")},
        {"snfetnsf", arquivos("snfetnsf", "id_nota")},
        {"snfetnsi", itens("snfetnsi")},
        {"snfetns_p", situacao("snfetns")},
        {"snfetctf", arquivos("snfetctf", "id_ct")},
        {"snfetctn", junta({"SELECT cast(id_ct as number(9)) id_ct, cast(sq_nota as number(9)) "
                            "sq_nota, cast(id_nota as number(9)) id_nota, snfetctn.*",
                            "FROM snfetctn", "WHERE id_ct = :id_ct"})},
        {"snfetnme",
         junta({"SELECT cast(id_nota as number(9)) id_nota, cast(id_evento as number(9)) "
                "id_evento, NR_PROTOCOLO, CAST(DT_EVENTO AS TIMESTAMP(0)) dt_evento,",
                "CAST(DT_PROC AS TIMESTAMP(0)) DT_PROC, TP_OPERACAO, CD_STATUS, DS_MOTIVO",
                "FROM snfetnme", "WHERE id_nota = :id_nota"})},
    };
}

// Returns distinct city and state pairs, with NULL read as an empty string and cities upper-cased,
// so case variants collapse into one.
std::string SQLCidades() {
    return "select distinct coalesce(upper(ds_cidade), '') DS_CIDADE, coalesce(cd_uf, '') CD_UF "
           "\nfrom snfete";
}

}  // namespace fiscora
