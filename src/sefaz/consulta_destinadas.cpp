/*
 * Queries SEFAZ's distribution service, one batch at a time, for the documents addressed to one
 * CNPJ, stores each note or event, and moves a per-company NSU cursor forward. consultaDestinadas
 * builds a Consulta, and its executa does the work. It reads the cursor and refuses to send before
 * the cursor's "not before" time. It then picks the starting NSU and loops, sending one request
 * per batch. Each batch's documents go through processaDocumento inside one unit of work, and the
 * batch's files are flushed and its work committed before guardaCursor stores the new NSU. Every
 * failure passes through falha, and a misuse answer or a final batch stores a one-hour wait with
 * the cursor.
 */
#include "sefaz/consulta_destinadas.h"

#include <fmt/format.h>

#include <exception>
#include <fstream>
#include <iterator>

#include "core/arquivo_inteiro.h"
#include "core/datas.h"
#include "db/registro_eventos.h"
#include "fiscal/chave_acesso.h"
#include "fiscal/documento_distribuido.h"
#include "fiscal/nfe.h"
#include "intake/manifesto_nota.h"
#include "intake/notas_destinadas.h"
#include "sefaz/nsu_empresa.h"
#include "sefaz/servico_distribuicao.h"

namespace fiscora {
namespace {

namespace fs = std::filesystem;
using std::chrono::sys_seconds;

// The wait stored as the cursor's naoConsultarAntes after a misuse answer or after the last batch
// of a run, so the next run is refused until it has passed.
constexpr auto kHoraDeEspera = std::chrono::hours(1);

// The misuse answer: 656 for NF-e services (678 is the CT-e services' code
// for the same rule).
bool consumoIndevido(std::string_view cStat) {
    return cStat == "656" || cStat == "678";
}

// Exception and xMotivo texts may span lines; with CR and LF removed, each failure stays on one
// log or message line.
std::string semQuebras(std::string texto) {
    std::erase_if(texto, [](char c) { return c == '\r' || c == '\n'; });
    return texto;
}

// A date that was not read gives an empty text; otherwise the day and month are zero-padded to two
// digits and the year to four, separated by slashes.
std::string textoData(const DataHoraDocumento& d) {
    if (!d.lida) return {};
    return fmt::format("{:02}/{:02}/{:04}", d.dia, d.mes, d.ano);
}

// localtime_r gives the local wall time; tm_mon counts from 0 and tm_year from 1900, hence the +1
// and +1900.
std::string textoMomento(sys_seconds instante) {
    const std::time_t t = std::chrono::system_clock::to_time_t(instante);
    std::tm local{};
    localtime_r(&t, &local);
    return fmt::format("{:02}/{:02}/{:04} {:02}:{:02}:{:02}", local.tm_mday, local.tm_mon + 1,
                       local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec);
}

// Reads the whole file in binary. A file that cannot be opened yields an empty string and throws
// nothing.
std::string leArquivo(const fs::path& arquivo) {
    std::ifstream in(arquivo, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One run for one CNPJ. It accumulates the result across batches in r_, carries the NSU the next
// request starts from, and records whether the current batch wrote any file.
class Consulta {
public:
    Consulta(ContextoDestinadas& contexto, std::string_view cnpj, const OpcoesDestinadas& opcoes)
        : c_(contexto),
          a_(contexto.ambiente),
          cnpj_(cnpj),
          opcoes_(opcoes),
          downloads_(pastaDownloads(a_.config, contexto.pastaPrograma)) {}

    ResultadoDestinadas executa();

private:
    // The context's clock truncated to whole seconds, the unit of the stored naoConsultarAntes it
    // is compared with.
    sys_seconds agora() const { return std::chrono::floor<std::chrono::seconds>(c_.agora()); }
    void registra(const std::string& mensagem, const std::string& chave = {});
    void falha(const std::string& texto, const std::string& chave = {});
    std::string nsuInicial(const CursorNSU& cursor);
    // false when the batch must not count as done (its NSU is not stored).
    bool processaDocumento(const DocumentoDistribuido& documento, int& processados, int& incluidos,
                           std::string& data);
    bool mantem(const NotaDistribuida& nota) const;
    void guardaCursor(const std::optional<sys_seconds>& naoAntes);

    ContextoDestinadas& c_;
    AmbienteIntake& a_;
    std::string cnpj_;
    OpcoesDestinadas opcoes_;
    // Where complete notes are written as <chave>-nfe.xml; computed once, at construction.
    fs::path downloads_;
    ResultadoDestinadas r_;
    std::string nsu_;
    // Reset at the start of each batch; executa syncs the download folder only when it is set.
    bool escreveuArquivo_ = false;
};

// Every entry written here has tipoLog "P" and tipoDocumento "M", and it goes through the
// context's connection and prompt.
void Consulta::registra(const std::string& mensagem, const std::string& chave) {
    EntradaLog entrada;
    entrada.tipoLog = "P";
    entrada.tipoDocumento = "M";
    entrada.mensagem = mensagem;
    entrada.chave = chave;
    GravaLog(a_.conexao, a_.prompt, entrada, a_.isGerouLog);
}

// Every failure is counted and its text kept in r_.erros. An automatic run also logs it, and an
// interactive run passes it to the follow-up object when there is one; otherwise it is only in the
// result.
void Consulta::falha(const std::string& texto, const std::string& chave) {
    ++r_.falhas;
    r_.erros.push_back(texto);
    if (opcoes_.automatico) {
        registra(texto, chave);
    } else if (c_.acompanhamento != nullptr) {
        c_.acompanhamento->falha(texto);
    }
}

// "Ultimos3Meses" restarts the sequence at "0", and an interactive run uses the stored NSU as it
// is. Only an automatic run may step back to re-ask for notes still pending.
std::string Consulta::nsuInicial(const CursorNSU& cursor) {
    std::string nsu = cursor.nsu;
    if (opcoes_.inicio == InicioConsulta::Ultimos3Meses) return "0";
    if (!opcoes_.automatico) return nsu;
    // Notes recorded in the last days whose full document never came and
    // that are not cancelled are asked for again, from just before the
    // oldest of them. The stored NSU does not go back for it.
    const int dias = a_.config.Processamento.ManifestoDiasNSURet > 0
                         ? a_.config.Processamento.ManifestoDiasNSURet
                         : 30;
    try {
        const auto desde = std::chrono::year_month_day{std::chrono::sys_days{diaLocal(c_.agora())} -
                                                       std::chrono::days{dias}};
        const std::int64_t anterior = a_.conexao.inteiro(
            "SELECT MIN(nr_nsu) - 1 FROM snfetnm WHERE nr_cnpjd = :cnpj AND dt_proc >= :desde "
            "AND COALESCE(fg_download, 'N') = 'N' AND COALESCE(st_nfe, 0) <> 3",
            {{"cnpj", cnpj_}, {"desde", dataHoraDoDia(desde)}});
        // The NSU is used only when it is positive and comparaNSU puts it before the stored one.
        // It is left-padded with zeros to the stored width: stored "000000000000150" (15
        // characters) and 99 give 13 zeros followed by "99".
        if (anterior > 0 && comparaNSU(std::to_string(anterior), nsu) < 0) {
            const std::string texto = std::to_string(anterior);
            nsu =
                std::string(nsu.size() > texto.size() ? nsu.size() - texto.size() : 0, '0') + texto;
        }
    } catch (const std::exception&) {  // NOLINT(bugprone-empty-catch): the stored NSU stays
    }
    return nsu;
}

// With ManifestoSoDest off, every note is kept. Otherwise a complete note is kept when its
// recipient is this CNPJ. A summary is judged by the full file already on disk, when there is one,
// or else by an existing snfetne row with this key and CNPJ.
bool Consulta::mantem(const NotaDistribuida& nota) const {
    if (!a_.config.Processamento.ManifestoSoDest) return true;
    try {
        if (nota.completa) return nota.cnpjDestinatario == cnpj_;
        const fs::path completo = downloads_ / (nota.chave + "-nfe.xml");
        std::error_code ec;
        if (fs::exists(completo, ec)) {
            try {
                const std::vector<NFe> notas = leNFe(leArquivo(completo));
                return !notas.empty() && !notas.front().nNF.empty() &&
                       notas.front().dest.documento() == cnpj_;
            } catch (const std::exception&) {
                return true;  // unreadable: kept
            }
        }
        return a_.conexao.inteiro(
                   "SELECT COUNT(*) FROM snfetne WHERE nr_chave = :chave AND nr_cnpjd = :cnpj",
                   {{"chave", nota.chave}, {"cnpj", cnpj_}}) > 0;
    } catch (const std::exception&) {
        // A failure of the query or of the file system drops the note, where an unreadable file
        // keeps it.
        return false;
    }
}

// Returns true for a document that was stored or deliberately skipped, including one that could
// not be decoded or has a malformed key. Those are reported, and the batch still counts as done.
// Returns false only when storing failed, which makes executa abandon the batch and keep the old
// NSU.
bool Consulta::processaDocumento(const DocumentoDistribuido& documento, int& processados,
                                 int& incluidos, std::string& data) {
    if (!documento.erro.empty()) {
        falha("Erro ao processar notas destinadas. >> NSU " + documento.nsu + ": " +
              semQuebras(documento.erro));
        return true;
    }
    DocumentoDistribuidoLido lido;
    try {
        lido = leDocumentoDistribuido(documento.xml);
    } catch (const std::exception& e) {
        falha("Erro ao processar notas destinadas. >> NSU " + documento.nsu + ": " +
              semQuebras(e.what()));
        return true;
    }
    if (const auto* nota = std::get_if<NotaDistribuida>(&lido)) {
        // A note without a key is skipped silently and not counted.
        if (nota->chave.empty()) return true;
        // The key names a file: only a well-formed one does.
        if (!chaveAcessoValida(nota->chave)) {
            // The key is cut to 60 characters so that a malformed value cannot flood the message.
            falha("Erro ao processar notas destinadas. >> NSU " + documento.nsu +
                  ": chave de acesso inválida \"" + semQuebras(nota->chave.substr(0, 60)) +
                  "\"; documento ignorado.");
            return true;
        }
        const fs::path completo = downloads_ / (nota->chave + "-nfe.xml");
        // A note that is not kept leaves nothing behind: any full file from an earlier run is
        // removed, and no row is written or counted.
        if (!mantem(*nota)) {
            std::error_code ec;
            fs::remove(completo, ec);
            return true;
        }
        // data ends up holding the issue date of the batch's last counted document, which is shown
        // in the batch summary.
        ++processados;
        data = textoData(nota->emissao);
        if (nota->completa) {
            // On disk before the NSU that brought it is stored.
            try {
                std::error_code ec;
                fs::create_directories(downloads_, ec);
                // Made durable with the rest of the batch, before its NSU.
                gravaArquivoInteiro(completo, documento.xml, 0644, false);
                escreveuArquivo_ = true;
                ++r_.arquivos;
            } catch (const std::exception& e) {
                falha("Erro ao processar notas destinadas. >> " + semQuebras(e.what()),
                      nota->chave);
                return false;
            }
        }
        try {
            // The full document is here, whether it makes the row or comes
            // after it; left 'N', the re-query window would ask for it again
            // at every run.
            const bool baixada = nota->completa && !a_.config.Processamento.ManifestoDownloadP;
            const ResultadoGravacaoDestinada g = gravaNotaDestinada(
                a_.conexao, cnpj_, *nota, documento.nsu, diaLocal(c_.agora()), baixada);
            // Only new or completed rows count as included. Their ids go to r_.linhas, which
            // executa trims back if the batch later fails. A row that already existed is marked
            // processed when this note brought its full document.
            if (g.gravacao == GravacaoDestinada::Criada ||
                g.gravacao == GravacaoDestinada::Completada) {
                ++incluidos;
                r_.linhas.push_back(g.idNota);
            } else if (baixada) {
                marcaManifestoProcessado(a_.conexao, nota->chave, true, false);
            }
        } catch (const std::exception& e) {
            falha("Erro ao processar notas destinadas. >> " + semQuebras(e.what()), nota->chave);
            return false;
        }
        return true;
    }
    // An event changes the manifest row only when it maps to a manifest code and a row for this
    // key and CNPJ already exists. An event for a note not yet recorded changes nothing.
    if (const auto* evento = std::get_if<EventoDistribuido>(&lido)) {
        if (evento->chave.empty()) return true;
        ++processados;
        data = textoData(evento->dhEvento);
        // Events that are no manifestation nor a cancellation (a CC-e, for
        // one) leave the manifest state as it is.
        const int codigo = codigoDoTipoEvento(evento->tpEvento);
        if (codigo == kSemManifestacao) return true;
        try {
            if (const auto id = idManifesto(a_.conexao, evento->chave, cnpj_)) {
                atualizaManifesto(a_.conexao, *id, "", codigo);
            }
        } catch (const std::exception& e) {
            falha("Erro ao processar notas destinadas. >> " + semQuebras(e.what()), evento->chave);
            return false;
        }
    }
    return true;
}

void Consulta::guardaCursor(const std::optional<sys_seconds>& naoAntes) {
    CursorNSU cursor;
    // An NSU that nsuValido rejects is stored as "0".
    cursor.nsu = nsuValido(nsu_) ? nsu_ : "0";
    cursor.naoConsultarAntes = naoAntes;
    // A starting point the user chose may lie behind the stored one.
    const bool recuo = opcoes_.inicio != InicioConsulta::UltimoNSU;
    gravaCursorNSU(c_.pastaPrograma, cnpj_, cursor, recuo);
}

ResultadoDestinadas Consulta::executa() {
    const CursorNSU cursor = leCursorNSU(c_.pastaPrograma, cnpj_, c_.configuracao);
    // While the wait lasts, nothing is sent. The result reports the run as postponed, with the
    // stored NSU, and the reason is logged (automatic run) or shown as an error (interactive run).
    if (cursor.naoConsultarAntes && agora() < *cursor.naoConsultarAntes) {
        r_.adiada = true;
        r_.aguardarAte = cursor.naoConsultarAntes;
        r_.nsu = cursor.nsu;
        const std::string texto =
            "Consulta de notas destinadas ao CNPJ " + cnpj_ +
            " não enviada: o SEFAZ só aceita nova consulta a partir de " +
            textoMomento(*cursor.naoConsultarAntes) +
            " (uma hora depois da última resposta sem documentos ou do consumo indevido).";
        if (opcoes_.automatico) {
            registra(texto);
        } else {
            a_.prompt.erro(texto, "Consumo indevido");
        }
        return r_;
    }
    nsu_ = nsuInicial(cursor);
    std::optional<sys_seconds> naoAntes;
    // A specific NSU is asked for once, by value, and the loop ends after that batch. nsu_ still
    // follows the answer's ultNSU.
    const bool especifico = opcoes_.inicio == InicioConsulta::NSUEspecifico;
    bool continua = true;
    int lote = 0;
    std::string data;
    while (continua) {
        continua = false;
        ++lote;
        PedidoDistribuicao pedido;
        pedido.ufAutor = a_.config.SEFAZ.UF;
        pedido.cnpjCpf = cnpj_;
        pedido.tipo = especifico ? TipoDistribuicao::NSU : TipoDistribuicao::UltimoNSU;
        pedido.valor = especifico ? opcoes_.nsuEspecifico : nsu_;
        ResultadoDistribuicao resposta;
        try {
            // A failed request or a client that cannot be built ends the run, and the cursor is
            // left untouched.
            const ClienteSoap& cliente = c_.sefaz.cliente(cnpj_);
            resposta = consultaDistribuicao(cliente, c_.sefaz.nfe(), c_.sefaz.enderecos(), pedido);
        } catch (const std::exception& e) {
            falha("Erro ao consultar notas destinadas. >> " + semQuebras(e.what()));
            break;
        }
        ++r_.lotes;
        if (consumoIndevido(resposta.cStat)) {
            // Blocked for an hour from now; asking again before that would
            // restart it. The answer says where the company's sequence is.
            naoAntes = agora() + kHoraDeEspera;
            // ultNSU is adopted only when it is valid and above "0", so a misuse answer without it
            // keeps the current position.
            if (nsuValido(resposta.ultNSU) && comparaNSU(resposta.ultNSU, "0") > 0) {
                nsu_ = resposta.ultNSU;
            }
            falha("Erro ao consultar notas destinadas. >> " + resposta.cStat + " | " +
                  semQuebras(resposta.xMotivo));
            // The cursor is stored even though nothing was processed, because the one-hour wait
            // must survive this run.
            try {
                guardaCursor(naoAntes);
            } catch (const std::exception& e) {
                falha("Erro ao gravar o NSU. >> " + semQuebras(e.what()));
            }
            break;
        }
        // Only 137 and 138 are processed; any other code ends the run with the cursor unchanged.
        if (resposta.cStat != "137" && resposta.cStat != "138") {
            falha("Erro ao consultar notas destinadas. >> " + resposta.cStat + " | " +
                  semQuebras(resposta.xMotivo));
            break;
        }
        if (c_.acompanhamento != nullptr) {
            c_.acompanhamento->iniciaLote(lote, nsuSemZeros(resposta.maxNSU),
                                          static_cast<int>(resposta.documentos.size()));
        }
        int processados = 0;
        int incluidos = 0;
        bool completo = true;
        escreveuArquivo_ = false;
        const std::size_t linhasAntes = r_.linhas.size();
        {
            // The batch's rows in one unit of work (each document a savepoint
            // inside it): committed, with the batch's files flushed to the
            // disk, before its NSU is stored.
            UnidadeTrabalho unidade(a_.conexao);
            for (const DocumentoDistribuido& documento : resposta.documentos) {
                if (c_.acompanhamento != nullptr) c_.acompanhamento->avancaDocumento();
                if (!processaDocumento(documento, processados, incluidos, data)) {
                    completo = false;
                    break;
                }
            }
            try {
                // The folder is synced only when every document succeeded and at least one file
                // was written, and it is synced before the commit.
                if (completo && escreveuArquivo_) sincronizaPasta(downloads_);
                if (completo) unidade.confirma();
            } catch (const std::exception& e) {
                falha("Erro ao processar notas destinadas. >> " + semQuebras(e.what()));
                completo = false;
            }
        }
        // The counters include a batch that later failed; only its row ids are taken back below.
        r_.processados += processados;
        r_.incluidos += incluidos;
        // A batch whose documents could not all be kept leaves the NSU where
        // it was: the next run asks for them again.
        if (!completo) {
            r_.linhas.resize(linhasAntes);
            break;
        }
        if (nsuValido(resposta.ultNSU)) nsu_ = resposta.ultNSU;
        if (!especifico) {
            // The run stops asking when the code is 137 or ultNSU has reached maxNSU, and then it
            // starts the hour's wait. For example, with both values at 500, it waits an hour; with
            // ultNSU at 50 and maxNSU at 500, it asks for the next batch.
            const bool semMais =
                resposta.cStat == "137" ||
                (nsuValido(resposta.maxNSU) && comparaNSU(resposta.ultNSU, resposta.maxNSU) >= 0);
            if (semMais) {
                naoAntes = agora() + kHoraDeEspera;
            } else {
                continua = true;
            }
        }
        // The cursor is stored after every batch, so the next run resumes after the last committed
        // one.
        try {
            guardaCursor(naoAntes);
        } catch (const std::exception& e) {
            falha("Erro ao gravar o NSU. >> " + semQuebras(e.what()));
            continua = false;
            break;
        }
        if (c_.acompanhamento != nullptr) {
            c_.acompanhamento->concluiLote(processados, incluidos, nsuSemZeros(nsu_), data);
        }
        // The stop request is checked only between batches, after the cursor is stored.
        if (c_.parar != nullptr && c_.parar->load()) {
            r_.interrompida = true;
            break;
        }
        if (especifico) break;
        // A zero or negative limiteLotes means no limit.
        if (opcoes_.limiteLotes > 0 && opcoes_.limiteLotes < lote) break;
    }
    // This is true only when the loop left while more batches were due (a stop, a specific NSU,
    // the batch limit). Each failure leaves it false, since continua is cleared at the top of the
    // loop.
    r_.maisDocumentos = continua;
    r_.aguardarAte = naoAntes;
    r_.nsu = nsu_;
    return r_;
}

}  // namespace

// The download folder is DirTemp/downloads, or <pastaPrograma>/tmp/downloads when DirTemp is
// empty.
fs::path pastaDownloads(const Configuracao& config, const fs::path& pastaPrograma) {
    const fs::path temporaria = config.Processamento.DirTemp.empty()
                                    ? pastaPrograma / "tmp"
                                    : fs::path(config.Processamento.DirTemp);
    return temporaria / "downloads";
}

ResultadoDestinadas consultaDestinadas(ContextoDestinadas& contexto, std::string_view cnpj,
                                       const OpcoesDestinadas& opcoes) {
    (void)arquivoNSU(contexto.pastaPrograma, cnpj);
    Consulta consulta(contexto, cnpj, opcoes);
    return consulta.executa();
}

}  // namespace fiscora
