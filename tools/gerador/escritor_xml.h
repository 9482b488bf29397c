#pragma once
// Builds XML text in memory, escaping what needs escaping. SEFAZ refuses
// whitespace between tags, so nothing is indented.

#include <string>
#include <string_view>
#include <vector>

namespace fiscora::gerador {

class EscritorXml {
public:
    EscritorXml() = default;

    // `<?xml version="1.0" encoding="UTF-8"?>`; call it first or not at all.
    EscritorXml& declaracao();
    // Starts `<nome`; attributes may follow until content or the end tag.
    EscritorXml& abre(std::string_view nome);
    EscritorXml& atributo(std::string_view nome, std::string_view valor);
    EscritorXml& texto(std::string_view conteudo);
    // Ends the innermost open element.
    EscritorXml& fecha();
    // `<nome>texto</nome>` in one step.
    EscritorXml& elemento(std::string_view nome, std::string_view conteudo);

    // The text written so far; every element must be closed.
    std::string conclui();

private:
    void terminaInicio();
    void escapa(std::string_view conteudo);

    std::string xml_;
    std::vector<std::string> abertos_;
    bool inicioPendente_ = false;
};

}  // namespace fiscora::gerador
