#include "db/registro_eventos.h"

#include <ctime>
#include <exception>
#include <string_view>

#include "db/monta_sql.h"
#include "db/periodo.h"

namespace fiscora {
namespace {

DataHora agoraLocal() {
    const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&t, &local);
    return DataHora{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                    local.tm_hour,        local.tm_min,     local.tm_sec};
}

// Windows line breaks, and this platform's own, vanish without a trace: the
// grid shows the message on one line and nothing should be inserted there.
std::string semQuebras(std::string_view texto) {
    std::string limpo;
    limpo.reserve(texto.size());
    for (std::size_t i = 0; i < texto.size(); ++i) {
        if (texto[i] == '\r' && i + 1 < texto.size() && texto[i + 1] == '\n') {
            ++i;
        } else if (texto[i] != '\n') {
            limpo += texto[i];
        }
    }
    return limpo;
}

// The first character, whole even when it takes several UTF-8 bytes, so that
// the one-character column never receives half a letter.
std::string primeiroCaractere(std::string_view texto) {
    if (texto.empty()) return {};
    std::size_t tamanho = 1;
    while (tamanho < texto.size() &&
           (static_cast<unsigned char>(texto[tamanho]) & 0xC0U) == 0x80U) {
        ++tamanho;
    }
    return std::string(texto.substr(0, tamanho));
}

Parametros parametrosGravaLog(const EntradaLog& e, const DataHora& agora) {
    // The time of day travels on the date the original program gave times
    // (30/12/1899); engines with a real TIME column drop it.
    const DataHora hora{1899, 12, 30, agora.hora, agora.minuto, agora.segundo};
    const DataHora dia{agora.ano, agora.mes, agora.dia, 0, 0, 0};
    Valor emissao = Nulo{};
    if (e.emissao) emissao = *e.emissao;
    return {
        {"dt_log", dia},
        {"hr_log", hora},
        {"ds_log", semQuebras(e.mensagem)},
        {"nr_chave", e.chave},
        {"tp_log", e.tipoLog},
        {"tp_nota", primeiroCaractere(e.tipoDocumento)},
        {"nm_entidade", e.entidade},
        {"nr_nota", e.numeroNota},
        {"ds_serie", e.serie},
        {"dt_emissao", emissao},
        {"ds_arquivo", e.arquivo},
    };
}

// A front end that reports errors by logging them would otherwise answer a
// failed log write with another log write, and so on without end.
thread_local bool relatandoFalhaDoLog = false;

void relataFalha(Prompt& prompt, std::string_view texto) {
    if (relatandoFalhaDoLog) return;
    relatandoFalhaDoLog = true;
    try {
        prompt.erro("Erro log : " + std::string(texto), "Erro LOG");
    } catch (...) {
        // The caller's work goes on whatever the front end does with the box.
    }
    relatandoFalhaDoLog = false;
}

std::optional<long long> executaEmTransacao(Conexao& conexao, std::string_view sql,
                                            const Parametros& parametros) {
    try {
        return emTransacao(conexao, [&] { return conexao.executa(sql, parametros); });
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

std::string sqlGravaLog(TipoBanco tipo) {
    switch (tipo) {
        case TipoBanco::Oracle:
            return "INSERT INTO snfetl (id_log, dt_log, hr_log, nr_chave, tp_log, tp_nota, "
                   "nm_entidade, nr_nota, ds_serie, dt_emissao, ds_log, ds_arquivo) VALUES ( "
                   "gn_snfetl_id_log.NEXTVAL, :dt_log, :hr_log, :nr_chave, :tp_log, :tp_nota, "
                   ":nm_entidade, :nr_nota, :ds_serie, :dt_emissao, \n"
                   "UTL_RAW.CAST_TO_RAW( :ds_log ) , \n"
                   "UTL_RAW.CAST_TO_RAW( :ds_arquivo ) ) ";
        case TipoBanco::SqlServer:
            return "INSERT INTO snfetl (dt_log, hr_log, ds_log, nr_chave, tp_log, tp_nota, "
                   "nm_entidade, nr_nota, ds_serie, dt_emissao, ds_arquivo) VALUES (:dt_log, "
                   ":hr_log, :ds_log, :nr_chave, :tp_log, :tp_nota, :nm_entidade,:nr_nota, "
                   ":ds_serie, :dt_emissao, :ds_arquivo)";
        case TipoBanco::Firebird:
        default:
            return "INSERT INTO snfetl (id_log, dt_log, hr_log, ds_log, nr_chave, tp_log, "
                   "tp_nota, nm_entidade, nr_nota, ds_serie, dt_emissao, ds_arquivo) VALUES "
                   "(GEN_ID(gn_snfetl_id_log, 1), :dt_log, :hr_log, :ds_log, :nr_chave, :tp_log, "
                   ":tp_nota, :nm_entidade,:nr_nota, :ds_serie, :dt_emissao, :ds_arquivo)";
    }
}

bool gravaLog(Conexao& conexao, Prompt& prompt, const EntradaLog& entrada, bool& isGerouLog) {
    return gravaLog(conexao, prompt, entrada, isGerouLog, agoraLocal());
}

bool gravaLog(Conexao& conexao, Prompt& prompt, const EntradaLog& entrada, bool& isGerouLog,
              const DataHora& agora) {
    try {
        if (!conexao.emTransacao()) conexao.inicia();
        conexao.executa(sqlGravaLog(conexao.tipo()), parametrosGravaLog(entrada, agora));
        conexao.confirma();
    } catch (const std::exception& e) {
        conexao.desfaz();
        relataFalha(prompt, e.what());
        return false;
    } catch (...) {
        conexao.desfaz();
        relataFalha(prompt, "falha desconhecida");
        return false;
    }
    isGerouLog = true;
    return true;
}

std::string sqlListaLog(TipoBanco tipo) {
    return montaSql("L", false, tipo) +
           "\n"
           "WHERE dt_log >= :dt_inicial\n"
           "  AND dt_log <= :dt_final";
}

Resultado listaLog(Conexao& conexao, const DataHora& inicio, const DataHora& fim) {
    return conexao.consulta(sqlListaLog(conexao.tipo()), periodo(inicio, fim));
}

std::optional<long long> excluiLog(Conexao& conexao, const DataHora& inicio, const DataHora& fim) {
    return executaEmTransacao(conexao,
                              "DELETE FROM snfetl\n"
                              "WHERE dt_log >= :dt_inicial\n"
                              "  AND dt_log <= :dt_final",
                              periodo(inicio, fim));
}

std::optional<long long> purgaLog(Conexao& conexao, const Configuracao& config,
                                  std::chrono::year_month_day hoje) {
    if (!config.Opcoes.DelLogs) return 0;
    // A negative count would reach into the future and take today's rows.
    const int dias = config.Opcoes.DiasDelLog < 0 ? 0 : config.Opcoes.DiasDelLog;
    const std::chrono::year_month_day limite{std::chrono::sys_days{hoje} - std::chrono::days{dias}};
    return executaEmTransacao(conexao,
                              "DELETE FROM snfetl\n"
                              "WHERE dt_log <= :dt_param\n"
                              "  AND tp_log not in ( 'E' )",
                              {{"dt_param", dataHoraDoDia(limite)}});
}

}  // namespace fiscora
