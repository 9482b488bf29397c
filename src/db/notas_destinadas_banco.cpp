// The statements of the manifest rows and their history.
#include "db/notas_destinadas_banco.h"

#include "db/identificador.h"

namespace fiscora {
namespace {

// The flag column each manifestation sets.
std::string_view colunaFlag(int codigo) {
    // Only codes 1 to 4 have a flag column. kSemManifestacao, kCancelada and any other number give
    // an empty view, which gravaManifestacao reads as no flag to set, so only ST_MANIFESTO
    // changes.
    switch (codigo) {
        case kConfirmacao:
            return "fg_confirmacao";
        case kDesconhecimento:
            return "fg_desconhec";
        case kNaoRealizada:
            return "fg_opnaorealiz";
        case kCiencia:
            return "fg_ciencia";
        default:
            return {};
    }
}

// An empty valorTotal is bound as NULL; any other text goes to Decimal as it stands, unchecked
// here.
Valor decimalOuNulo(const std::string& texto) {
    if (texto.empty()) return Nulo{};
    return Decimal{texto};
}

// The columns the distribution fills, by name.
Parametros colunasDaLinha(const LinhaNotaDestinada& l) {
    // The parameter names are also the column names: gravaLinhaDestinada builds its SET list from
    // them and insereComIdentificador gets them as the row's columns. A new row starts with
    // ST_MANIFESTO 0 and FG_PROC and FG_CIENCIA 'N'. The name and IE are cut with substr to 100
    // and 20 characters, counted in bytes.
    return {
        {"nr_nsu", l.nsu},
        {"nr_nota", l.numero},
        {"ds_serie", l.serie},
        {"dt_emissao", l.emissao ? Valor{*l.emissao} : Valor{Nulo{}}},
        {"dt_proc", dataHoraDoDia(l.processamento)},
        {"vr_total", decimalOuNulo(l.valorTotal)},
        {"nr_cnpje", l.cnpjEmitente},
        {"nr_cnpjd", l.cnpjDestinatario},
        {"ds_razaosocial", l.nomeEmitente.substr(0, 100)},
        {"nr_ie", l.ieEmitente.substr(0, 20)},
        {"nr_chave", l.chave},
        {"st_manifesto", std::int64_t{0}},
        {"fg_download", std::string(l.baixada ? "S" : "N")},
        {"fg_proc", std::string("N")},
        {"fg_ciencia", std::string("N")},
        {"tp_operacao", l.tipoOperacao},
        {"st_nfe", l.situacao},
    };
}

// Reads the first row by position, key then recipient, so the query must select nr_chave before
// nr_cnpjd.
std::optional<ChaveDestinatario> chaveDaConsulta(const Resultado& r) {
    if (r.linhas.empty()) return std::nullopt;
    return ChaveDestinatario{bytesDe(r.linhas[0][0]), bytesDe(r.linhas[0][1])};
}

}  // namespace

ResultadoGravacaoDestinada gravaLinhaDestinada(Conexao& conexao, const LinhaNotaDestinada& linha) {
    // The lookup, the decision and the write share one transaction. Traced: an existing row with
    // NR_NOTA 0 and a summary of NSU 42 gives Completada with that row's id; the same row with NSU
    // 0 gives SemNSU with its id; no row and NSU 0 gives SemNSU with id 0.
    return emTransacao(conexao, [&]() -> ResultadoGravacaoDestinada {
        const Resultado existente = conexao.consulta(
            "SELECT id_nota, nr_nota FROM snfetnm WHERE nr_chave = :chave AND nr_cnpjd = :cnpj",
            {{"chave", linha.chave}, {"cnpj", linha.cnpjDestinatario}});
        if (!existente.linhas.empty()) {
            const std::int64_t id = inteiroDe(existente.linhas[0][0]);
            // A nonzero note number means the row already holds the note's data, so nothing is
            // written.
            if (inteiroDe(existente.linhas[0][1]) != 0) return {GravacaoDestinada::JaGravada, id};
            if (linha.nsu == 0) return {GravacaoDestinada::SemNSU, id};
            // A row made without the note's data (by a manifestation or an
            // earlier summary without number) gets it now; its manifest
            // state stays what it is.
            Parametros valores = colunasDaLinha(linha);
            // Drops ST_MANIFESTO and every fg_ column, except FG_DOWNLOAD when the summary is
            // downloaded. A summary with baixada true sets 'S', and one with baixada false never
            // turns a stored 'S' back into 'N'.
            std::erase_if(valores, [&linha](const auto& p) {
                if (linha.baixada && p.first == "fg_download") return false;
                return p.first == "st_manifesto" || p.first.starts_with("fg_");
            });
            std::string sql = "UPDATE snfetnm SET ";
            // Builds "col = :col" pairs, comma separated, from the names left after the filter.
            // The names come from colunasDaLinha, never from data.
            for (std::size_t i = 0; i < valores.size(); ++i) {
                sql += (i == 0 ? "" : ", ") + valores[i].first + " = :" + valores[i].first;
            }
            sql += " WHERE id_nota = :id_nota";
            // Added after the SET list is built, so id_nota appears only in the WHERE clause.
            valores.emplace_back("id_nota", id);
            conexao.executa(sql, valores);
            return {GravacaoDestinada::Completada, id};
        }
        // A new row is created only when the summary carries an NSU.
        if (linha.nsu == 0) return {GravacaoDestinada::SemNSU, 0};
        const std::int64_t id = insereComIdentificador(conexao, "snfetnm", "id_nota",
                                                       "gn_snfetnm_id_nota", colunasDaLinha(linha));
        return {GravacaoDestinada::Criada, id};
    });
}

std::optional<std::int64_t> idManifesto(Conexao& conexao, std::string_view chave,
                                        std::string_view cnpjDestinatario) {
    // With no ORDER BY, the first row the engine returns is used when several match.
    const Resultado r =
        conexao.consulta("SELECT id_nota FROM snfetnm WHERE nr_chave = :chave AND nr_cnpjd = :cnpj",
                         {{"chave", std::string(chave)}, {"cnpj", std::string(cnpjDestinatario)}});
    if (r.linhas.empty()) return std::nullopt;
    return inteiroDe(r.linhas[0][0]);
}

std::optional<std::int64_t> idManifestoDaChave(Conexao& conexao, std::string_view chave) {
    // ORDER BY makes the result the lowest ID_NOTA when several companies hold the key.
    const Resultado r =
        conexao.consulta("SELECT id_nota FROM snfetnm WHERE nr_chave = :chave ORDER BY id_nota",
                         {{"chave", std::string(chave)}});
    if (r.linhas.empty()) return std::nullopt;
    return inteiroDe(r.linhas[0][0]);
}

std::optional<ChaveDestinatario> chaveDoManifesto(Conexao& conexao, std::int64_t idNota) {
    const Resultado r = conexao.consulta(
        "SELECT nr_cnpjd, nr_chave FROM snfetnm WHERE id_nota = :id", {{"id", idNota}});
    if (r.linhas.empty()) return std::nullopt;
    // The select lists the CNPJ first, so the indexes are swapped to put the key first in
    // ChaveDestinatario.
    return ChaveDestinatario{bytesDe(r.linhas[0][1]), bytesDe(r.linhas[0][0])};
}

std::optional<ChaveDestinatario> chaveSemEventosConhecidos(Conexao& conexao, std::int64_t idNota) {
    // The COALESCEs count a NULL status as not cancelled and a NULL flag as blank. Only a NULL or
    // a single space passes, so a row whose flag holds 'N' or 'S' gives nullopt.
    const Resultado r = conexao.consulta(
        "SELECT nr_chave, nr_cnpjd FROM snfetnm WHERE id_nota = :id AND COALESCE(st_nfe, 0) <> 3 "
        "AND COALESCE(fg_ciencia, ' ') = ' ' AND COALESCE(fg_confirmacao, ' ') = ' '",
        {{"id", idNota}});
    return chaveDaConsulta(r);
}

std::optional<ManifestacoesFeitas> manifestacoesFeitas(Conexao& conexao, std::int64_t idNota) {
    // The subqueries count history events of operation '1' (confirmation) and '4' (awareness) with
    // status 135 or 136. The operation is compared as text because gravaHistoricoManifesto stores
    // it with std::to_string.
    const Resultado f = conexao.consulta(
        "SELECT fg_confirmacao, fg_ciencia, "
        "(SELECT COUNT(*) FROM snfetnme WHERE snfetnme.id_nota = snfetnm.id_nota AND "
        "tp_operacao = '1' AND cd_status IN ('135', '136')), "
        "(SELECT COUNT(*) FROM snfetnme WHERE snfetnme.id_nota = snfetnm.id_nota AND "
        "tp_operacao = '4' AND cd_status IN ('135', '136')) "
        "FROM snfetnm WHERE id_nota = :id",
        {{"id", idNota}});
    if (f.linhas.empty()) return std::nullopt;
    const auto& l = f.linhas[0];
    // Either source is enough. For example, FG_CIENCIA 'N' plus one '4' event with status 136
    // gives ciente true.
    return ManifestacoesFeitas{bytesDe(l[0]) == "S" || inteiroDe(l[2]) > 0,
                               bytesDe(l[1]) == "S" || inteiroDe(l[3]) > 0};
}

void gravaManifestacao(Conexao& conexao, std::int64_t idNota, int codigo) {
    std::string clausula;
    // Built before the transaction. For codigo 4 the statement becomes "UPDATE snfetnm SET
    // fg_ciencia = 'S', st_manifesto = :codigo ..."; for codigo 0 it has no flag clause.
    if (!colunaFlag(codigo).empty()) clausula = std::string(colunaFlag(codigo)) + " = 'S', ";
    emTransacao(conexao, [&] {
        conexao.executa(
            "UPDATE snfetnm SET " + clausula + "st_manifesto = :codigo WHERE id_nota = :id_nota",
            {{"codigo", std::int64_t{codigo}}, {"id_nota", idNota}});
    });
}

void gravaManifestoCancelado(Conexao& conexao, std::int64_t idNota) {
    // Both updates share one transaction, so the manifest row and the incoming note change
    // together or not at all.
    emTransacao(conexao, [&] {
        conexao.executa(
            "UPDATE snfetnm SET st_nfe = 3, st_manifesto = :codigo WHERE id_nota = :id_nota",
            {{"codigo", std::int64_t{kSemManifestacao}}, {"id_nota", idNota}});
        // Finds the incoming note through the row's key. The COALESCE lets a NULL status be
        // updated and skips notes already at 101.
        conexao.executa(
            "UPDATE snfetne SET st_nfe = 101 WHERE nr_chave = (SELECT nr_chave FROM snfetnm "
            "WHERE id_nota = :id_nota) AND COALESCE(st_nfe, 0) <> 101",
            {{"id_nota", idNota}});
    });
}

void gravaHistoricoManifesto(Conexao& conexao, std::int64_t idNota,
                             const EventoManifestoGravado& evento) {
    emTransacao(conexao, [&] {
        // The next ID_EVENTO is read inside the same transaction as the insert that uses it. For
        // example, a row whose highest event is 3 gets 4.
        const std::int64_t proximo =
            conexao.inteiro("SELECT MAX(id_evento) FROM snfetnme WHERE id_nota = :id_nota",
                            {{"id_nota", idNota}}) +
            1;
        // The text fields are cut to the widths bound here (protocol 20, status 5, reason 255),
        // and the operation is stored as the decimal text of codigo.
        conexao.executa(
            "INSERT INTO snfetnme (id_nota, id_evento, nr_protocolo, dt_evento, dt_proc, "
            "tp_operacao, cd_status, ds_motivo) VALUES (:id_nota, :id_evento, :nr_protocolo, "
            ":dt_evento, :dt_proc, :tp_operacao, :cd_status, :ds_motivo)",
            {{"id_nota", idNota},
             {"id_evento", proximo},
             {"nr_protocolo", evento.nProt.substr(0, 20)},
             {"dt_evento", evento.dtEvento},
             {"dt_proc", evento.dhRegEvento ? Valor{*evento.dhRegEvento} : Valor{Nulo{}}},
             {"tp_operacao", std::to_string(evento.codigo)},
             {"cd_status", evento.cStat.substr(0, 5)},
             {"ds_motivo", evento.xMotivo.substr(0, 255)}});
    });
}

std::optional<std::int64_t> criaManifestoDaNotaEntrada(Conexao& conexao, std::string_view chave,
                                                       std::string_view cnpjAutor,
                                                       std::chrono::year_month_day hoje) {
    // The read and the insert share one transaction. The LEFT JOIN finds the note even without a
    // matching snfete entity, and only the first row of the key is used.
    return emTransacao(conexao, [&]() -> std::optional<std::int64_t> {
        const Resultado nota = conexao.consulta(
            "SELECT snfetne.nr_nota, snfetne.ds_serie, snfetne.st_manifesto, snfetne.dt_emissao, "
            "snfetne.vr_total, snfetne.nr_cnpje, snfetne.st_nfe, snfete.nm_entidade "
            "FROM snfetne LEFT JOIN snfete ON (snfetne.nr_cnpje = snfete.nr_cnpj) "
            "WHERE snfetne.nr_chave = :chave",
            {{"chave", std::string(chave)}});
        if (nota.linhas.empty()) return std::nullopt;
        const auto& l = nota.linhas[0];
        // The incoming note's status (100, 101, 999) in the manifest row's
        // own codes.
        Valor situacao = Nulo{};
        // The incoming status maps as follows: 100 becomes 1, 101 becomes 3, 999 becomes 9. Any
        // other value leaves ST_NFE NULL.
        switch (inteiroDe(l[6])) {
            case 100:
                situacao = std::int64_t{1};
                break;
            case 101:
                situacao = std::int64_t{3};
                break;
            case 999:
                situacao = std::int64_t{9};
                break;
            default:
                break;
        }
        const std::int64_t numero = inteiroDe(l[0]);
        // The row copies the note's ST_MANIFESTO. FG_PROC is 'S' only when the note has a nonzero
        // number and is NULL otherwise, and TP_OPERACAO is always 'E'.
        return insereComIdentificador(
            conexao, "snfetnm", "id_nota", "gn_snfetnm_id_nota",
            {{"nr_nota", numero},
             {"ds_serie", l[1]},
             {"dt_emissao", l[3]},
             {"vr_total", l[4]},
             {"nr_cnpje", l[5]},
             {"dt_proc", dataHoraDoDia(hoje)},
             {"nr_cnpjd", std::string(cnpjAutor)},
             {"ds_razaosocial", bytesDe(l[7]).substr(0, 100)},
             {"nr_chave", std::string(chave)},
             {"fg_download", std::string("S")},
             {"fg_proc", numero != 0 ? Valor{std::string("S")} : Valor{Nulo{}}},
             {"tp_operacao", std::string("E")},
             {"st_nfe", situacao},
             {"st_manifesto", std::int64_t{inteiroDe(l[2])}}});
    });
}

void marcaManifestoBaixadoProcessado(Conexao& conexao, std::string_view chave, bool download,
                                     bool processado) {
    // Traced: download only gives "fg_download = 'S'"; both flags give "fg_download = 'S', fg_proc
    // = 'S'". The WHERE clause matches the key alone, so the rows of every company holding it
    // change.
    std::string campos;
    if (download) campos = "fg_download = 'S'";
    if (processado) campos += std::string(campos.empty() ? "" : ", ") + "fg_proc = 'S'";
    if (campos.empty()) return;
    conexao.executa("UPDATE snfetnm SET " + campos + " WHERE nr_chave = :chave",
                    {{"chave", std::string(chave)}});
}

int situacaoManifesto(Conexao& conexao, std::string_view cnpjDestinatario, std::string_view chave) {
    return static_cast<int>(conexao.inteiro(
        "SELECT st_manifesto FROM snfetnm WHERE nr_cnpjd = :cnpj AND nr_chave = :chave",
        {{"cnpj", std::string(cnpjDestinatario)}, {"chave", std::string(chave)}}));
}

void gravaSituacaoNotaManifesto(Conexao& conexao, std::string_view chave, std::int64_t situacao) {
    // Matches on the key alone, so every company's row of the note gets the same status.
    conexao.executa("UPDATE snfetnm SET st_nfe = :st WHERE nr_chave = :chave",
                    {{"st", situacao}, {"chave", std::string(chave)}});
}

std::vector<std::int64_t> manifestosRecebidosAConfirmar(Conexao& conexao,
                                                        std::chrono::year_month_day emitidasDesde) {
    // The age limit is a bound date: the same statement on every engine.
    const Resultado linhas = conexao.consulta(
        "SELECT id_nota FROM snfetnm WHERE st_manifesto IN (0, 4) AND nr_chave IN ("
        "SELECT snfetne.nr_chave FROM snfetne WHERE snfetne.nr_chave = snfetnm.nr_chave "
        "AND snfetne.st_manifesto IN (0, 4) AND snfetne.dt_recmerc IS NOT NULL "
        "AND snfetne.dt_emissao >= :limite) ORDER BY id_nota",
        {{"limite", dataHoraDoDia(emitidasDesde)}});
    std::vector<std::int64_t> ids;
    for (const auto& l : linhas.linhas) ids.push_back(inteiroDe(l[0]));
    return ids;
}

std::vector<LinhaManifesto> manifestosSemCiencia(Conexao& conexao,
                                                 std::string_view cnpjDestinatario,
                                                 std::chrono::year_month_day desde) {
    // The COALESCE makes a NULL awareness flag count as 'N'. Rows are filtered by company and
    // DT_PROC, in ID_NOTA order.
    const Resultado linhas = conexao.consulta(
        "SELECT id_nota, nr_chave, nr_cnpjd FROM snfetnm WHERE nr_cnpjd = :cnpj "
        "AND dt_proc >= :desde AND COALESCE(fg_ciencia, 'N') = 'N' ORDER BY id_nota",
        {{"cnpj", std::string(cnpjDestinatario)}, {"desde", dataHoraDoDia(desde)}});
    std::vector<LinhaManifesto> resultado;
    for (const auto& l : linhas.linhas) {
        // Fills ChaveDestinatario in the select's order: key, then recipient.
        resultado.push_back({inteiroDe(l[0]), {bytesDe(l[1]), bytesDe(l[2])}});
    }
    return resultado;
}

void marcaNotaDestinadaCancelada(Conexao& conexao, const std::string& chave) {
    // Matches on the key alone, whatever the recipient company.
    conexao.executa("UPDATE snfetnm SET st_nfe = 3 WHERE nr_chave = :chave", {{"chave", chave}});
}

}  // namespace fiscora
