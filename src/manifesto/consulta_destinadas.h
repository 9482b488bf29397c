#pragma once
// The distribution query by NSU for one own company: asks SEFAZ for every
// document after the company's NSU, batch after batch, records each note in
// the manifest table, applies the events to the notes' manifest state, and
// leaves the full documents in the download folder for the folder run. The
// NSU is stored after each batch, once its documents are on disk and its
// rows committed, so a run killed at any point loses nothing: the next one
// asks again from a point no later than what was kept.
//
// SEFAZ blocks a company for an hour when it is asked within an hour of an
// answer that had nothing more (137, or ultNSU equal to maxNSU), and each
// query during the block restarts the hour. The query therefore stores,
// beside the NSU, the moment before which the company may not be asked, and
// sends nothing until then.
//
// The query only ever moves forward from the stored NSU: SEFAZ calls an
// out-of-sequence query misuse, and the full note of a summary arrives under
// a later NSU once the company manifested. A note whose full document still
// has not come is asked for by its key instead, a few a run and within the
// service's hourly limit. An answer that does not move the NSU forward ends
// the company's run, and so does a ceiling of calls per run.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/config_ini.h"
#include "intake/ambiente_intake.h"
#include "sefaz/sessao_sefaz.h"

namespace fiscora {

// Batches asked for (distNSU) per company in one run, at most: 200 of up to
// 50 documents; the next run goes on from where this one stopped. With the
// queries by key below, a company costs at most 210 calls a run.
inline constexpr int kMaximoConsultasPorExecucao = 200;
// Notes asked for by key per run, at most, and per hour (SEFAZ's limit for
// queries by key or by one NSU; more gives 656 and an hour's block).
inline constexpr int kMaximoBuscasPorExecucao = 10;
inline constexpr int kMaximoBuscasPorHora = 20;

enum class InicioConsulta {
    UltimoNSU,      // after the stored NSU
    Ultimos3Meses,  // from NSU 0: what SEFAZ kept of the last three months
    NSUEspecifico,  // that one NSU (one batch)
};

struct OpcoesDestinadas {
    InicioConsulta inicio = InicioConsulta::UltimoNSU;
    std::string nsuEspecifico;  // digits, with NSUEspecifico
    // Nobody watches: failures become log rows, and the notes of the last
    // ManifestoDiasNSURet days whose full document never came are asked for
    // by key.
    bool automatico = false;
    int limiteLotes = 0;  // "Limitar lotes processados": stop after this many more; 0 none
    int maximoConsultas = kMaximoConsultasPorExecucao;
    int maximoBuscas = kMaximoBuscasPorExecucao;
};

// What the batch window shows; every call may be ignored.
class AcompanhamentoDestinadas {
public:
    AcompanhamentoDestinadas() = default;
    AcompanhamentoDestinadas(const AcompanhamentoDestinadas&) = delete;
    AcompanhamentoDestinadas& operator=(const AcompanhamentoDestinadas&) = delete;
    virtual ~AcompanhamentoDestinadas() = default;

    virtual void iniciaLote(int /*numero*/, std::string_view /*maxNSU*/, int /*documentos*/) {}
    virtual void avancaDocumento() {}
    // "Nenhum documento encontrado nesse lote" or "p documento(s) processado(s) - i ...".
    virtual void concluiLote(int /*processados*/, int /*incluidos*/, std::string_view /*nsu*/,
                             std::string_view /*data*/) {}
    // A failed batch or document, for the instability window (interactive).
    virtual void falha(std::string_view /*texto*/) {}
};

using RelogioSefaz = std::function<std::chrono::system_clock::time_point()>;

struct ContextoDestinadas {
    AmbienteIntake& ambiente;
    SessaoSefaz& sefaz;
    std::filesystem::path pastaPrograma;
    const ArquivoConfig* configuracao = nullptr;  // the settings' _UltNSU keys
    RelogioSefaz agora = [] { return std::chrono::system_clock::now(); };
    std::atomic<bool>* parar = nullptr;
    AcompanhamentoDestinadas* acompanhamento = nullptr;
};

struct ResultadoDestinadas {
    // Nothing was sent: the company may not be asked before `aguardarAte`.
    bool adiada = false;
    std::optional<std::chrono::sys_seconds> aguardarAte;
    int lotes = 0;           // answers read
    int processados = 0;     // documents taken
    int incluidos = 0;       // manifest rows created or completed
    int arquivos = 0;        // full notes and events left in the download folder
    int buscasPorChave = 0;  // notes asked for by key
    std::string nsu;         // the NSU reached and stored
    bool interrompida = false;
    bool maisDocumentos = false;  // SEFAZ holds more after `nsu`
    // Batches refused or unanswered, documents that could not be read or
    // filed; their texts in `erros`.
    int falhas = 0;
    std::vector<std::string> erros;
    std::vector<std::int64_t> linhas;  // the manifest rows written, for the follow-up steps
};

// DirTemp (the program folder's "tmp" when empty) + "downloads".
std::filesystem::path pastaDownloads(const Configuracao& config,
                                     const std::filesystem::path& pastaPrograma);

// The query for `cnpj`. Interactive runs are told through the prompt when
// the company may not be asked yet; unattended ones get a log row. Throws
// ErroNSU for a CNPJ that cannot name its NSU file; every other failure is
// counted in the result.
ResultadoDestinadas consultaDestinadas(ContextoDestinadas& contexto, std::string_view cnpj,
                                       const OpcoesDestinadas& opcoes);

}  // namespace fiscora
