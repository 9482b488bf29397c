#include "intake/importa_evento.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "core/nomes.h"
#include "db/conexao.h"
#include "db/notas_destinadas_banco.h"
#include "db/notas_fiscais.h"
#include "db/registro_eventos.h"
#include "db/valor.h"
#include "fiscal/evento.h"
#include "fiscal/xml_seguro.h"

namespace fiscora {

namespace {

// The four importers differ only in the event types they take, the store of
// the note they reach and the event document they keep with it.
struct ImportadorEvento {
    std::array<std::string_view, 2> tipos;  // a single type repeats itself
    bool cancela;                           // marks the note (and its manifest candidate) cancelled
    Acervo lado;
    EventoArquivado arquivo;
    std::string_view direcao;  // the direction code returned to the caller
};

constexpr ImportadorEvento kCancelamentoSaida{
    {"110111", "110112"}, true, Acervo::Saida, EventoArquivado::Cancelamento, "S"};
constexpr ImportadorEvento kCancelamentoEntrada{
    {"110111", "110112"}, true, Acervo::Entrada, EventoArquivado::Cancelamento, "E"};
constexpr ImportadorEvento kCCeSaida{
    {"110110", "110110"}, false, Acervo::Saida, EventoArquivado::CartaCorrecao, "S"};
constexpr ImportadorEvento kCCeEntrada{
    {"110110", "110110"}, false, Acervo::Entrada, EventoArquivado::CartaCorrecao, "E"};

struct EventoLido {
    EventoFiscal evento;
    std::string bytes;  // stored exactly as read
};

bool doTipo(const EventoFiscal& evento, const ImportadorEvento& importador) {
    return std::find(importador.tipos.begin(), importador.tipos.end(), evento.tpEvento) !=
           importador.tipos.end();
}

// The first event of the file when it is an NF-e event of the kinds these
// importers take (cancellation, CC-e), registered or not.
std::optional<EventoLido> leEventoNFe(const std::filesystem::path& arquivo) {
    if (maiusculas(arquivo.extension().string()) != ".XML") return std::nullopt;
    EventoLido lido;
    std::optional<EventoFiscal> evento;
    try {
        lido.bytes = leBytesXml(arquivo);
        evento = leEvento(lido.bytes);
    } catch (const ErroXml&) {
        return std::nullopt;  // missing, oversized or malformed: somebody else's file
    }
    // A CT-e event has no chNFe and shares the NF-e codes (110111 cancels a
    // CT-e too); it must not reach a note.
    if (!evento || evento->chNFe.empty()) return std::nullopt;
    if (!doTipo(*evento, kCancelamentoSaida) && !doTipo(*evento, kCCeSaida)) return std::nullopt;
    lido.evento = std::move(*evento);
    return lido;
}

// Only an event SEFAZ registered changes a note: a processed one whose
// result says so, or a bare event as it has always been taken. A saved
// request may have been refused, and a rejected result (a duplicate, 573,
// say) was never registered.
bool registrado(const EventoFiscal& evento) {
    switch (evento.forma) {
        case FormaEvento::Avulso:
            return true;
        case FormaEvento::Pedido:
            return false;
        case FormaEvento::Processado:
            return evento.cStat == "135" || evento.cStat == "136" || evento.cStat == "155";
    }
    return false;
}

std::string motivoNaoRegistrado(const EventoFiscal& evento) {
    if (evento.forma == FormaEvento::Pedido) {
        return "Evento não importado: o arquivo é o pedido enviado à SEFAZ, não o evento "
               "registrado.";
    }
    if (evento.cStat.empty()) {
        return "Evento não importado: o arquivo não traz o registro do evento pela SEFAZ.";
    }
    std::string motivo =
        "Evento não importado: a SEFAZ não registrou o evento (cStat " + evento.cStat;
    if (!evento.xMotivo.empty()) motivo += " - " + evento.xMotivo;
    return motivo + ").";
}

// The first event of the file when it is a registered NF-e event of one of
// the importer's types.
std::optional<EventoLido> leEventoDoArquivo(const std::filesystem::path& arquivo,
                                            const ImportadorEvento& importador) {
    std::optional<EventoLido> lido = leEventoNFe(arquivo);
    if (!lido || !doTipo(lido->evento, importador) || !registrado(lido->evento)) {
        return std::nullopt;
    }
    return lido;
}

std::filesystem::path caminhoDoArquivo(const AmbienteIntake& ambiente,
                                       const std::filesystem::path& arquivo, bool deEmail) {
    return deEmail
               ? std::filesystem::path(ambiente.config.Processamento.DirTemp) / arquivo.filename()
               : arquivo;
}

std::optional<DataHora> diaDoEvento(const DataHoraDocumento& dhEvento) {
    if (!dhEvento.lida) return std::nullopt;
    return dataHoraDoDia(std::chrono::year_month_day{
        std::chrono::year{dhEvento.ano}, std::chrono::month{static_cast<unsigned>(dhEvento.mes)},
        std::chrono::day{static_cast<unsigned>(dhEvento.dia)}});
}

void guardaEvento(Conexao& conexao, const ImportadorEvento& importador, std::int64_t idNota,
                  const EventoLido& evento) {
    if (importador.cancela) marcaNotaCancelada(conexao, importador.lado, idNota);
    gravaEventoDaNota(conexao, importador.lado, importador.arquivo, idNota, evento.bytes);
    if (importador.cancela) marcaNotaDestinadaCancelada(conexao, evento.evento.chNFe);
}

bool importaEvento(const ImportadorEvento& importador, AmbienteIntake& ambiente,
                   const std::filesystem::path& arquivo, std::string& direcao, bool deEmail) {
    const std::optional<EventoLido> evento =
        leEventoDoArquivo(caminhoDoArquivo(ambiente, arquivo, deEmail), importador);
    if (!evento) return false;

    Conexao& conexao = ambiente.conexao;
    const std::optional<std::int64_t> idNota =
        notaDaChave(conexao, importador.lado, evento->evento.chNFe);
    if (!idNota) return false;

    // The note's mark and its event file are one change: both or neither.
    UnidadeTrabalho unidade(conexao);
    guardaEvento(conexao, importador, *idNota, *evento);
    try {
        unidade.confirma();
    } catch (const std::exception&) {
        return false;  // the engine has rolled the change back
    }
    direcao = importador.direcao;
    return true;
}

}  // namespace

bool importaCancelamentoSaida(AmbienteIntake& ambiente, const std::filesystem::path& arquivo,
                              std::string& direcao, bool deEmail) {
    return importaEvento(kCancelamentoSaida, ambiente, arquivo, direcao, deEmail);
}

bool importaCancelamentoEntrada(AmbienteIntake& ambiente, const std::filesystem::path& arquivo,
                                std::string& direcao, bool deEmail) {
    return importaEvento(kCancelamentoEntrada, ambiente, arquivo, direcao, deEmail);
}

bool importaCCeSaida(AmbienteIntake& ambiente, const std::filesystem::path& arquivo,
                     std::string& direcao, bool deEmail) {
    return importaEvento(kCCeSaida, ambiente, arquivo, direcao, deEmail);
}

bool importaCCeEntrada(AmbienteIntake& ambiente, const std::filesystem::path& arquivo,
                       std::string& direcao, bool deEmail) {
    return importaEvento(kCCeEntrada, ambiente, arquivo, direcao, deEmail);
}

bool eventoJaGuardado(AmbienteIntake& ambiente, const std::filesystem::path& arquivo,
                      bool deEmail) {
    const std::optional<EventoLido> lido =
        leEventoNFe(caminhoDoArquivo(ambiente, arquivo, deEmail));
    if (!lido || !registrado(lido->evento)) return false;
    const bool cancela = doTipo(lido->evento, kCancelamentoSaida);
    for (const ImportadorEvento* importador : {cancela ? &kCancelamentoSaida : &kCCeSaida,
                                               cancela ? &kCancelamentoEntrada : &kCCeEntrada}) {
        const auto idNota = notaDaChave(ambiente.conexao, importador->lado, lido->evento.chNFe);
        if (!idNota) continue;
        const std::optional<std::string> guardado =
            eventoDaNota(ambiente.conexao, importador->lado, importador->arquivo, *idNota);
        return guardado && *guardado == lido->bytes;
    }
    return false;
}

std::optional<EventoRecusado> registraEventoNaoRegistrado(AmbienteIntake& ambiente,
                                                          const std::filesystem::path& arquivo,
                                                          const std::string& direcao,
                                                          bool deEmail) {
    const auto caminho = caminhoDoArquivo(ambiente, arquivo, deEmail);
    const std::optional<EventoLido> lido = leEventoNFe(caminho);
    if (!lido || registrado(lido->evento)) return std::nullopt;

    EntradaLog entrada;
    entrada.tipoLog = deEmail ? "M" : "A";
    entrada.tipoDocumento = direcao;
    entrada.arquivo = caminho.string();
    entrada.emissao = diaDoEvento(lido->evento.dhEvento);
    entrada.chave = lido->evento.chNFe;
    entrada.mensagem = motivoNaoRegistrado(lido->evento);
    if (deEmail && ambiente.mensagem != nullptr) {
        entrada.mensagem +=
            " | De: " + ambiente.mensagem->remetente + " | Assunto: " + ambiente.mensagem->assunto;
    }
    gravaLog(ambiente.conexao, ambiente.prompt, entrada, ambiente.isGerouLog);
    return doTipo(lido->evento, kCancelamentoSaida) ? EventoRecusado::Cancelamento
                                                    : EventoRecusado::CartaCorrecao;
}

bool eventoDeNota(AmbienteIntake& ambiente, const std::filesystem::path& arquivo, bool deEmail) {
    const std::optional<EventoLido> lido =
        leEventoNFe(caminhoDoArquivo(ambiente, arquivo, deEmail));
    return lido && registrado(lido->evento);
}

}  // namespace fiscora
