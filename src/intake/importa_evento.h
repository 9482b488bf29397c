#pragma once
// Events that SEFAZ attaches to a filed NF-e and that change what is kept
// about it: the cancellation (110111, and 110112 by substitution), which
// marks the note cancelled, and the correction letter (110110). Each event
// file is stored in the blob row of the note with its key. Four importers of
// one shape: cancellation and CC-e, each for exit and for entry notes. The
// offer tries the exit side first, so that a key on file on both sides goes
// to the exit note only.

#include <filesystem>
#include <optional>
#include <string>

#include "intake/ambiente_intake.h"

namespace fiscora {

// Each returns true when the file's first event is of the importer's kind,
// was registered by SEFAZ (see below), concerns an NF-e on file on its side
// and was stored with the note; then `direcao` becomes the side code, "S" or
// "E" (otherwise it is left alone). An unreadable or foreign file, an event
// SEFAZ did not register, or an event whose note is not on file, is simply
// not taken (false, no log row). A database failure while storing
// propagates; a failed commit is rolled back and gives false. From mail,
// `arquivo` is the bare name of a file in Processamento.DirTemp.
bool importaCancelamentoSaida(AmbienteIntake& ambiente, const std::filesystem::path& arquivo,
                              std::string& direcao, bool deEmail);
bool importaCancelamentoEntrada(AmbienteIntake& ambiente, const std::filesystem::path& arquivo,
                                std::string& direcao, bool deEmail);
bool importaCCeSaida(AmbienteIntake& ambiente, const std::filesystem::path& arquivo,
                     std::string& direcao, bool deEmail);
bool importaCCeEntrada(AmbienteIntake& ambiente, const std::filesystem::path& arquivo,
                       std::string& direcao, bool deEmail);

// Whether the file is a registered NF-e cancellation or CC-e already stored,
// byte for byte, with the note it would go to (the exit note first, as the
// offer goes): offering it again would change nothing, so it is on file, as
// a note read a second time is. A mail message harvested twice is then not
// taken for one that delivered something. Reads only.
bool eventoJaGuardado(AmbienteIntake& ambiente, const std::filesystem::path& arquivo, bool deEmail);

enum class EventoRecusado { Cancelamento, CartaCorrecao };

// For a file none of the importers took: when it is an NF-e cancellation or
// CC-e that SEFAZ never registered, writes the log row that says so and
// returns its kind. Registered means a bare `evento` (taken as it is) or a
// `procEventoNFe` whose result is 135, 136 or 155; a request someone saved
// (`envEvento`, or the `nfeDadosMsg` body around one) and a rejected result
// (573, a duplicate, say) never change a note, whatever is on file. Any other
// file: nothing, and no row. `direcao` is the offer's direction code (its
// first character is the row's note type).
std::optional<EventoRecusado> registraEventoNaoRegistrado(AmbienteIntake& ambiente,
                                                          const std::filesystem::path& arquivo,
                                                          const std::string& direcao, bool deEmail);

// Whether the file's first event is one these importers would take once its
// note is on file: a registered NF-e cancellation or CC-e. For a file none
// of them took, that means its note is not on file (yet). Reads the file
// only.
bool eventoDeNota(AmbienteIntake& ambiente, const std::filesystem::path& arquivo, bool deEmail);

}  // namespace fiscora
