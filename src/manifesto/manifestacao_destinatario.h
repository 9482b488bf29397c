#pragma once
// The recipient's manifestation of the notes addressed to its companies: the
// four events (ciência, confirmação, desconhecimento, operação não
// realizada) sent for manifest rows, for a key, or for incoming notes, with
// the manifest flags and the event history updated from SEFAZ's answer;
// and the verification of the events SEFAZ already registered for a note.
// No window: questions go through the Prompt, the events window is an
// AcompanhamentoEventos, the stop button a flag read between rows.

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "db/valor.h"
#include "intake/ambiente_intake.h"
#include "manifesto/consulta_destinadas.h"
#include "sefaz/evento_manifestacao.h"
#include "sefaz/sessao_sefaz.h"

namespace fiscora {

// What the events window shows; every call may be ignored.
class AcompanhamentoEventos {
public:
    AcompanhamentoEventos() = default;
    AcompanhamentoEventos(const AcompanhamentoEventos&) = delete;
    AcompanhamentoEventos& operator=(const AcompanhamentoEventos&) = delete;
    virtual ~AcompanhamentoEventos() = default;

    virtual void status(std::string_view /*texto*/) {}
    // One line of the grid ("Chave NFe", "Resultado"); advances the bar.
    virtual void resultado(std::string_view /*chave*/, std::string_view /*texto*/) {}
};

struct ContextoManifestacao {
    AmbienteIntake& ambiente;
    SessaoSefaz& sefaz;
    RelogioSefaz agora = [] { return std::chrono::system_clock::now(); };
    AcompanhamentoEventos* janela = nullptr;
    std::atomic<bool>* parar = nullptr;
};

// The first event result of a lot.
struct ResultadoManifestacao {
    std::string cStat;
    std::string xMotivo;
    std::string chNFe;
    std::string nProt;
    std::string dhRegEvento;
    bool reenviado = false;  // answered 657 and sent again
    DataHora enviadoEm;      // local time of the (last) send
};

// Whether SEFAZ took the manifestation as registered: 135, 136, and 573
// (a duplicate: registered before).
bool manifestacaoRegistrada(std::string_view cStat);

// The event of a manifestation code (1 confirmação, 2 desconhecimento, 3
// operação não realizada, 4 ciência). Throws std::invalid_argument.
TipoManifestacao tipoDoCodigo(int codigo);

// Builds, signs (the certificate of `cnpjAutor`) and sends one event with
// cOrgao 91, the national environment that receives manifestations; an
// answer 657 (wrong organ) is sent once more, with the time of the resend.
// Throws for a transport failure or a lot refused as a whole.
ResultadoManifestacao enviaManifestacao(ContextoManifestacao& contexto, std::string_view cnpjAutor,
                                        std::string_view chave, int codigo,
                                        std::string_view justificativa);

// One manifestation for a manifest row (code 0: the verification of its
// registered events). Returns false when the stop flag was set. Throws as
// enviaManifestacao.
bool manifestaLinha(ContextoManifestacao& contexto, int codigo, std::string_view cnpj,
                    std::string_view chave, std::int64_t idNota, std::string_view justificativa);

// The events SEFAZ registered for the note of a manifest row whose
// awareness and confirmation flags were never stored, applied to its flags.
void verificaEventosRegistrados(ContextoManifestacao& contexto, std::int64_t idNota);

// The manifest rows `ids` in order: asks for the justification of code 3
// and, for codes 2 and 3, whether rows already confirmed or aware go too
// (`interativo`: a person is there; otherwise nothing is asked but the
// justification, which the unattended prompt refuses). Returns how many rows
// were handled; throws as enviaManifestacao.
int manifestaLinhas(ContextoManifestacao& contexto, const std::vector<std::int64_t>& ids,
                    int codigo, bool interativo);

// The manifestation for a key by the company `cnpjAutor` (the ERP's
// requests, the incoming notes): makes the manifest row from the incoming
// note when the key has none, sends, and records the outcome. Throws as
// enviaManifestacao.
ResultadoManifestacao manifestaChave(ContextoManifestacao& contexto, std::string_view cnpjAutor,
                                     std::string_view chave, int codigo,
                                     std::string_view justificativa);

// The incoming notes `ids` (snfetne): each note's recipient manifests its
// key; the note's ST_MANIFESTO takes the code only when SEFAZ registered
// the event. Returns how many were registered; a failure stops the loop and
// is shown through the prompt.
int manifestaNotasEntrada(ContextoManifestacao& contexto, const std::vector<std::int64_t>& ids,
                          int codigo);

}  // namespace fiscora
