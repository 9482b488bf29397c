// "Analisar XML" of the Registros page: the analysis tool on the file that
// the focused log row names.

#include "grade.h"
#include "kvoDEdA_ax.h"
#include "kvoDEdA_m.h"
#include "pagina_registros.h"
#include "prompt_janela.h"
#include "texto_qt.h"

namespace fiscora {

void TfrmDEdA_m::analisaXml() {
    std::filesystem::path arquivo;
    if (registros_ != nullptr) {
        if (const auto valor = registros_->grade().valorFocado("DS_ARQUIVO")) {
            if (const auto* texto = std::get_if<std::string>(&*valor)) arquivo = *texto;
            if (const auto* bytes = std::get_if<Binario>(&*valor)) arquivo = bytes->bytes;
        }
    }
    TfrmDEdA_ax janela(prompt_, this);
    janela.defineArquivo(arquivo);
    prompt_.executa(janela);
}

}  // namespace fiscora
