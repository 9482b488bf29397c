/*
 * Wraps libxml2's text writer around a memory buffer. The constructor opens the document, each
 * call writes one piece in order, and termina closes whatever is still open and copies the
 * buffer's bytes out. Every text and attribute value first passes through textoParaXml, which
 * keeps valid UTF-8, drops the forbidden control bytes and turns stray bytes into two-byte UTF-8
 * as Latin-1. Each libxml2 result goes through confere, so any failure surfaces as
 * std::runtime_error.
 */
#include "escritor_xml.h"

#include <libxml/xmlwriter.h>

#include <stdexcept>

namespace fiscora {
namespace {

// The pointer stays valid only while `s` lives. Callers pass temporaries, which last until the end
// of the full expression holding the libxml2 call.
const xmlChar* comoXml(const std::string& s) {
    return reinterpret_cast<const xmlChar*>(
        s.c_str());  // NOLINT(cppcoreguidelines-pro-type-reinterpret-cast)
}

// libxml2's writer functions return a negative count on failure.
void confere(int resultado) {
    if (resultado < 0) throw std::runtime_error("Falha ao escrever o XML.");
}

// The length of the valid UTF-8 sequence at `i`, 0 when there is none:
// no overlong forms, no surrogates, nothing past U+10FFFF.
std::size_t sequenciaUtf8(std::string_view s, std::size_t i) {
    const auto b = [&s](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    std::size_t n = 0;
    unsigned minimo = 0;
    unsigned codigo = 0;
    if (c < 0x80) return 1;
    // Lead bytes C0 and C1 could only begin overlong two-byte forms, so the accepted range starts
    // at C2.
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2, minimo = 0x80, codigo = c & 0x1FU;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3, minimo = 0x800, codigo = c & 0x0FU;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4, minimo = 0x10000, codigo = c & 0x07U;
    } else {
        return 0;
    }
    // A sequence cut short by the end of the text is refused, and its bytes fall to the Latin-1
    // path.
    if (i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0U) != 0x80U) return 0;
        codigo = (codigo << 6U) | (b(i + k) & 0x3FU);
    }
    // For E2 82 AC, codigo starts at 0x2, becomes 0x82 and then 0x20AC, which is at least minimo
    // 0x800, so 3 is returned. The overlong E0 80 80 gives codigo 0 and is refused.
    if (codigo < minimo || codigo > 0x10FFFF || (codigo >= 0xD800 && codigo <= 0xDFFF)) return 0;
    // U+FFFE and U+FFFF are no XML characters either.
    if (codigo == 0xFFFE || codigo == 0xFFFF) return 0;
    return n;
}

}  // namespace

void liberaEscritorXml(_xmlTextWriter* escritor) {
    xmlFreeTextWriter(escritor);
}

void liberaBufferXml(_xmlBuffer* buffer) {
    xmlBufferFree(buffer);
}

std::string textoParaXml(std::string_view texto) {
    std::string r;
    r.reserve(texto.size());
    for (std::size_t i = 0; i < texto.size();) {
        const auto c = static_cast<unsigned char>(texto[i]);
        // Control bytes other than tab, LF and CR are dropped with nothing in their place.
        if (c < 0x20) {
            if (c == '\t' || c == '\n' || c == '\r') r += texto[i];
            ++i;
            continue;
        }
        if (const std::size_t n = sequenciaUtf8(texto, i); n > 0) {
            r.append(texto.substr(i, n));
            i += n;
            continue;
        }
        // A byte of another encoding: its Latin-1 character.
        r += static_cast<char>(0xC0U | (c >> 6U));
        r += static_cast<char>(0x80U | (c & 0x3FU));
        ++i;
    }
    return r;
}

EscritorXml::EscritorXml() : buffer_(xmlBufferCreate()) {
    if (!buffer_) throw std::runtime_error("Sem memória para escrever o XML.");
    // The writer writes into buffer_, so the buffer is created first. A null from either call is
    // taken as an allocation failure.
    escritor_.reset(xmlNewTextWriterMemory(buffer_.get(), 0));
    if (!escritor_) throw std::runtime_error("Sem memória para escrever o XML.");
    confere(xmlTextWriterStartDocument(escritor_.get(), nullptr, "UTF-8", nullptr));
}

void EscritorXml::comentario(std::string_view texto) {
    // "--" may not stand inside a comment.
    std::string t = textoParaXml(texto);
    // The search resumes at the replaced spot, so "---" becomes "- --" and then "- - -".
    for (auto p = t.find("--"); p != std::string::npos; p = t.find("--", p)) t.replace(p, 2, "- -");
    confere(xmlTextWriterWriteComment(escritor_.get(), comoXml(t)));
    // A raw newline after each comment puts the next node on its own line.
    confere(xmlTextWriterWriteRaw(escritor_.get(), comoXml("\n")));
}

void EscritorXml::abre(std::string_view elemento) {
    confere(xmlTextWriterStartElement(escritor_.get(), comoXml(std::string(elemento))));
}

void EscritorXml::atributo(std::string_view nome, std::string_view valor) {
    confere(xmlTextWriterWriteAttribute(escritor_.get(), comoXml(std::string(nome)),
                                        comoXml(textoParaXml(valor))));
}

void EscritorXml::elemento(std::string_view nome, std::string_view valor) {
    abre(nome);
    confere(xmlTextWriterWriteString(escritor_.get(), comoXml(textoParaXml(valor))));
    confere(xmlTextWriterEndElement(escritor_.get()));
}

void EscritorXml::fecha() {
    confere(xmlTextWriterEndElement(escritor_.get()));
}

std::string EscritorXml::termina() {
    // EndDocument closes every element still open. The flush pushes pending output into buffer_
    // before it is read.
    confere(xmlTextWriterEndDocument(escritor_.get()));
    confere(xmlTextWriterFlush(escritor_.get()));
    const xmlChar* conteudo = xmlBufferContent(buffer_.get());
    // The length comes from the buffer, not from a terminating zero.
    return {reinterpret_cast<const char*>(
                conteudo),  // NOLINT(cppcoreguidelines-pro-type-reinterpret-cast)
            static_cast<std::size_t>(xmlBufferLength(buffer_.get()))};
}

}  // namespace fiscora
