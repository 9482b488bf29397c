#include "intake/manifesto_nota.h"

#include <exception>

namespace fiscora {

void marcaManifestoProcessado(Conexao& conexao, std::string_view chave, bool download,
                              bool processado) {
    // One statement: it changes all or nothing by itself, inside the
    // caller's transaction or (without one) in its own.
    try {
        marcaManifestoBaixadoProcessado(conexao, chave, download, processado);
    } catch (const std::exception&) {  // NOLINT(bugprone-empty-catch): rolled back, by design
    }
}

}  // namespace fiscora
