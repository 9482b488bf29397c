/*
 * Turns an HTML page into a PaginaHtml. libxml2's HTML parser builds a tree in recovery mode, and
 * Leitor walks it depth first from the root element, copying text nodes, forms, fields and images
 * into plain strings in document order. Each form is given an index as it is met, and a map from
 * each form's node to that index lets a later field find the form that encloses it. Once the walk
 * ends, the owning handle frees the tree and only the copied values are returned.
 */
#include "portal/pagina_html.h"

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <map>
#include <optional>

#include "core/posse_c.h"
#include "core/troca_texto.h"
#include "sefaz/doc_zip.h"

namespace fiscora {
namespace {

using DocumentoHtml = Posse<xmlDoc, xmlFreeDoc>;

// Tag names are lower-cased so they compare equal however the page writes them. A node with no
// name gives an empty string, which matches no tag tested below.
std::string nomeDe(const xmlNode* no) {
    return no->name == nullptr ? std::string()
                               : minusculasAscii(reinterpret_cast<const char*>(no->name));
}

// The attribute's text is copied and libxml2's buffer is freed at once. Returning nullopt keeps an
// absent attribute apart from one written empty; callers fold both with value_or.
std::optional<std::string> atributo(xmlNode* no, const char* nome) {
    xmlChar* valor = xmlGetProp(no, reinterpret_cast<const xmlChar*>(nome));
    if (valor == nullptr) return std::nullopt;
    std::string texto(reinterpret_cast<const char*>(valor));
    xmlFree(valor);
    return texto;
}

// Blanks, line breaks and the no-break space (U+00A0, which "&nbsp;"
// becomes) as one space; none at either end.
std::string texto(std::string_view bruto) {
    std::string saida;
    bool espaco = false;
    for (std::size_t i = 0; i < bruto.size(); ++i) {
        const auto c = static_cast<unsigned char>(bruto[i]);
        const bool nbsp =
            c == 0xC2 && i + 1 < bruto.size() && static_cast<unsigned char>(bruto[i + 1]) == 0xA0;
        if (std::isspace(c) != 0 || nbsp) {
            if (nbsp) ++i;
            // A blank only marks that a space is owed, and the space is written before the next
            // visible character. Leading and trailing blanks therefore never appear, and a run of
            // any length gives one space: "a\xC2\xA0 b" gives "a b".
            espaco = !saida.empty();
            continue;
        }
        if (espaco) saida.push_back(' ');
        espaco = false;
        saida.push_back(static_cast<char>(c));
    }
    return saida;
}

class Leitor {
public:
    PaginaHtml pagina;

    // Siblings are walked in order and each element's children are walked recursively, so text and
    // fields come out in reading order. Script and style elements are skipped together with their
    // whole subtree. A form is registered before its children are walked, so the fields inside it
    // can find it.
    void percorre(xmlNode* primeiro) {
        for (xmlNode* no = primeiro; no != nullptr; no = no->next) {
            if (no->type == XML_TEXT_NODE || no->type == XML_CDATA_SECTION_NODE) {
                if (no->content != nullptr) {
                    std::string t = texto(reinterpret_cast<const char*>(no->content));
                    if (!t.empty()) pagina.textos.push_back(std::move(t));
                }
                continue;
            }
            if (no->type != XML_ELEMENT_NODE) continue;
            const std::string nome = nomeDe(no);
            if (nome == "script" || nome == "style") continue;
            if (nome == "form") {
                FormularioHtml f;
                f.acao = atributo(no, "action").value_or("");
                f.metodo = minusculasAscii(atributo(no, "method").value_or("get"));
                pagina.formularios.push_back(std::move(f));
                // The walk stores the form's index, not a pointer, because later push_backs may
                // move the vector's elements.
                indiceDe_[no] = pagina.formularios.size() - 1;
            } else if (nome == "input" || nome == "select" || nome == "textarea") {
                campo(no, nome);
            } else if (nome == "img") {
                pagina.imagens.push_back(
                    {atributo(no, "id").value_or(""), atributo(no, "src").value_or("")});
            }
            percorre(no->children);
        }
    }

private:
    // A field with no name is dropped, and so is a field met before any form. Every other field
    // name lands in campos, and hidden inputs and submit inputs also keep their value.
    void campo(xmlNode* no, const std::string& elemento) {
        const auto nome = atributo(no, "name");
        if (!nome || nome->empty()) return;
        FormularioHtml* f = formularioDe(no);
        if (f == nullptr) return;
        f->campos.push_back(*nome);
        const std::string tipo = minusculasAscii(atributo(no, "type").value_or(""));
        if (elemento == "input" && tipo == "hidden") {
            f->ocultos.emplace_back(*nome, atributo(no, "value").value_or(""));
        }
        if (elemento == "input" && tipo == "submit") {
            f->botoes.emplace_back(*nome, atributo(no, "value").value_or(""));
        }
    }

    // The form around the field, or else the last one opened before it.
    FormularioHtml* formularioDe(xmlNode* no) {
        // The nearest enclosing registered form wins. Only when no ancestor is a registered form
        // does the field go to the last form opened so far.
        for (xmlNode* acima = no->parent; acima != nullptr; acima = acima->parent) {
            const auto achado = indiceDe_.find(acima);
            if (achado != indiceDe_.end()) return &pagina.formularios[achado->second];
        }
        return pagina.formularios.empty() ? nullptr : &pagina.formularios.back();
    }

    std::map<const xmlNode*, std::size_t> indiceDe_;
};

}  // namespace

bool FormularioHtml::temCampo(std::string_view nome) const {
    return std::find(campos.begin(), campos.end(), nome) != campos.end();
}

// When several forms carry a field of that name, the first one in page order wins.
const FormularioHtml* PaginaHtml::formularioComCampo(std::string_view nome) const {
    for (const FormularioHtml& f : formularios) {
        if (f.temCampo(nome)) return &f;
    }
    return nullptr;
}

// Only an address that starts with "data:" (in any letter case) and names ";base64" before its
// first comma is accepted. The payload after that comma is decoded, and an ErroDocZip from
// decoding becomes nullopt instead of an exception.
std::optional<std::string> bytesDeImagemEmbutida(std::string_view fonte) {
    const auto virgula = fonte.find(',');
    if (virgula == std::string_view::npos || minusculasAscii(fonte.substr(0, 5)) != "data:" ||
        minusculasAscii(fonte.substr(0, virgula)).find(";base64") == std::string::npos) {
        return std::nullopt;
    }
    try {
        return decodificaBase64(fonte.substr(virgula + 1));
    } catch (const ErroDocZip&) {
        return std::nullopt;
    }
}

PaginaHtml lePaginaHtml(std::string_view html) {
    // An empty page gives an empty result. A page larger than INT_MAX is refused as well, because
    // htmlReadMemory takes its size as an int.
    if (html.empty() || html.size() > static_cast<std::size_t>(INT_MAX)) return {};
    // The text is UTF-8 already: the encoding given here wins over a
    // charset the page's meta tag may still name.
    const DocumentoHtml doc(htmlReadMemory(
        html.data(), static_cast<int>(html.size()), nullptr, "UTF-8",
        HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET));
    if (!doc) return {};
    Leitor leitor;
    // A null root element (an empty tree) makes percorre do nothing, so the page stays empty.
    leitor.percorre(xmlDocGetRootElement(doc.get()));
    return std::move(leitor.pagina);
}

}  // namespace fiscora
