/*
 * Deletes filed notes and documents, logs the user's deletion and counts the days left to confirm
 * a received note's operation. excluiDocumento runs antesDeExcluirNota (summary read, then file
 * and item rows deleted) and the header delete in one transaction, and depoisDeExcluirNota logs
 * that summary afterwards. excluiNota swallows any failure of apagaNota.
 */
#include "intake/exclusao_nota.h"

#include <cmath>
#include <exception>

#include "db/documentos_guardados.h"
#include "db/notas_fiscais.h"
#include "db/registro_eventos.h"

namespace fiscora {
namespace {

// Days since the chrono epoch plus the time of day as a fraction, so 12:00 adds 0.5; only the
// difference of two such values is used.
double diaJuliano(const DataHora& d) {
    using namespace std::chrono;
    const auto dia = sys_days{year{d.ano} / month{static_cast<unsigned>(d.mes)} /
                              day{static_cast<unsigned>(d.dia)}};
    return static_cast<double>(dia.time_since_epoch().count()) +
           (d.hora * 3600 + d.minuto * 60 + d.segundo) / 86400.0;
}

}  // namespace

void excluiNota(Conexao& conexao, Acervo lado, std::int64_t idNota) {
    try {
        apagaNota(conexao, lado, idNota);
    } catch (const std::exception&) {  // NOLINT(bugprone-empty-catch): rolled back, by design
    }
}

NotaExcluida antesDeExcluirNota(Conexao& conexao, Acervo acervo, std::int64_t id) {
    // Read before the deletes, while the rows still exist to summarise.
    NotaExcluida nota = resumoDoDocumento(conexao, acervo, id);
    apagaArquivoEItens(conexao, acervo, id);
    return nota;
}

NotaExcluida excluiDocumento(Conexao& conexao, Acervo acervo, std::int64_t id) {
    return emTransacao(conexao, [&] {
        NotaExcluida nota = antesDeExcluirNota(conexao, acervo, id);
        apagaCabecalho(conexao, acervo, id);
        return nota;
    });
}

void depoisDeExcluirNota(Conexao& conexao, Prompt& prompt, bool& isGerouLog, Acervo acervo,
                         const NotaExcluida& nota) {
    EntradaLog entrada;
    entrada.tipoLog = "E";
    // CT-e deletions also log "S": only the entry store gives "E".
    entrada.tipoDocumento = acervo == Acervo::Entrada ? "E" : "S";
    entrada.mensagem =
        acervo == Acervo::CTe ? "Exclusão de CT-e pelo usuário" : "Exclusão de nota pelo usuário";
    entrada.chave = nota.chave;
    entrada.entidade = nota.nome;
    entrada.numeroNota = nota.numero;
    entrada.serie = nota.serie;
    entrada.emissao = nota.emissao;
    gravaLog(conexao, prompt, entrada, isGerouLog);
}

std::optional<int> diasParaConfirmar(int stManifesto2, const std::optional<DataHora>& dtCiencia,
                                     const std::optional<DataHora>& dtEmissao, int stNfe,
                                     std::chrono::year_month_day hoje) {
    const bool cancelada = stNfe == 101 || stNfe == 151;
    std::optional<DataHora> desde;
    if (stManifesto2 == 4) desde = dtCiencia ? dtCiencia : dtEmissao;
    if (stManifesto2 == 0) desde = dtEmissao;
    if (!desde) return cancelada ? std::optional<int>(0) : std::nullopt;
    if (cancelada) return 0;
    // Ties go to the even day, as the grids have always rounded.
    const double dias = std::nearbyint(diaJuliano(dataHoraDoDia(hoje)) - diaJuliano(*desde));
    const int restantes = 180 - static_cast<int>(dias);
    return restantes < 0 ? 0 : restantes;
}

}  // namespace fiscora
