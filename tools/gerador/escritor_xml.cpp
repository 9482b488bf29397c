/*
 * Appends XML to one string as calls arrive, without indentation. abre leaves a start tag open so
 * atributo can extend it, and the next abre, texto, elemento or fecha first ends that tag with '>'
 * through terminaInicio. A stack of open element names lets fecha write the matching end tag, or
 * the short "/>" form when nothing was written inside. conclui refuses to hand over the text while
 * any element is still open.
 */
#include "escritor_xml.h"

#include <stdexcept>

namespace fiscora::gerador {

EscritorXml& EscritorXml::declaracao() {
    xml_ += R"(<?xml version="1.0" encoding="UTF-8"?>)";
    return *this;
}

EscritorXml& EscritorXml::abre(std::string_view nome) {
    terminaInicio();
    xml_ += '<';
    xml_ += nome;
    // The name is kept so that fecha can write the matching end tag later.
    abertos_.emplace_back(nome);
    inicioPendente_ = true;
    return *this;
}

EscritorXml& EscritorXml::atributo(std::string_view nome, std::string_view valor) {
    // Attributes fit only while the start tag still lacks its '>'. Once texto, elemento or a child
    // abre has run, terminaInicio has already closed the tag.
    if (!inicioPendente_) throw std::logic_error("atributo fora de uma marca de início");
    xml_ += ' ';
    xml_ += nome;
    xml_ += "=\"";
    escapa(valor);
    xml_ += '"';
    return *this;
}

EscritorXml& EscritorXml::texto(std::string_view conteudo) {
    terminaInicio();
    escapa(conteudo);
    return *this;
}

EscritorXml& EscritorXml::fecha() {
    if (abertos_.empty()) throw std::logic_error("nenhum elemento aberto");
    if (inicioPendente_) {
        // An empty element; the short form keeps the files smaller.
        xml_ += "/>";
        inicioPendente_ = false;
    } else {
        xml_ += "</";
        xml_ += abertos_.back();
        xml_ += '>';
    }
    abertos_.pop_back();
    return *this;
}

// A complete element in one step: it touches neither abertos_ nor inicioPendente_, so it needs no
// fecha.
EscritorXml& EscritorXml::elemento(std::string_view nome, std::string_view conteudo) {
    terminaInicio();
    xml_ += '<';
    xml_ += nome;
    xml_ += '>';
    escapa(conteudo);
    xml_ += "</";
    xml_ += nome;
    xml_ += '>';
    return *this;
}

std::string EscritorXml::conclui() {
    if (!abertos_.empty()) throw std::logic_error("elemento sem fechamento: " + abertos_.back());
    // The buffer is moved out, not copied, so afterwards the writer's own text is in a valid but
    // unspecified state.
    return std::move(xml_);
}

void EscritorXml::terminaInicio() {
    if (!inicioPendente_) return;
    xml_ += '>';
    inicioPendente_ = false;
}

// Works byte by byte, so multibyte UTF-8 passes through unchanged. For example, a<b & 'c' becomes
// a&lt;b &amp; &apos;c&apos;.
void EscritorXml::escapa(std::string_view conteudo) {
    for (const char c : conteudo) {
        switch (c) {
            case '&':
                xml_ += "&amp;";
                break;
            case '<':
                xml_ += "&lt;";
                break;
            case '>':
                xml_ += "&gt;";
                break;
            case '"':
                xml_ += "&quot;";
                break;
            case '\'':
                xml_ += "&apos;";
                break;
            default:
                xml_ += c;
        }
    }
}

}  // namespace fiscora::gerador
