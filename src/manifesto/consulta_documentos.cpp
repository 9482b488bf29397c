/*
 * Runs the protocol consultation for documents already on file and stores what SEFAZ answers.
 * consultaSelecionados walks the chosen ids and hands each to consultaCTePorId or consultaNFePorId
 * according to the grid. Each of these loads the document's key and UF and calls
 * consultaProtocolo. Only when that returns true does it write the protocol inside one
 * emTransacao, plus the cancellation answer for cStat 101. A consultation that never reached SEFAZ
 * leaves its reason in `falha`; the loop counts these and reports them once at the end, while a
 * database failure is shown per document, and only to a person at the desk.
 */
#include "manifesto/consulta_documentos.h"

#include <exception>
#include <string>

#include "core/datas.h"
#include "db/arquivos_documento.h"
#include "db/conexao.h"
#include "db/notas_destinadas_banco.h"
#include "db/situacao_documento.h"
#include "fiscal/cte.h"

namespace fiscora {
namespace {

// Someone is at the desk only when neither the automatic run flag nor the manifest run flag is
// set; either one silences the boxes that check this.
bool haPessoa(const ModosExecucao& modos) {
    return !modos.ProcAuto && !modos.ProcManifesto;
}

// Builds one error box that joins the exception text, the protocol number and the raw answer with
// \r separators.
void mostraFalha(AmbienteIntake& ambiente, const std::exception& erro,
                 const ProtocoloConsulta& protocolo) {
    if (!haPessoa(ambiente.modos)) return;
    ambiente.prompt.erro(std::string("Erro na consulta.\r") + erro.what() + "\r" +
                         "Protocolo: " + protocolo.numero + "\r" + "XML: " + protocolo.resposta);
}

// Callers derive the numeric status from the cStat text with statusNumerico before packing it
// here.
ProtocoloGravado protocoloGravado(const ProtocoloConsulta& p, std::int64_t situacao) {
    return ProtocoloGravado{p.resposta, situacao, p.numero};
}

// The answer is stored as SEFAZ sent it: it is read again as XML by the
// protocol and cancellation views.
void gravaNFeSaida(Conexao& conexao, std::int64_t id, const ProtocoloConsulta& p) {
    gravaProtocoloNotaSaida(conexao, id, protocoloGravado(p, statusNumerico(p.status)));
    // Only a cancelled note (cStat 101) with a non-empty answer gets that answer stored as its
    // cancellation XML; every other status writes the protocol alone.
    if (!p.resposta.empty() && p.status == "101") {
        gravaXmlCancelamento(conexao, Acervo::Saida, id, p.resposta);
    }
}

void gravaNFeEntrada(Conexao& conexao, std::int64_t id, const std::string& chave,
                     const ProtocoloConsulta& p) {
    gravaProtocoloNotaEntrada(conexao, id, protocoloGravado(p, statusNumerico(p.status)));
    // Incoming notes also update the manifest row found by key, through situacaoManifestoDoStatus;
    // for example, cStat 101 stores 3.
    gravaSituacaoNotaManifesto(conexao, chave, situacaoManifestoDoStatus(p.status));
    if (!p.resposta.empty() && p.status == "101") {
        gravaXmlCancelamento(conexao, Acervo::Entrada, id, p.resposta);
    }
}

// Why SEFAZ could not be asked or read; empty when it answered (an
// inconclusive status such as 656 is an answer, stored nowhere, as asked)
// or the key was refused as too old (which said so itself).
std::string falhaDaConsulta(const ProtocoloConsulta& protocolo) {
    // rfind at position 0 is a prefix test: the message counts as a failure only when it begins
    // with kErroNaConsulta, and is then returned whole.
    return protocolo.mensagem.rfind(kErroNaConsulta, 0) == 0 ? protocolo.mensagem : std::string();
}

}  // namespace

// The cStat text is compared exactly, so "101" gives 3, any of the six listed codes gives 2, and
// anything else, "656" or an empty string included, gives 9.
std::int64_t situacaoManifestoDoStatus(std::string_view cStat) {
    if (cStat == "100") return 1;
    if (cStat == "101") return 3;
    for (const char* denegada : {"110", "205", "233", "234", "301", "302"}) {
        if (cStat == denegada) return 2;
    }
    return 9;
}

bool consultaNFePorId(AmbienteIntake& ambiente, ConsultaSefaz* sefaz, Acervo lado,
                      std::int64_t idNota, std::string* falha) {
    Conexao& conexao = ambiente.conexao;
    const bool saida = lado == Acervo::Saida;
    const std::optional<NotaAConsultar> nota =
        notaAConsultar(conexao, saida ? Acervo::Saida : Acervo::Entrada, idNota);
    // A note that cannot be loaded for this side returns false without touching `falha`, so the
    // caller counts it as neither stored nor unanswered.
    if (!nota) return false;
    const std::string& chave = nota->chave;

    ProtocoloConsulta protocolo;
    if (!consultaProtocolo(ambiente.config, ambiente.prompt, sefaz,
                           saida ? Acervo::Saida : Acervo::Entrada, chave, nota->cnpj, protocolo,
                           "", nota->uf)) {
        // `falha` may be set to an empty string here: an answered but unusable consultation
        // returns false yet is not counted as unanswered.
        if (falha != nullptr) *falha = falhaDaConsulta(protocolo);
        return false;
    }
    try {
        // All the writes for the note happen in one emTransacao call; an exception from any of
        // them lands in the catch below, and the document counts as not stored.
        emTransacao(conexao, [&] {
            if (saida) {
                gravaNFeSaida(conexao, idNota, protocolo);
            } else {
                gravaNFeEntrada(conexao, idNota, chave, protocolo);
            }
        });
    } catch (const std::exception& erro) {
        mostraFalha(ambiente, erro, protocolo);
        return false;
    }
    return true;
}

bool consultaCTePorId(AmbienteIntake& ambiente, ConsultaSefaz* sefaz, std::int64_t idCT,
                      std::string* falha) {
    Conexao& conexao = ambiente.conexao;
    const std::string xml = xmlDocumento(conexao, Acervo::CTe, idCT);
    // An empty XML ends the consultation with an error box, shown even in unattended modes, and
    // leaves `falha` untouched.
    if (xml.empty()) {
        ambiente.prompt.erro(
            "Erro na geração dos dados temporário para consulta\rArquivo XML não gerado");
        return false;
    }
    CTe cte;
    try {
        const auto lidos = leCTe(xml);
        // Only the first CT-e read from the file is used; a file with none goes down the same
        // error path as a parse failure.
        if (lidos.empty()) throw std::runtime_error("o arquivo não traz um CT-e");
        cte = lidos.front();
    } catch (const std::exception& erro) {
        ambiente.prompt.erro(std::string("Erro na geração dos dados temporário para consulta\r") +
                             erro.what());
        return false;
    }

    // The marker is "CONS|" followed by the formatted emission date when the date was read; an
    // unread date leaves just "CONS|".
    std::string marcador = "CONS|";
    if (cte.emissao.lida) {
        marcador += formataData(
            std::chrono::year_month_day{std::chrono::year{cte.emissao.ano},
                                        std::chrono::month{static_cast<unsigned>(cte.emissao.mes)},
                                        std::chrono::day{static_cast<unsigned>(cte.emissao.dia)}});
    }
    ProtocoloConsulta protocolo;
    // A CT-e passes an empty CNPJ, unlike the NF-e path, which passes the note's own.
    if (!consultaProtocolo(ambiente.config, ambiente.prompt, sefaz, Acervo::CTe, cte.chave, "",
                           protocolo, marcador, cte.emit.endereco.UF)) {
        if (falha != nullptr) *falha = falhaDaConsulta(protocolo);
        return false;
    }
    try {
        emTransacao(conexao, [&] {
            gravaProtocoloCTe(conexao, idCT,
                              protocoloGravado(protocolo, statusNumerico(protocolo.status)));
        });
    } catch (const std::exception& erro) {
        mostraFalha(ambiente, erro, protocolo);
        return false;
    }
    return true;
}

int consultaSelecionados(AmbienteIntake& ambiente, ConsultaSefaz* sefaz, Progress& progresso,
                         Acervo grade, const std::vector<std::int64_t>& ids) {
    // Both refusals return 0 before the progress window opens, so there is nothing to hide.
    if (!ambiente.config.SEFAZ.Verificar) {
        ambiente.prompt.erro("Não configurado para consultar protocolo.");
        return 0;
    }
    if (ids.empty()) {
        ambiente.prompt.erro("Nenhum registro selecionado.");
        return 0;
    }
    progresso.exibe(static_cast<int>(ids.size()), "Consultando protocolo no SEFAZ");
    int gravados = 0;
    int semResposta = 0;
    std::string motivo;
    for (const std::int64_t id : ids) {
        std::string falha;
        // Any grid other than CTe or Entrada is treated as the outgoing side.
        const bool gravou =
            grade == Acervo::CTe
                ? consultaCTePorId(ambiente, sefaz, id, &falha)
                : consultaNFePorId(ambiente, sefaz,
                                   grade == Acervo::Entrada ? Acervo::Entrada : Acervo::Saida, id,
                                   &falha);
        if (gravou) ++gravados;
        if (!falha.empty()) {
            ++semResposta;
            // semResposta counts every unanswered document, but only the first reason is kept for
            // the summary box.
            if (motivo.empty()) motivo = falha;
        }
        progresso.avanca();
    }
    progresso.oculta();
    // Otherwise the command would end as if nothing had been asked.
    if (semResposta > 0 && haPessoa(ambiente.modos)) {
        ambiente.prompt.erro("O SEFAZ não foi consultado para " + std::to_string(semResposta) +
                             " documento(s); nada foi alterado neles.\r" + motivo +
                             "\rO certificado de cada empresa fica em Parâmetros, aba \"Empresas "
                             "e certificados\"; os endereços dos serviços, na aba \"SEFAZ\".");
    }
    return gravados;
}

}  // namespace fiscora
