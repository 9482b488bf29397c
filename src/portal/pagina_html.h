#pragma once
// A public web page as a person at a browser meets it: the pieces of text in
// reading order, the forms with the fields they would send, the images with
// their ids. libxml2's HTML parser copes with the tag soup of government
// pages and reads nothing from the network; the page is read once into
// plain values and the tree let go.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "portal/sessao_web.h"

namespace fiscora {

struct FormularioHtml {
    std::string acao;    // the action attribute as written; empty posts to the page itself
    std::string metodo;  // lower case; "get" when the page gives none
    // The hidden fields with their values, in page order: what the form
    // carries besides what a person types.
    CamposFormulario ocultos;
    // The names of every field (input, select, textarea), hidden ones too.
    std::vector<std::string> campos;
    // Its submit buttons, name and value: a button sends both when pressed,
    // and some servers (ASP.NET) tell by them which button it was.
    CamposFormulario botoes;

    bool temCampo(std::string_view nome) const;
};

struct ImagemHtml {
    std::string id;
    std::string fonte;  // the src attribute as written
};

struct PaginaHtml {
    // Every text node outside scripts and styles, references decoded, runs
    // of blanks (the no-break space too) made one, trimmed; empty ones left
    // out.
    std::vector<std::string> textos;
    // A field belongs to the last form opened before it, as browsers take
    // the forms that these pages leave open across table cells.
    std::vector<FormularioHtml> formularios;
    std::vector<ImagemHtml> imagens;

    // The form that holds a field of this name; nullptr when none does.
    const FormularioHtml* formularioComCampo(std::string_view nome) const;
};

// The bytes of an image embedded as a data: address
// ("data:image/png;base64,..."); none for any other address or a payload
// that is not base64.
std::optional<std::string> bytesDeImagemEmbutida(std::string_view fonte);

// `html` in UTF-8 (RespostaWeb::textoUtf8). An empty or unreadable page
// gives an empty PaginaHtml.
PaginaHtml lePaginaHtml(std::string_view html);

}  // namespace fiscora
