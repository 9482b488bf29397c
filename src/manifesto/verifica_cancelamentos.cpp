/*
 * Queries SEFAZ for the protocol of recent incoming notes and marks as cancelled those whose
 * status is 101 or 151. The notes looked at are those issued in the last DiasCanc + 1 days, as of
 * the date given. Each note is handled on its own: a failure is written to the log, and the loop
 * goes on to the next note. The count returned covers only the notes marked in this run.
 */
#include "manifesto/verifica_cancelamentos.h"

#include <exception>
#include <string>
#include <vector>

#include "core/datas.h"
#include "db/conexao.h"
#include "db/registro_eventos.h"
#include "db/situacao_documento.h"

namespace fiscora {

// Uses today's date from hoje().
int verificaCancelamentos(AmbienteIntake& ambiente, ConsultaSefaz* sefaz) {
    return verificaCancelamentos(ambiente, sefaz, hoje());
}

int verificaCancelamentos(AmbienteIntake& ambiente, ConsultaSefaz* sefaz,
                          std::chrono::year_month_day hoje) {
    const int dias = ambiente.config.Processamento.DiasCanc;
    // DiasCanc of zero or less turns the check off and returns 0 without touching the database.
    if (dias <= 0) return 0;
    Conexao& conexao = ambiente.conexao;

    // Emitted after the start of the day DiasCanc + 1 days ago, the same
    // window on every engine.
    const auto limite =
        std::chrono::year_month_day{std::chrono::sys_days{hoje} - std::chrono::days{dias + 1}};
    const std::vector<NotaAConsultar> notas = notasEntradaEmitidasApos(conexao, limite);

    int canceladas = 0;
    for (const NotaAConsultar& nota : notas) {
        const std::string& chave = nota.chave;
        try {
            ProtocoloConsulta protocolo;
            const bool conclusiva =
                consultaProtocolo(ambiente.config, ambiente.prompt, sefaz, Acervo::Entrada, chave,
                                  "", protocolo, "", nota.uf);
            const bool cancelada = protocolo.status == "101" || protocolo.status == "151";
            // A note is skipped when the query was not conclusive, the status is not a
            // cancellation, or the note's stored situation already equals that status, so the same
            // note is not marked twice.
            if (!conclusiva || !cancelada || nota.situacao == statusNumerico(protocolo.status)) {
                continue;
            }
            marcaNotaEntradaCancelada(conexao, nota.id, chave);
            ++canceladas;
        } catch (const std::exception& erro) {
            EntradaLog entrada;
            entrada.tipoLog = "P";
            entrada.tipoDocumento = "C";
            entrada.chave = chave;
            entrada.numeroNota = nota.numero;
            entrada.serie = nota.serie;
            if (nota.emissao) entrada.emissao = *nota.emissao;
            entrada.mensagem =
                std::string("Erro na geração dos dados temporário para consulta.\r") + erro.what();
            gravaLog(conexao, ambiente.prompt, entrada, ambiente.isGerouLog);
        }
    }
    return canceladas;
}

}  // namespace fiscora
