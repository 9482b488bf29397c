#pragma once
// Offering one file to the importers in their fixed order: NF-e, CT-e, then
// the four event importers (exit cancellation, entry cancellation, exit CC-e,
// entry CC-e); the first that takes the file ends the offer.

#include <filesystem>
#include <functional>
#include <string>

namespace fiscora {

enum class TipoDocumento { Arquivo, NFe, CTe, Cancelamento, CCe };

// The 12-character kind labels of the journal lines.
const char* rotuloTipo(TipoDocumento tipo);

struct ResultadoOferta {
    bool importado = false;  // an importer filed the document
    bool jaExistia = false;  // the NF-e or CT-e was already on file, or the event stored as it is
    // What the file was: the importer's kind when filed; also set for an
    // event that was refused (and logged) because SEFAZ never registered it.
    TipoDocumento tipo = TipoDocumento::Arquivo;
    // Nobody took it, and it is an NF-e event whose note is not on file: the
    // note may come later in the same run.
    bool aguardaNota = false;
};

// How the folder run reaches the importers; the production one is
// `ofereceAosImportadores` bound to an AmbienteIntake.
using Oferta = std::function<ResultadoOferta(const std::filesystem::path& arquivo)>;

}  // namespace fiscora
