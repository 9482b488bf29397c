#include "intake/notas_destinadas.h"

#include <charconv>

#include "db/identificador.h"

namespace fiscora {
namespace {

struct CodigoEvento {
    int codigo;
    std::string_view tpEvento;
    std::string_view texto;
};

// One table for the three directions the code is read in.
constexpr CodigoEvento kCodigos[] = {
    {kConfirmacao, "210200", "Confirmação da operação"},
    {kDesconhecimento, "210220", "Desconhecimento da operação"},
    {kNaoRealizada, "210240", "Operação não realizada"},
    {kCiencia, "210210", "Ciência da emissão"},
};

// The flag column each manifestation sets.
std::string_view colunaFlag(int codigo) {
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

std::int64_t numeroDe(std::string_view texto) {
    std::int64_t n = 0;
    const auto [fim, erro] = std::from_chars(texto.data(), texto.data() + texto.size(), n);
    return erro == std::errc() && fim == texto.data() + texto.size() ? n : 0;
}

Valor decimalOuNulo(const std::string& texto) {
    if (texto.empty()) return Nulo{};
    return Decimal{texto};
}

Valor dataOuNulo(const DataHoraDocumento& d) {
    if (!d.lida) return Nulo{};
    return DataHora{d.ano, d.mes, d.dia, 0, 0, 0};
}

// The columns the distribution fills, by name.
Parametros colunasDaNota(std::string_view cnpjDestinatario, const NotaDistribuida& nota,
                         std::int64_t nsu, std::chrono::year_month_day hoje, bool baixada) {
    // Number and series come from the key (positions 26-34 and 23-25).
    const std::string chave = nota.chave;
    return {
        {"nr_nsu", nsu},
        {"nr_nota",
         chave.size() >= 34 ? numeroDe(std::string_view(chave).substr(25, 9)) : std::int64_t{0}},
        {"ds_serie",
         chave.size() >= 25 ? std::to_string(numeroDe(chave.substr(22, 3))) : std::string()},
        {"dt_emissao", dataOuNulo(nota.emissao)},
        {"dt_proc", dataHoraDoDia(hoje)},
        {"vr_total", decimalOuNulo(nota.vNF)},
        {"nr_cnpje", nota.cnpjEmitente},
        {"nr_cnpjd", std::string(cnpjDestinatario)},
        {"ds_razaosocial", nota.nomeEmitente.substr(0, 100)},
        {"nr_ie", nota.ieEmitente.substr(0, 20)},
        {"nr_chave", chave},
        {"st_manifesto", std::int64_t{0}},
        {"fg_download", std::string(baixada ? "S" : "N")},
        {"fg_proc", std::string("N")},
        {"fg_ciencia", std::string("N")},
        {"tp_operacao", std::string(nota.tpNF == "0" ? "E" : "S")},
        {"st_nfe", std::int64_t{nota.situacao}},
    };
}

}  // namespace

int codigoDoTipoEvento(std::string_view tpEvento) {
    if (tpEvento == "110111") return kCancelada;
    for (const CodigoEvento& c : kCodigos) {
        if (c.tpEvento == tpEvento) return c.codigo;
    }
    return kSemManifestacao;
}

std::string_view tipoEventoDoCodigo(int codigo) {
    for (const CodigoEvento& c : kCodigos) {
        if (c.codigo == codigo) return c.tpEvento;
    }
    return {};
}

std::string_view textoManifesto(int codigo) {
    if (codigo == kSemManifestacao) return "Sem manifestação";
    for (const CodigoEvento& c : kCodigos) {
        if (c.codigo == codigo) return c.texto;
    }
    return {};
}

ResultadoGravacaoDestinada gravaNotaDestinada(Conexao& conexao, std::string_view cnpjDestinatario,
                                              const NotaDistribuida& nota, std::string_view nsu,
                                              std::chrono::year_month_day hoje, bool baixada) {
    return emTransacao(conexao, [&]() -> ResultadoGravacaoDestinada {
        const Resultado existente = conexao.consulta(
            "SELECT id_nota, nr_nota FROM snfetnm WHERE nr_chave = :chave AND nr_cnpjd = :cnpj",
            {{"chave", nota.chave}, {"cnpj", std::string(cnpjDestinatario)}});
        const std::int64_t numeroNSU = numeroDe(nsu);
        if (!existente.linhas.empty()) {
            const std::int64_t id = inteiroDe(existente.linhas[0][0]);
            if (inteiroDe(existente.linhas[0][1]) != 0) return {GravacaoDestinada::JaGravada, id};
            if (numeroNSU == 0) return {GravacaoDestinada::SemNSU, id};
            // A row made without the note's data (by a manifestation or an
            // earlier summary without number) gets it now; its manifest
            // state stays what it is.
            Parametros valores = colunasDaNota(cnpjDestinatario, nota, numeroNSU, hoje, baixada);
            std::erase_if(valores, [baixada](const auto& p) {
                if (baixada && p.first == "fg_download") return false;
                return p.first == "st_manifesto" || p.first.starts_with("fg_");
            });
            std::string sql = "UPDATE snfetnm SET ";
            for (std::size_t i = 0; i < valores.size(); ++i) {
                sql += (i == 0 ? "" : ", ") + valores[i].first + " = :" + valores[i].first;
            }
            sql += " WHERE id_nota = :id_nota";
            valores.emplace_back("id_nota", id);
            conexao.executa(sql, valores);
            return {GravacaoDestinada::Completada, id};
        }
        if (numeroNSU == 0) return {GravacaoDestinada::SemNSU, 0};
        const std::int64_t id =
            insereComIdentificador(conexao, "snfetnm", "id_nota", "gn_snfetnm_id_nota",
                                   colunasDaNota(cnpjDestinatario, nota, numeroNSU, hoje, baixada));
        return {GravacaoDestinada::Criada, id};
    });
}

std::optional<std::int64_t> idManifesto(Conexao& conexao, std::string_view chave,
                                        std::string_view cnpjDestinatario) {
    const Resultado r =
        conexao.consulta("SELECT id_nota FROM snfetnm WHERE nr_chave = :chave AND nr_cnpjd = :cnpj",
                         {{"chave", std::string(chave)}, {"cnpj", std::string(cnpjDestinatario)}});
    if (r.linhas.empty()) return std::nullopt;
    return inteiroDe(r.linhas[0][0]);
}

std::optional<std::int64_t> idManifestoDaChave(Conexao& conexao, std::string_view chave) {
    const Resultado r =
        conexao.consulta("SELECT id_nota FROM snfetnm WHERE nr_chave = :chave ORDER BY id_nota",
                         {{"chave", std::string(chave)}});
    if (r.linhas.empty()) return std::nullopt;
    return inteiroDe(r.linhas[0][0]);
}

void atualizaManifesto(Conexao& conexao, std::int64_t idNota, std::string_view status, int codigo) {
    std::string clausula;
    if (!colunaFlag(codigo).empty()) clausula = std::string(colunaFlag(codigo)) + " = 'S', ";
    if (codigo == kCancelada) status = "101";
    const bool cancelada = status == "101" || status == "650" || status == "651";
    if (cancelada) {
        clausula = "st_nfe = 3, ";
        codigo = kSemManifestacao;
    }
    emTransacao(conexao, [&] {
        conexao.executa(
            "UPDATE snfetnm SET " + clausula + "st_manifesto = :codigo WHERE id_nota = :id_nota",
            {{"codigo", std::int64_t{codigo}}, {"id_nota", idNota}});
        // The incoming note of the same key says so too: the grid of
        // incoming notes must not show valid what SEFAZ cancelled.
        if (cancelada) {
            conexao.executa(
                "UPDATE snfetne SET st_nfe = 101 WHERE nr_chave = (SELECT nr_chave FROM snfetnm "
                "WHERE id_nota = :id_nota) AND COALESCE(st_nfe, 0) <> 101",
                {{"id_nota", idNota}});
        }
    });
}

void gravaHistoricoManifesto(Conexao& conexao, std::int64_t idNota,
                             const EventoManifestoGravado& evento) {
    emTransacao(conexao, [&] {
        const std::int64_t proximo =
            conexao.inteiro("SELECT MAX(id_evento) FROM snfetnme WHERE id_nota = :id_nota",
                            {{"id_nota", idNota}}) +
            1;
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
    return emTransacao(conexao, [&]() -> std::optional<std::int64_t> {
        const Resultado nota = conexao.consulta(
            "SELECT snfetne.nr_nota, snfetne.ds_serie, snfetne.st_manifesto, snfetne.dt_emissao, "
            "snfetne.vr_total, snfetne.nr_cnpje, snfetne.st_nfe, snfete.nm_entidade "
            "FROM snfetne LEFT JOIN snfete ON (snfetne.nr_cnpje = snfete.nr_cnpj) "
            "WHERE snfetne.nr_chave = :chave",
            {{"chave", std::string(chave)}});
        if (nota.linhas.empty()) return std::nullopt;
        const auto& l = nota.linhas[0];
        Valor situacao = Nulo{};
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

}  // namespace fiscora
