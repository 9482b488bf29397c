#include "manifesto/verifica_cancelamentos.h"

#include <exception>
#include <string>

#include "core/datas.h"
#include "db/conexao.h"
#include "db/registro_eventos.h"

namespace fiscora {

int verificaCancelamentos(AmbienteIntake& ambiente, ConsultaSefaz* sefaz) {
    return verificaCancelamentos(ambiente, sefaz, hoje());
}

int verificaCancelamentos(AmbienteIntake& ambiente, ConsultaSefaz* sefaz,
                          std::chrono::year_month_day hoje) {
    const int dias = ambiente.config.Processamento.DiasCanc;
    if (dias <= 0) return 0;
    Conexao& conexao = ambiente.conexao;

    // Emitted after the start of the day DiasCanc + 1 days ago, the same
    // window on every engine.
    const auto limite =
        std::chrono::year_month_day{std::chrono::sys_days{hoje} - std::chrono::days{dias + 1}};
    const Resultado notas = conexao.consulta(
        "SELECT id_nota, nr_chave, nr_nota, ds_serie, dt_emissao, st_nfe, ds_versao, cd_uf "
        "FROM snfetne LEFT JOIN snfete ON nr_cnpj = nr_cnpje WHERE dt_emissao > :limite",
        {{"limite", dataHoraDoDia(limite)}});

    int canceladas = 0;
    for (const auto& nota : notas.linhas) {
        const std::string chave = bytesDe(nota[1]);
        try {
            ProtocoloConsulta protocolo;
            const bool conclusiva =
                consultaProtocolo(ambiente.config, ambiente.prompt, sefaz, Acervo::Entrada, chave,
                                  "", protocolo, "", bytesDe(nota[7]));
            const bool cancelada = protocolo.status == "101" || protocolo.status == "151";
            if (!conclusiva || !cancelada ||
                inteiroDe(nota[5]) == statusNumerico(protocolo.status)) {
                continue;
            }
            emTransacao(conexao, [&] {
                conexao.executa("UPDATE snfetne SET st_nfe = 101 WHERE id_nota = :id",
                                {{"id", inteiroDe(nota[0])}});
                conexao.executa("UPDATE snfetnm SET st_nfe = 3 WHERE nr_chave = :chave",
                                {{"chave", chave}});
            });
            ++canceladas;
        } catch (const std::exception& erro) {
            EntradaLog entrada;
            entrada.tipoLog = "P";
            entrada.tipoDocumento = "C";
            entrada.chave = chave;
            entrada.numeroNota = inteiroDe(nota[2]);
            entrada.serie = bytesDe(nota[3]);
            if (const auto* emissao = std::get_if<DataHora>(&nota[4])) entrada.emissao = *emissao;
            entrada.mensagem =
                std::string("Erro na geração dos dados temporário para consulta.\r") + erro.what();
            GravaLog(conexao, ambiente.prompt, entrada, ambiente.isGerouLog);
        }
    }
    return canceladas;
}

}  // namespace fiscora
