/*
 * Checks montaSql and the related builders that produce, for each database engine, the reading
 * queries for each data code. A parameterized table compares each generated text, letter for
 * letter, with hand-written text, both with and without the extra WHERE line that matches an empty
 * grid. Other tests pin down the alias code NM, the refusal of unknown or lower-case codes, the
 * CT-e references query, the per-engine words of palavrasSQL, the Oracle detail queries and the
 * city list. A Firebird fixture then creates just the columns the queries name and runs the
 * generated Firebird text. This proves that it parses, that it yields the expected column names
 * and that it computes the manifest status and acknowledgement date from event rows.
 */
#include "db/monta_sql.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "support/banco_teste.h"

namespace fiscora {
namespace {

// Short aliases keep each row of the case table on one line per engine.
constexpr TipoBanco FB = TipoBanco::Firebird;
constexpr TipoBanco MS = TipoBanco::SqlServer;
constexpr TipoBanco ORA = TipoBanco::Oracle;

// One row of the expectation table, for one code on one engine.
struct Caso {
    // montaSql takes the code exactly as written here: upper-case, and one of the codes listed
    // below or the alias NM.
    const char* codigo;
    TipoBanco tipo;
    const char* texto;  // without the empty-grid line
    // The line alone, with no newline. It compares the key column with 0 or a single blank so the
    // query opens with columns but no rows; for code E it is WHERE nr_cnpj = ' '.
    const char* linhaVazia;
};

// Written out by hand, line by line, so that any drift of the generated text
// shows up here.
const Caso casos[] = {
    {"E", FB, "SELECT * FROM snfete", "WHERE nr_cnpj = ' '"},
    {"E", MS, "SELECT * FROM snfete", "WHERE nr_cnpj = ' '"},
    {"E", ORA, "SELECT * FROM snfete", "WHERE nr_cnpj = ' '"},
    {"NC", FB, "SELECT * FROM snfetnc", "WHERE nr_chave = ' '"},
    {"NC", MS, "SELECT * FROM snfetnc", "WHERE nr_chave = ' '"},
    {"NC", ORA, "SELECT * FROM snfetnc", "WHERE nr_chave = ' '"},

    {"NE", FB,
     "SELECT cast( case when mani.st_manifesto = 0 then coalesce( \n"
     "  (select  first 1  d.tp_operacao from snfetnme d where d.id_nota = mani.id_nota order by "
     "d.id_evento desc)\n"
     "    , 0 ) else mani.st_manifesto end as INTEGER ) ST_MANIFESTO2,\n"
     "       snfetne.*, emit.nm_entidade NM_EMIT,\n"
     "       dest.nm_entidade NM_DEST,\n"
     "       (SELECT CAST(MAX(dt_evento) AS TIMESTAMP) FROM snfetnm, snfetnme WHERE "
     "snfetnm.nr_chave = snfetne.nr_chave AND snfetnm.id_nota = snfetnme.id_nota AND "
     "snfetnme.tp_operacao = 4)\n"
     "        AS dt_ciencia\n"
     "FROM snfetne\n"
     "LEFT JOIN snfete emit ON (nr_cnpje =  emit.nr_cnpj)\n"
     "LEFT JOIN snfete dest ON (nr_cnpjd =  dest.nr_cnpj)\n"
     "LEFT JOIN snfetnm mani ON ( mani.nr_chave = snfetne.nr_chave )",
     "WHERE snfetne.id_nota = 0"},
    {"NE", MS,
     "SELECT cast( case when mani.st_manifesto = 0 then coalesce( \n"
     "  (select  top(1)  d.tp_operacao from snfetnme d where d.id_nota = mani.id_nota order by "
     "d.id_evento desc)\n"
     "    , 0 ) else mani.st_manifesto end as INTEGER ) ST_MANIFESTO2,\n"
     "       snfetne.*, emit.nm_entidade NM_EMIT,\n"
     "       dest.nm_entidade NM_DEST,\n"
     "       (SELECT CAST(MAX(dt_evento) AS DATETIME) FROM snfetnm, snfetnme WHERE "
     "snfetnm.nr_chave = snfetne.nr_chave AND snfetnm.id_nota = snfetnme.id_nota AND "
     "snfetnme.tp_operacao = 4)\n"
     "        AS dt_ciencia\n"
     "FROM snfetne\n"
     "LEFT JOIN snfete emit ON (nr_cnpje =  emit.nr_cnpj)\n"
     "LEFT JOIN snfete dest ON (nr_cnpjd =  dest.nr_cnpj)\n"
     "LEFT JOIN snfetnm mani ON ( mani.nr_chave = snfetne.nr_chave )",
     "WHERE snfetne.id_nota = 0"},
    {"NE", ORA,
     "SELECT cast(snfetne.id_nota as number(9)) id_nota, cast(snfetne.nr_nota as number(9)) "
     "nr_nota,\n"
     "       cast(snfetne.sq_msg as number(9)) sq_msg, cast(snfetne.st_nfe as number(9)) "
     "st_nfe,\n"
     "       cast(snfetne.st_manifesto as number(9)) st_manifesto,\n"
     "       cast( case when mani.st_manifesto = 0 then Coalesce( \n"
     "                  (select cast( coalesce( ev.tp_operacao, '0' ) as number(9) )\n"
     "                     from snfetnme ev \n"
     "                    where ev.id_evento = (select max(u.id_evento) from snfetnme u where "
     "u.id_nota = mani.id_nota ) \n"
     "                      and ev.id_nota = mani.id_nota ) \n"
     "                         , 0 ) else mani.st_manifesto end as number(9) ) ST_MANIFESTO2,\n"
     "       snfetne.*, emit.nm_entidade NM_EMIT,\n"
     "       dest.nm_entidade NM_DEST,\n"
     "       (SELECT CAST(MAX(dt_evento) AS TIMESTAMP(0)) FROM snfetnm, snfetnme WHERE "
     "snfetnm.nr_chave = snfetne.nr_chave AND snfetnm.id_nota = snfetnme.id_nota AND "
     "snfetnme.tp_operacao = 4)\n"
     "        AS dt_ciencia\n"
     "FROM snfetne\n"
     "LEFT JOIN snfete emit ON (nr_cnpje =  emit.nr_cnpj)\n"
     "LEFT JOIN snfete dest ON (nr_cnpjd =  dest.nr_cnpj)\n"
     "LEFT JOIN snfetnm mani ON ( mani.nr_chave = snfetne.nr_chave )",
     "WHERE snfetne.id_nota = 0"},

    {"NS", FB,
     "SELECT mani.st_manifesto as ST_MANIFESTO2,\n"
     "       snfetns.*, emit.nm_entidade NM_EMIT,\n"
     "       dest.nm_entidade NM_DEST,\n"
     "       CASE WHEN snfetns.st_manifesto = 4\n"
     "       THEN (SELECT CAST(MAX(dt_evento) AS TIMESTAMP) FROM snfetnm, snfetnme WHERE "
     "snfetnm.nr_chave = snfetns.nr_chave AND snfetnm.id_nota = snfetnme.id_nota AND "
     "snfetnme.tp_operacao = 4 AND snfetnme.cd_status = '135' )\n"
     "       ELSE null END AS dt_ciencia\n"
     "FROM snfetns\n"
     "LEFT JOIN snfete emit ON (nr_cnpje =  emit.nr_cnpj)\n"
     "LEFT JOIN snfete dest ON (nr_cnpjd =  dest.nr_cnpj)\n"
     "LEFT JOIN snfetnm mani ON ( mani.nr_chave = snfetns.nr_chave )",
     "WHERE snfetns.id_nota = 0"},
    {"NS", MS,
     "SELECT mani.st_manifesto as ST_MANIFESTO2,\n"
     "       snfetns.*, emit.nm_entidade NM_EMIT,\n"
     "       dest.nm_entidade NM_DEST,\n"
     "       CASE WHEN snfetns.st_manifesto = 4\n"
     "       THEN (SELECT CAST(MAX(dt_evento) AS DATETIME) FROM snfetnm, snfetnme WHERE "
     "snfetnm.nr_chave = snfetns.nr_chave AND snfetnm.id_nota = snfetnme.id_nota AND "
     "snfetnme.tp_operacao = 4 AND snfetnme.cd_status = '135' )\n"
     "       ELSE null END AS dt_ciencia\n"
     "FROM snfetns\n"
     "LEFT JOIN snfete emit ON (nr_cnpje =  emit.nr_cnpj)\n"
     "LEFT JOIN snfete dest ON (nr_cnpjd =  dest.nr_cnpj)\n"
     "LEFT JOIN snfetnm mani ON ( mani.nr_chave = snfetns.nr_chave )",
     "WHERE snfetns.id_nota = 0"},
    {"NS", ORA,
     "SELECT cast(snfetns.id_nota as number(9)) id_nota, cast(snfetns.nr_nota as number(9)) "
     "nr_nota,\n"
     "       cast(snfetns.st_nfe as number(9)) st_nfe,\n"
     "       cast(snfetns.st_manifesto as number(9)) st_manifesto,\n"
     "       cast(mani.st_manifesto AS NUMBER(9)) ST_MANIFESTO2,\n"
     "       snfetns.*, emit.nm_entidade NM_EMIT,\n"
     "       dest.nm_entidade NM_DEST,\n"
     "       CASE WHEN snfetns.st_manifesto = 4\n"
     "       THEN (SELECT CAST(MAX(dt_evento) AS TIMESTAMP(0)) FROM snfetnm, snfetnme WHERE "
     "snfetnm.nr_chave = snfetns.nr_chave AND snfetnm.id_nota = snfetnme.id_nota AND "
     "snfetnme.tp_operacao = 4 AND snfetnme.cd_status = '135' )\n"
     "       ELSE null END AS dt_ciencia\n"
     "FROM snfetns\n"
     "LEFT JOIN snfete emit ON (nr_cnpje =  emit.nr_cnpj)\n"
     "LEFT JOIN snfete dest ON (nr_cnpjd =  dest.nr_cnpj)\n"
     "LEFT JOIN snfetnm mani ON ( mani.nr_chave = snfetns.nr_chave )",
     "WHERE snfetns.id_nota = 0"},

    {"SAT", FB,
     "SELECT\n"
     "       snfetsat.*, emit.nm_entidade NM_EMIT\n"
     "FROM snfetsat\n"
     "LEFT JOIN snfete emit ON (nr_cnpje =  emit.nr_cnpj)",
     "WHERE snfetsat.id_sat = 0"},
    {"SAT", MS,
     "SELECT\n"
     "       snfetsat.*, emit.nm_entidade NM_EMIT\n"
     "FROM snfetsat\n"
     "LEFT JOIN snfete emit ON (nr_cnpje =  emit.nr_cnpj)",
     "WHERE snfetsat.id_sat = 0"},
    {"SAT", ORA,
     "SELECT cast(snfetsat.id_sat as number(9)) id_sat, cast(snfetsat.nr_cnf as number(9)) "
     "nr_cnf,\n"
     "       cast(snfetsat.st_sat as number(9)) st_sat,\n"
     "       snfetsat.*, emit.nm_entidade NM_EMIT\n"
     "FROM snfetsat\n"
     "LEFT JOIN snfete emit ON (nr_cnpje =  emit.nr_cnpj)",
     "WHERE snfetsat.id_sat = 0"},

    {"CT", FB,
     "SELECT\n"
     "        snfetct.*, '' as notas,  emit.nm_entidade NM_EMIT,\n"
     "       dest.nm_entidade NM_DEST,\n"
     "       rem.nm_entidade NM_REM,\n"
     "       exp.nm_entidade NM_EXP,\n"
     "       rec.nm_entidade NM_REC,\n"
     "       tom.nm_entidade NM_TOM\n"
     "FROM snfetct\n"
     "LEFT JOIN snfete emit ON (nr_cnpje =  emit.nr_cnpj)\n"
     "LEFT JOIN snfete dest ON (nr_cnpjd =  dest.nr_cnpj)\n"
     "LEFT JOIN snfete rem ON (nr_cnpjr =  rem.nr_cnpj)\n"
     "LEFT JOIN snfete exp ON (nr_cnpjex =  exp.nr_cnpj)\n"
     "LEFT JOIN snfete rec ON (nr_cnpjrc =  rec.nr_cnpj)\n"
     "LEFT JOIN snfete tom ON (nr_cnpjt =  tom.nr_cnpj)",
     "WHERE snfetct.id_ct = 0"},
    {"CT", MS,
     "SELECT\n"
     "        snfetct.*, '' as notas,  emit.nm_entidade NM_EMIT,\n"
     "       dest.nm_entidade NM_DEST,\n"
     "       rem.nm_entidade NM_REM,\n"
     "       exp.nm_entidade NM_EXP,\n"
     "       rec.nm_entidade NM_REC,\n"
     "       tom.nm_entidade NM_TOM\n"
     "FROM snfetct\n"
     "LEFT JOIN snfete emit ON (nr_cnpje =  emit.nr_cnpj)\n"
     "LEFT JOIN snfete dest ON (nr_cnpjd =  dest.nr_cnpj)\n"
     "LEFT JOIN snfete rem ON (nr_cnpjr =  rem.nr_cnpj)\n"
     "LEFT JOIN snfete exp ON (nr_cnpjex =  exp.nr_cnpj)\n"
     "LEFT JOIN snfete rec ON (nr_cnpjrc =  rec.nr_cnpj)\n"
     "LEFT JOIN snfete tom ON (nr_cnpjt =  tom.nr_cnpj)",
     "WHERE snfetct.id_ct = 0"},
    {"CT", ORA,
     "SELECT cast(snfetct.id_ct as number(9)) id_ct, cast(snfetct.nr_ct as number(9)) nr_ct,\n"
     "       cast(snfetct.sq_msg as number(9)) sq_msg, cast(snfetct.st_cte as number(9)) "
     "st_cte,\n"
     "        snfetct.*, '' as notas,  emit.nm_entidade NM_EMIT,\n"
     "       dest.nm_entidade NM_DEST,\n"
     "       rem.nm_entidade NM_REM,\n"
     "       exp.nm_entidade NM_EXP,\n"
     "       rec.nm_entidade NM_REC,\n"
     "       tom.nm_entidade NM_TOM\n"
     "FROM snfetct\n"
     "LEFT JOIN snfete emit ON (nr_cnpje =  emit.nr_cnpj)\n"
     "LEFT JOIN snfete dest ON (nr_cnpjd =  dest.nr_cnpj)\n"
     "LEFT JOIN snfete rem ON (nr_cnpjr =  rem.nr_cnpj)\n"
     "LEFT JOIN snfete exp ON (nr_cnpjex =  exp.nr_cnpj)\n"
     "LEFT JOIN snfete rec ON (nr_cnpjrc =  rec.nr_cnpj)\n"
     "LEFT JOIN snfete tom ON (nr_cnpjt =  tom.nr_cnpj)",
     "WHERE snfetct.id_ct = 0"},

    {"M", FB, "SELECT\n       snfetm.*\nFROM snfetm", "WHERE snfetm.sq_msg = 0"},
    {"M", MS, "SELECT\n       snfetm.*\nFROM snfetm", "WHERE snfetm.sq_msg = 0"},
    {"M", ORA, "SELECT cast(snfetm.sq_msg as number(9)) sq_msg,\n       snfetm.*\nFROM snfetm",
     "WHERE snfetm.sq_msg = 0"},

    {"MN", FB,
     "SELECT\n"
     " case when snfetnm.tp_operacao = 'S' then 'Saida' else 'Entrada' end as tp_operacao,\n"
     "case when snfetnm.st_manifesto = 0 then (select first 1 cast(  coalesce( tp_operacao, "
     "'0' ) as integer ) from snfetnme where snfetnme.id_nota = snfetnm.id_nota order by "
     "id_evento desc)\n"
     " else snfetnm.st_manifesto end as st_manifesto,\n"
     "( case when (SELECT MAX(1) FROM snfetnme where snfetnme.id_nota = snfetnm.id_nota and "
     "tp_operacao = 4 and cd_status in (135,136)) = 1 then 'S' else coalesce(snfetnm.fg_ciencia, "
     "'N') end ) as fg_ciencia,\n"
     "( case when (SELECT MAX(1) FROM snfetnme where snfetnme.id_nota = snfetnm.id_nota and "
     "tp_operacao = 1 and cd_status in (135,136)) = 1 then 'S' else "
     "coalesce(snfetnm.fg_confirmacao, 'N') end ) as fg_confirmacao,\n"
     "( case when (SELECT MAX(1) FROM snfetnme where snfetnme.id_nota = snfetnm.id_nota and "
     "tp_operacao = 2 and cd_status in (135,136)) = 1 then 'S' else "
     "coalesce(snfetnm.fg_desconhec, 'N') end ) as fg_desconhec,\n"
     "( case when (SELECT MAX(1) FROM snfetnme where snfetnme.id_nota = snfetnm.id_nota and "
     "tp_operacao = 3 and cd_status in (135,136)) = 1 then 'S' else "
     "coalesce(snfetnm.fg_opnaorealiz, 'N') end ) as fg_opnaorealiz,\n"
     "snfetnm.*, snfete.nm_entidade\n"
     "FROM snfetnm\n"
     "LEFT JOIN snfete ON (snfete.nr_cnpj = snfetnm.nr_cnpjd)",
     "WHERE snfetnm.id_nota = 0"},
    {"MN", MS,
     "SELECT\n"
     " case when snfetnm.tp_operacao = 'S' then 'Saida' else 'Entrada' end as tp_operacao,\n"
     "case when snfetnm.st_manifesto = 0 then (select top 1 cast(  coalesce( tp_operacao, "
     "'0' ) as integer ) from snfetnme where snfetnme.id_nota = snfetnm.id_nota order by "
     "id_evento desc)\n"
     " else snfetnm.st_manifesto end as st_manifesto,\n"
     "( case when (SELECT MAX(1) FROM snfetnme where snfetnme.id_nota = snfetnm.id_nota and "
     "tp_operacao = 4 and cd_status in (135,136)) = 1 then 'S' else coalesce(snfetnm.fg_ciencia, "
     "'N') end ) as fg_ciencia,\n"
     "( case when (SELECT MAX(1) FROM snfetnme where snfetnme.id_nota = snfetnm.id_nota and "
     "tp_operacao = 1 and cd_status in (135,136)) = 1 then 'S' else "
     "coalesce(snfetnm.fg_confirmacao, 'N') end ) as fg_confirmacao,\n"
     "( case when (SELECT MAX(1) FROM snfetnme where snfetnme.id_nota = snfetnm.id_nota and "
     "tp_operacao = 2 and cd_status in (135,136)) = 1 then 'S' else "
     "coalesce(snfetnm.fg_desconhec, 'N') end ) as fg_desconhec,\n"
     "( case when (SELECT MAX(1) FROM snfetnme where snfetnme.id_nota = snfetnm.id_nota and "
     "tp_operacao = 3 and cd_status in (135,136)) = 1 then 'S' else "
     "coalesce(snfetnm.fg_opnaorealiz, 'N') end ) as fg_opnaorealiz,\n"
     "snfetnm.*, snfete.nm_entidade\n"
     "FROM snfetnm\n"
     "LEFT JOIN snfete ON (snfete.nr_cnpj = snfetnm.nr_cnpjd)",
     "WHERE snfetnm.id_nota = 0"},
    {"MN", ORA,
     "SELECT cast(snfetnm.id_nota as number(9)) id_nota, cast(snfetnm.nr_nota as number(9)) "
     "nr_nota,\n"
     "       cast(snfetnm.st_nfe as number(9)) st_nfe, cast(snfetnm.nr_nsu as number(15)) "
     "nr_nsu,\n"
     " case when snfetnm.tp_operacao = 'S' then 'Saida' else 'Entrada' end as tp_operacao,\n"
     "cast( case when snfetnm.st_manifesto = 0 then (select cast( coalesce( "
     "snfetnme.tp_operacao, '0' ) as number(9) ) from snfetnme where rownum = 1 and "
     "snfetnme.id_nota = snfetnm.id_nota) \n"
     " else snfetnm.st_manifesto end as number(9) ) as st_manifesto,\n"
     "( case when (SELECT MAX(1) FROM snfetnme where snfetnme.id_nota = snfetnm.id_nota and "
     "tp_operacao = 4 and cd_status in (135,136)) = 1 then 'S' else coalesce(snfetnm.fg_ciencia, "
     "'N') end ) as fg_ciencia,\n"
     "( case when (SELECT MAX(1) FROM snfetnme where snfetnme.id_nota = snfetnm.id_nota and "
     "tp_operacao = 1 and cd_status in (135,136)) = 1 then 'S' else "
     "coalesce(snfetnm.fg_confirmacao, 'N') end ) as fg_confirmacao,\n"
     "( case when (SELECT MAX(1) FROM snfetnme where snfetnme.id_nota = snfetnm.id_nota and "
     "tp_operacao = 2 and cd_status in (135,136)) = 1 then 'S' else "
     "coalesce(snfetnm.fg_desconhec, 'N') end ) as fg_desconhec,\n"
     "( case when (SELECT MAX(1) FROM snfetnme where snfetnme.id_nota = snfetnm.id_nota and "
     "tp_operacao = 3 and cd_status in (135,136)) = 1 then 'S' else "
     "coalesce(snfetnm.fg_opnaorealiz, 'N') end ) as fg_opnaorealiz,\n"
     "snfetnm.*, snfete.nm_entidade\n"
     "FROM snfetnm\n"
     "LEFT JOIN snfete ON (snfete.nr_cnpj = snfetnm.nr_cnpjd)",
     "WHERE snfetnm.id_nota = 0"},

    {"L", FB, "SELECT\n       snfetl.* \nFROM snfetl", "WHERE snfetl.id_log = 0"},
    {"L", MS, "SELECT\n       snfetl.* \nFROM snfetl", "WHERE snfetl.id_log = 0"},
    {"L", ORA,
     "SELECT cast(snfetl.id_log as number(9)) id_log, cast(snfetl.nr_nota as number(9)) "
     "nr_nota,\n"
     "       snfetl.* \n"
     "FROM snfetl",
     "WHERE snfetl.id_log = 0"},
};

// Each casos row runs and reports as a test of its own.
class MontaSQLTest : public ::testing::TestWithParam<Caso> {};

// Across the table, the Firebird and SQL Server texts differ only in the row limit and the
// datetime cast type. The Oracle texts also begin with casts of numeric columns to number(9), or
// number(15) for nr_nsu, ahead of the table's star column.
TEST_P(MontaSQLTest, TextoDoMotorLinhaALinha) {
    const Caso& c = GetParam();
    EXPECT_EQ(montaSql(c.codigo, false, c.tipo), c.texto);
    // With the flag set, the text must be texto, exactly one "\n" and linhaVazia. Any trailing
    // space or extra newline between them fails, as does any change to the text without the flag.
    EXPECT_EQ(montaSql(c.codigo, true, c.tipo), std::string(c.texto) + "\n" + c.linhaVazia);
}

// A code that has no rows in casos is not checked by this suite.
INSTANTIATE_TEST_SUITE_P(TodosOsCodigos, MontaSQLTest, ::testing::ValuesIn(casos));

// NM must give exactly the MN text on every engine, empty-grid line included. Unknown codes throw
// invalid_argument rather than giving an empty text, and "ne" fails even though "NE" is valid, so
// the lookup is case-sensitive.
TEST(MontaSQL, NMEOutroNomeDeMNECodigoDesconhecidoERecusado) {
    for (TipoBanco tipo : {FB, MS, ORA}) {
        EXPECT_EQ(montaSql("NM", true, tipo), montaSql("MN", true, tipo));
    }
    EXPECT_THROW(montaSql("X", false, FB), std::invalid_argument);
    EXPECT_THROW(montaSql("ne", false, FB), std::invalid_argument);
}

// The text has no WHERE of its own; the Firebird fixture below appends one after a newline.
TEST(MontaSQL, VisaoDeReferenciasDoCTe) {
    EXPECT_EQ(montaSqlReferenciasCTe(FB),
              "SELECT snfetctn.* FROM snfetctn \n"
              "LEFT JOIN snfetct c ON ( snfetctn.ID_CT = c.ID_CT ) ");
    // Firebird and SQL Server share one text, including the trailing space after the join.
    EXPECT_EQ(montaSqlReferenciasCTe(MS), montaSqlReferenciasCTe(FB));
    // Oracle puts casts of id_ct, sq_nota and id_nota to number(9) before snfetctn.* and splits
    // the text over several lines.
    EXPECT_EQ(montaSqlReferenciasCTe(ORA),
              "SELECT cast(snfetctn.id_ct as number(9)) id_ct, cast(snfetctn.sq_nota as "
              "number(9)) sq_nota,\n"
              "       cast(snfetctn.id_nota as number(9)) id_nota,\n"
              "       snfetctn.*\n"
              "FROM snfetctn\n"
              "LEFT JOIN snfetct c ON ( snfetctn.ID_CT = c.ID_CT ) ");
}

// castDataHora is the type that the maxima of dt_evento are cast to in the NE and NS texts.
// castInteiro is the type of the ST_MANIFESTO2 cast in the NE text: INTEGER on Firebird and SQL
// Server, number(9) on Oracle.
TEST(MontaSQL, PalavrasDosMotores) {
    EXPECT_EQ(palavrasSQL(FB).castDataHora, "TIMESTAMP");
    EXPECT_EQ(palavrasSQL(MS).castDataHora, "DATETIME");
    EXPECT_EQ(palavrasSQL(ORA).castDataHora, "TIMESTAMP(0)");
    // The blanks on both sides match the doubled spaces around the row limit in the NE texts, as
    // in "select  first 1  d.tp_operacao".
    EXPECT_EQ(palavrasSQL(FB).primeiraLinha, " first 1 ");
    EXPECT_EQ(palavrasSQL(MS).primeiraLinha, " top(1) ");
    // Oracle has no word for this. Its NE text instead picks the event whose id_evento equals the
    // maximum for the note.
    EXPECT_EQ(palavrasSQL(ORA).primeiraLinha, "");
    EXPECT_EQ(palavrasSQL(FB).castInteiro, "INTEGER");
    EXPECT_EQ(palavrasSQL(MS).castInteiro, "INTEGER");
    EXPECT_EQ(palavrasSQL(ORA).castInteiro, "number(9)");
}

TEST(MontaSQL, ConsultasDeDetalheDoOracle) {
    // Each query reads one table by a :id_nota or :id_ct parameter and casts the integer keys to
    // number(9). The snfetnme query also casts its two datetimes to TIMESTAMP(0), the same type as
    // Oracle's castDataHora. The entries ending in _p read protocol columns from snfetne and
    // snfetns themselves.
    const std::vector<std::pair<std::string, std::string>> esperadas = {
        {"snfetnef",
         "SELECT cast(id_nota as number(9)) id_nota, snfetnef.*\nFROM snfetnef\n"
         "WHERE id_nota = :id_nota"},
        {"snfetnei",
         "SELECT cast(id_nota as number(9)) id_nota, cast(nr_item as number(9)) nr_item, "
         "snfetnei.*\nFROM snfetnei\nWHERE id_nota = :id_nota"},
        {"snfetne_p",
         "SELECT cast(id_nota as number(9)) id_nota, cast(st_nfe as number(9)) st_nfe, "
         "nr_protocolo, ds_protocolo\nFROM snfetne\nWHERE id_nota = :id_nota"},
        {"snfetnsf",
         "SELECT cast(id_nota as number(9)) id_nota, snfetnsf.*\nFROM snfetnsf\n"
         "WHERE id_nota = :id_nota"},
        {"snfetnsi",
         "SELECT cast(id_nota as number(9)) id_nota, cast(nr_item as number(9)) nr_item, "
         "snfetnsi.*\nFROM snfetnsi\nWHERE id_nota = :id_nota"},
        {"snfetns_p",
         "SELECT cast(id_nota as number(9)) id_nota, cast(st_nfe as number(9)) st_nfe, "
         "nr_protocolo, ds_protocolo\nFROM snfetns\nWHERE id_nota = :id_nota"},
        {"snfetctf",
         "SELECT cast(id_ct as number(9)) id_ct, snfetctf.*\nFROM snfetctf\n"
         "WHERE id_ct = :id_ct"},
        {"snfetctn",
         "SELECT cast(id_ct as number(9)) id_ct, cast(sq_nota as number(9)) sq_nota, "
         "cast(id_nota as number(9)) id_nota, snfetctn.*\nFROM snfetctn\nWHERE id_ct = :id_ct"},
        {"snfetnme",
         "SELECT cast(id_nota as number(9)) id_nota, cast(id_evento as number(9)) id_evento, "
         "NR_PROTOCOLO, CAST(DT_EVENTO AS TIMESTAMP(0)) dt_evento,\n"
         "CAST(DT_PROC AS TIMESTAMP(0)) DT_PROC, TP_OPERACAO, CD_STATUS, DS_MOTIVO\n"
         "FROM snfetnme\nWHERE id_nota = :id_nota"},
    };
    // Only the consulta and sql of each entry are compared.
    std::vector<std::pair<std::string, std::string>> obtidas;
    for (const auto& c : consultasDetalheOracle()) obtidas.emplace_back(c.consulta, c.sql);
    // Comparing the whole vector of pairs makes the order part of the check, so a reordered,
    // missing or extra entry fails.
    EXPECT_EQ(obtidas, esperadas);
}

// The list is distinct on the upper-cased city and the state, with nulls turned into empty
// strings, so a city written in different cases appears once.
TEST(MontaSQL, ListaDeCidades) {
    EXPECT_EQ(SQLCidades(),
              "select distinct coalesce(upper(ds_cidade), '') DS_CIDADE, coalesce(cd_uf, '') "
              "CD_UF \nfrom snfete");
}

// ---- the Firebird text against a real database ----

// Only the columns the reading queries name; the schema itself is created by
// the schema maintenance.
class MontaSQLNoFirebirdTest : public teste::ComBancoTeste {
protected:
    // No keys link these tables, since the queries only read through LEFT JOINs.
    // snfetnm.tp_operacao is text, compared with 'S', while snfetnme.tp_operacao is an integer,
    // compared with numbers and cast.
    void SetUp() override {
        banco.executa({
            "CREATE TABLE snfete (nr_cnpj VARCHAR(14), nm_entidade VARCHAR(60), "
            "ds_cidade VARCHAR(60), cd_uf CHAR(2))",
            "CREATE TABLE snfetne (id_nota INTEGER NOT NULL, nr_chave VARCHAR(44), "
            "nr_cnpje VARCHAR(14), nr_cnpjd VARCHAR(14), st_manifesto INTEGER)",
            "CREATE TABLE snfetns (id_nota INTEGER NOT NULL, nr_chave VARCHAR(44), "
            "nr_cnpje VARCHAR(14), nr_cnpjd VARCHAR(14), st_manifesto INTEGER)",
            "CREATE TABLE snfetnm (id_nota INTEGER NOT NULL, nr_chave VARCHAR(44), "
            "nr_cnpjd VARCHAR(14), tp_operacao VARCHAR(1), st_manifesto INTEGER, "
            "fg_ciencia CHAR(1), fg_confirmacao CHAR(1), fg_desconhec CHAR(1), "
            "fg_opnaorealiz CHAR(1))",
            "CREATE TABLE snfetnme (id_nota INTEGER NOT NULL, id_evento INTEGER NOT NULL, "
            "tp_operacao INTEGER, cd_status VARCHAR(3), dt_evento TIMESTAMP)",
            "CREATE TABLE snfetct (id_ct INTEGER NOT NULL, nr_cnpje VARCHAR(14), "
            "nr_cnpjd VARCHAR(14), nr_cnpjr VARCHAR(14), nr_cnpjex VARCHAR(14), "
            "nr_cnpjrc VARCHAR(14), nr_cnpjt VARCHAR(14))",
            "CREATE TABLE snfetctn (id_ct INTEGER NOT NULL, sq_nota INTEGER, id_nota INTEGER)",
            "CREATE TABLE snfetsat (id_sat INTEGER NOT NULL, nr_cnpje VARCHAR(14))",
            "CREATE TABLE snfetm (sq_msg INTEGER NOT NULL)",
            "CREATE TABLE snfetnc (nr_chave VARCHAR(44))",
            "CREATE TABLE snfetl (id_log INTEGER NOT NULL)",
        });
    }
};

TEST_F(MontaSQLNoFirebirdTest, ConsultasVaziasAbremSemLinhas) {
    // All nine codes in casos run here. NM is left out because it gives MN's text.
    for (const char* codigo : {"E", "NC", "NE", "NS", "SAT", "CT", "M", "MN", "L"}) {
        const auto r = conexao().consulta(montaSql(codigo, true, FB));
        // Each query must open on Firebird, return no rows and still report its columns.
        EXPECT_TRUE(r.linhas.empty()) << codigo;
        EXPECT_FALSE(r.colunas.empty()) << codigo;
    }
    const auto ne = conexao().consulta(montaSql("NE", true, FB));
    // ST_MANIFESTO2 is the first select item of the NE text, so it must be the first column
    // reported.
    EXPECT_EQ(ne.colunas.front(), "ST_MANIFESTO2");
    // coluna is asked for DT_CIENCIA although the text writes dt_ciencia in lower case; Firebird
    // stores unquoted names in upper case.
    EXPECT_NO_THROW(ne.coluna("DT_CIENCIA"));
    // A WHERE matching no CT-e is appended after a newline, just as montaSql adds its empty-grid
    // line.
    EXPECT_NO_THROW(conexao().consulta(montaSqlReferenciasCTe(FB) + "\nWHERE snfetctn.id_ct = 0"));
    // SQLCidades needs only snfete's ds_cidade and cd_uf, which are created above.
    EXPECT_NO_THROW(conexao().consulta(SQLCidades()));
}

TEST_F(MontaSQLNoFirebirdTest, NotaDeEntradaMostraOUltimoEventoEADataDeCiencia) {
    // The note reaches its manifest row (id_nota 7) only through nr_chave 'K1', and that manifest
    // has st_manifesto 0. So ST_MANIFESTO2 falls back to the tp_operacao of the event with the
    // highest id_evento: event 2, with operation 1, not event 1, with operation 4.
    banco.executa({
        "INSERT INTO snfetne (id_nota, nr_chave, nr_cnpje) VALUES (1, 'K1', '111')",
        "INSERT INTO snfete (nr_cnpj, nm_entidade) VALUES ('111', 'Emitente')",
        "INSERT INTO snfetnm (id_nota, nr_chave, st_manifesto) VALUES (7, 'K1', 0)",
        "INSERT INTO snfetnme VALUES (7, 1, 4, '135', '2024-03-01 10:00:00')",
        "INSERT INTO snfetnme VALUES (7, 2, 1, '135', '2024-03-02 11:00:00')",
    });
    // The empty-grid line is left off and a WHERE on id_nota 1 is appended instead.
    const auto r = conexao().consulta(montaSql("NE", false, FB) + "\nWHERE snfetne.id_nota = 1");
    ASSERT_EQ(r.linhas.size(), 1u);
    const auto& linha = r.linhas.front();
    EXPECT_EQ(linha[r.coluna("ST_MANIFESTO2")], Valor(std::int64_t{1}));
    // NM_EMIT comes from the emit join of nr_cnpje '111' to snfete.
    EXPECT_EQ(linha[r.coluna("NM_EMIT")], Valor(std::string("Emitente")));
    // Only event 1 has operation 4, so its timestamp is the maximum that DT_CIENCIA reports; the
    // later event 2 does not count.
    EXPECT_EQ(linha[r.coluna("DT_CIENCIA")], Valor(DataHora{2024, 3, 1, 10, 0, 0}));
}

}  // namespace
}  // namespace fiscora
