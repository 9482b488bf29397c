/*
 * Sends the recipient's manifestation events and applies SEFAZ's answer to the manifest rows and
 * their event history. enviaManifestacao builds, signs and sends one event; manifestaLinha,
 * manifestaChave, manifestaLinhas and manifestaNotasEntrada wrap it for one manifest row, one key,
 * a selection of rows, or incoming notes. The context carries the database and prompt, the SEFAZ
 * session, a clock, an optional window and an optional stop flag. Window calls are skipped when no
 * window is set, and the stop flag is read after each row. Flag and history writes catch their own
 * exceptions, so a database failure never hides an event SEFAZ already registered.
 */
#include "manifesto/manifestacao_destinatario.h"

#include <ctime>
#include <stdexcept>

#include "core/datas.h"
#include "db/manifesto_nota_entrada.h"
#include "db/registro_eventos.h"
#include "fiscal/documento_fiscal.h"
#include "intake/notas_destinadas.h"
#include "sefaz/evento_manifestacao.h"
#include "sefaz/servico_consulta_protocolo.h"
#include "sefaz/servico_recepcao_evento.h"

namespace fiscora {
namespace {

using std::chrono::sys_seconds;

// The machine's offset from UTC at `instante`, for dhEvento.
std::chrono::minutes deslocamentoLocal(sys_seconds instante) {
    // tm_gmtoff holds seconds east of UTC, so dividing by 60 gives minutes: -10800 becomes -180,
    // which formataDhEvento turns into the offset of dhEvento.
    const std::time_t t = std::chrono::system_clock::to_time_t(instante);
    std::tm local{};
    localtime_r(&t, &local);
    return std::chrono::minutes{local.tm_gmtoff / 60};
}

// The send time kept in enviadoEm is local wall-clock time. tm_year counts from 1900 and tm_mon
// from 0, hence the +1900 and +1.
DataHora dataHoraLocal(sys_seconds instante) {
    const std::time_t t = std::chrono::system_clock::to_time_t(instante);
    std::tm local{};
    localtime_r(&t, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
            local.tm_hour,        local.tm_min,     local.tm_sec};
}

// Turns SEFAZ's dhRegEvento text into the history's date. Text that cannot be read gives no date,
// so the history row is still written without it.
std::optional<DataHora> dataHoraDe(std::string_view texto) {
    const DataHoraDocumento d = leDataHoraDocumento(texto);
    if (!d.lida) return std::nullopt;
    return DataHora{d.ano, d.mes, d.dia, d.hora, d.minuto, d.segundo};
}

// Trims spaces, tabs, CR and LF at both ends; text made only of blanks gives an empty string. It
// is used to refuse a justification typed as blanks only.
std::string apara(std::string_view s) {
    const auto i = s.find_first_not_of(" \t\r\n");
    if (i == std::string_view::npos) return {};
    const auto f = s.find_last_not_of(" \t\r\n");
    return std::string(s.substr(i, f - i + 1));
}

// With no window attached the status text is dropped, so unattended runs need no window.
void status(ContextoManifestacao& c, std::string_view texto) {
    if (c.janela != nullptr) c.janela->status(texto);
}

void resultado(ContextoManifestacao& c, std::string_view chave, std::string_view texto) {
    if (c.janela != nullptr) c.janela->resultado(chave, texto);
}

// The flag update in its own unit of work; a failure is shown, not thrown:
// the event is registered at SEFAZ whatever the database says.
void atualizaOuAvisa(ContextoManifestacao& c, std::int64_t id, std::string_view cStat, int codigo) {
    try {
        atualizaManifesto(c.ambiente.conexao, id, cStat, codigo);
    } catch (const std::exception& e) {
        c.ambiente.prompt.erro(std::string("Erro no registro do evento \r") + e.what());
    }
}

void historico(ContextoManifestacao& c, std::int64_t id, int codigo,
               const ResultadoManifestacao& r) {
    // The history row takes the registration moment from dhRegEvento and the local send time from
    // enviadoEm.
    try {
        gravaHistoricoManifesto(
            c.ambiente.conexao, id,
            {codigo, r.cStat, r.xMotivo, r.nProt, dataHoraDe(r.dhRegEvento), r.enviadoEm});
    } catch (const std::exception&) {  // NOLINT(bugprone-empty-catch): the row is history only
    }
}

}  // namespace

// Any code outside the four cases throws before anything is built or sent, so enviaManifestacao
// never sends an event for an unknown code.
TipoManifestacao tipoDoCodigo(int codigo) {
    switch (codigo) {
        case kConfirmacao:
            return TipoManifestacao::Confirmacao;
        case kDesconhecimento:
            return TipoManifestacao::Desconhecimento;
        case kNaoRealizada:
            return TipoManifestacao::NaoRealizada;
        case kCiencia:
            return TipoManifestacao::Ciencia;
        default:
            throw std::invalid_argument("código de manifestação inválido: " +
                                        std::to_string(codigo));
    }
}

bool manifestacaoRegistrada(std::string_view cStat) {
    return cStat == "135" || cStat == "136" || cStat == "573";
}

ResultadoManifestacao enviaManifestacao(ContextoManifestacao& c, std::string_view cnpjAutor,
                                        std::string_view chave, int codigo,
                                        std::string_view justificativa) {
    // The SOAP client is chosen by the author's CNPJ, so the event goes out with that company's
    // certificate.
    const ClienteSoap& cliente = c.sefaz.cliente(cnpjAutor);
    DadosManifestacao dados;
    dados.tipo = tipoDoCodigo(codigo);
    dados.ambiente = c.sefaz.nfe().ambiente;
    dados.cnpjCpf = std::string(cnpjAutor);
    dados.chNFe = std::string(chave);
    dados.xJust = std::string(justificativa);
    ResultadoManifestacao r;
    // At most two passes: the first send, and one more only when the answer is 657. If the second
    // answer is 657 too, r keeps 657 with reenviado set.
    for (int tentativa = 0; tentativa < 2; ++tentativa) {
        // The time is floored to whole seconds and read fresh on each pass, so a resend carries
        // its own dhEvento and enviadoEm.
        const sys_seconds agora = std::chrono::floor<std::chrono::seconds>(c.agora());
        dados.dhEvento = formataDhEvento(agora, deslocamentoLocal(agora));
        r.enviadoEm = dataHoraLocal(agora);
        // The event is signed again on each pass because dhEvento changed.
        const std::string evento = assinaEventoManifestacao(dados, c.sefaz.identidade());
        const ResultadoEvento e =
            enviaEventoNFe(cliente, c.sefaz.nfe(), c.sefaz.enderecos(), evento, "1");
        // The per-event fields are read only when the lot status is 128. Any other lot status
        // throws with the lot's text, and no partial result is returned.
        if (e.cStatLote != "128") {
            throw std::runtime_error("Lote de evento recusado pelo SEFAZ: " + e.cStatLote + " - " +
                                     e.xMotivoLote);
        }
        r.cStat = e.cStat;
        r.xMotivo = e.xMotivo;
        // When the answer carries no key, the requested key is used, so the grid line always names
        // a note.
        r.chNFe = e.chNFe.empty() ? std::string(chave) : e.chNFe;
        r.nProt = e.nProt;
        r.dhRegEvento = e.dhRegEvento;
        if (r.cStat != "657") break;
        r.reenviado = true;
        status(c, "Enviando evento ao SEFAZ (stat=657) : Lote - 1");
    }
    return r;
}

bool manifestaLinha(ContextoManifestacao& c, int codigo, std::string_view cnpj,
                    std::string_view chave, std::int64_t idNota, std::string_view justificativa) {
    status(c, "Selecionando CNPJ para o evento.");
    // Code kSemManifestacao sends no event; it only looks up the events SEFAZ already holds for
    // the row.
    if (codigo == kSemManifestacao) {
        status(c, "Verificando se o evento já existe");
        verificaEventosRegistrados(c, idNota);
        return c.parar == nullptr || !c.parar->load();
    }
    status(c, "Enviando evento ao SEFAZ : Lote - 1");
    const ResultadoManifestacao r = enviaManifestacao(c, cnpj, chave, codigo, justificativa);
    status(c, "Status de resposta : " + r.cStat);
    // Flags are written for registered answers (135, 136, 573) and for 650/651. Any other status
    // leaves the row untouched and is only shown in the grid.
    if (manifestacaoRegistrada(r.cStat) || r.cStat == "650" || r.cStat == "651") {
        status(c, "Atualizando registro de manifesto.");
        atualizaOuAvisa(c, idNota, r.cStat, codigo);
    }
    // History is written only for 135 and 136, never for a 573 duplicate.
    if (r.cStat == "135" || r.cStat == "136") {
        status(c, "Atualizando eventos.");
        historico(c, idNota, codigo, r);
    }
    resultado(c, r.chNFe, r.xMotivo);
    // False once the stop flag is set, which makes manifestaLinhas stop before the next row.
    return c.parar == nullptr || !c.parar->load();
}

void verificaEventosRegistrados(ContextoManifestacao& c, std::int64_t idNota) {
    Conexao& conexao = c.ambiente.conexao;
    // Rows with a stored awareness or confirmation flag ('N' included: the
    // distribution wrote it) are not asked about.
    const std::optional<ChaveDestinatario> linha = chaveSemEventosConhecidos(conexao, idNota);
    if (!linha) return;
    const std::string& chave = linha->chave;
    const std::string& cnpj = linha->cnpjDestinatario;
    const ClienteSoap& cliente = c.sefaz.cliente(cnpj);
    const ResultadoConsultaProtocolo consulta = consultaProtocoloNFe(
        cliente, c.sefaz.nfe(), c.sefaz.enderecos(), chave, c.ambiente.config.SEFAZ.UF);
    int codigo = kSemManifestacao;
    std::string situacao;
    // codigo and situacao carry over from one event to the next. After the first recognized event,
    // the flag write runs on every later pass. The cStat text stays empty until a 110111 event has
    // been seen, and is "650" from then on.
    for (const EventoRegistrado& evento : consulta.eventos) {
        if (evento.tpEvento == "110111") {
            codigo = kCancelada;
            situacao = "650";
        } else if (const int c2 = codigoDoTipoEvento(evento.tpEvento); c2 != kSemManifestacao) {
            codigo = c2;
        }
        if (codigo != kSemManifestacao || !situacao.empty()) {
            atualizaOuAvisa(c, idNota, situacao, codigo);
        }
    }
}

int manifestaLinhas(ContextoManifestacao& c, const std::vector<std::int64_t>& ids, int codigo,
                    bool interativo) {
    Prompt& prompt = c.ambiente.prompt;
    // Only an interactive call reports an empty selection; both kinds of call return 0.
    if (ids.empty()) {
        if (interativo) prompt.erro("Nenhum registro selecionado.");
        return 0;
    }
    std::string justificativa;
    // The justification is asked for even when no person is there. A cancelled or blank answer
    // returns 0 before any row is sent. The text is kept untrimmed.
    if (codigo == kNaoRealizada) {
        const auto resposta = prompt.pedeTexto("Operação não realizada", "Justificativa:", "");
        if (!resposta || apara(*resposta).empty()) return 0;
        justificativa = *resposta;
    }
    // The flags are combined over all selected rows. A confirmation found anywhere takes
    // precedence, so at most one question is asked.
    if (interativo && (codigo == kDesconhecimento || codigo == kNaoRealizada)) {
        bool confirmada = false;
        bool ciente = false;
        for (const std::int64_t id : ids) {
            // The flags as the grid shows them: stored, or registered in the
            // history.
            const std::optional<ManifestacoesFeitas> f =
                manifestacoesFeitas(c.ambiente.conexao, id);
            if (!f) continue;
            confirmada = confirmada || f->confirmada;
            ciente = ciente || f->ciente;
        }
        if (confirmada &&
            !prompt.confirma("Existem notas selecionas com CONFIRMAÇÃO DA OPERAÇÃO. Deseja "
                             "executar a operação selecionada mesmo assim?",
                             true)) {
            return 0;
        }
        if (!confirmada && ciente &&
            !prompt.confirma("Existem notas selecionas com CIÊNCIA DA EMISSÃO. Deseja executar a "
                             "operação selecionada mesmo assim?",
                             true)) {
            return 0;
        }
    }
    // feitas counts every row whose key was found, including the row after which the stop flag was
    // seen. Rows without a key are skipped silently. An exception from manifestaLinha leaves the
    // loop and skips the "Fim" status.
    int feitas = 0;
    for (const std::int64_t id : ids) {
        const std::optional<ChaveDestinatario> linha = chaveDoManifesto(c.ambiente.conexao, id);
        if (!linha) continue;
        ++feitas;
        if (!manifestaLinha(c, codigo, linha->cnpjDestinatario, linha->chave, id, justificativa)) {
            break;
        }
    }
    status(c, "Fim");
    return feitas;
}

ResultadoManifestacao manifestaChave(ContextoManifestacao& c, std::string_view cnpjAutor,
                                     std::string_view chave, int codigo,
                                     std::string_view justificativa) {
    Conexao& conexao = c.ambiente.conexao;
    // When the key has no manifest row, one is made from the incoming note, dated with the local
    // day. If that fails, the event is still sent, but no flag or history is written for it.
    std::optional<std::int64_t> id = idManifestoDaChave(conexao, chave);
    if (!id) {
        try {
            id = criaManifestoDaNotaEntrada(conexao, chave, cnpjAutor, diaLocal(c.agora()));
        } catch (const std::exception&) {  // NOLINT(bugprone-empty-catch): sent without a row
        }
    }
    const ResultadoManifestacao r = enviaManifestacao(c, cnpjAutor, chave, codigo, justificativa);
    if (id && (manifestacaoRegistrada(r.cStat) || r.cStat == "650" || r.cStat == "651")) {
        atualizaOuAvisa(c, *id, r.cStat, codigo);
    }
    // A 573 or 650/651 answer shows a fixed text and writes no history. Every other answer, a
    // refusal included, gets a history row when the key has a manifest row.
    if (r.cStat == "573") {
        resultado(c, r.chNFe, "Duplicidade de Evento");
    } else if (r.cStat == "650" || r.cStat == "651") {
        resultado(c, r.chNFe, "NF-e Cancelada ou Denegada");
    } else {
        if (id) historico(c, *id, codigo, r);
        resultado(c, r.chNFe, r.xMotivo);
    }
    return r;
}

int manifestaNotasEntrada(ContextoManifestacao& c, const std::vector<std::int64_t>& ids,
                          int codigo) {
    Prompt& prompt = c.ambiente.prompt;
    // Unlike manifestaLinhas, the empty-selection error is always shown.
    if (ids.empty()) {
        prompt.erro("Nenhum registro selecionado.");
        return 0;
    }
    std::string justificativa;
    if (codigo == kNaoRealizada) {
        const auto resposta = prompt.pedeTexto("Operação não realizada", "Justificativa:", "");
        if (!resposta || apara(*resposta).empty()) return 0;
        justificativa = *resposta;
    }
    int registradas = 0;
    // One try covers the whole loop. The first exception, from sending or from writing
    // ST_MANIFESTO, ends it: the remaining notes are not sent, and the count so far is returned
    // after the error is shown.
    try {
        for (const std::int64_t id : ids) {
            const std::optional<ChaveDestinatario> nota =
                chaveDaNotaEntrada(c.ambiente.conexao, id);
            if (!nota) continue;
            const ResultadoManifestacao r =
                manifestaChave(c, nota->cnpjDestinatario, nota->chave, codigo, justificativa);
            // The note shows the manifestation only once SEFAZ took it.
            if (!manifestacaoRegistrada(r.cStat)) continue;
            gravaManifestoNotaEntradaPorId(c.ambiente.conexao, id, codigo);
            ++registradas;
        }
    } catch (const std::exception& e) {
        prompt.erro(std::string("Erro ao processar eventos.\r") + e.what());
    }
    return registradas;
}

}  // namespace fiscora
