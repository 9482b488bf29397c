// "Analisar XML" of the Registros page: the analysis tool on the file that
// the focused log row names.

#include "ui/comum/prompt_janela.h"
#include "ui/comum/texto_qt.h"
#include "ui/dialogos/janela_analise_xml.h"
#include "ui/grade/grade.h"
#include "ui/janela_principal/janela_principal.h"
#include "ui/paginas/pagina_registros.h"

namespace fiscora {

void JanelaPrincipal::analisaXml() {
    std::filesystem::path arquivo;
    if (registros_ != nullptr) {
        if (const auto valor = registros_->grade().valorFocado("DS_ARQUIVO")) {
            if (const auto* texto = std::get_if<std::string>(&*valor)) arquivo = *texto;
            if (const auto* bytes = std::get_if<Binario>(&*valor)) arquivo = bytes->bytes;
        }
    }
    JanelaAnaliseXml janela(prompt_, this);
    janela.defineArquivo(arquivo);
    prompt_.executa(janela);
}

}  // namespace fiscora
