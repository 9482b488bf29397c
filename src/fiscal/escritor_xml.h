#pragma once
// Writing an XML document through libxml2's text writer, so that every text
// and attribute is escaped by the library and the result is always well
// formed. Texts are made fit for XML first: characters XML 1.0 forbids (the
// control characters other than tab and line breaks) are dropped, and bytes
// that are not UTF-8 are read as Latin-1.

#include <string>
#include <string_view>

#include "core/posse_c.h"

// libxml2's writer and buffer types, kept out of the users' includes.
struct _xmlTextWriter;  // NOLINT(bugprone-reserved-identifier)
struct _xmlBuffer;      // NOLINT(bugprone-reserved-identifier)

namespace fiscora {

void liberaEscritorXml(_xmlTextWriter* escritor);
void liberaBufferXml(_xmlBuffer* buffer);

// One document, written in order. Throws std::runtime_error when libxml2
// fails (out of memory).
class EscritorXml {
public:
    // Starts the document with its declaration (version 1.0, UTF-8).
    EscritorXml();

    void comentario(std::string_view texto);
    void abre(std::string_view elemento);
    void atributo(std::string_view nome, std::string_view valor);
    // <nome>valor</nome>, also for an empty value.
    void elemento(std::string_view nome, std::string_view valor);
    // Only for a value that is not empty.
    void elementoOpcional(std::string_view nome, std::string_view valor) {
        if (!valor.empty()) elemento(nome, valor);
    }
    void fecha();

    // Closes what is open and returns the document's bytes.
    std::string termina();

private:
    // The buffer outlives the writer, which flushes into it when freed.
    Posse<_xmlBuffer, liberaBufferXml> buffer_;
    Posse<_xmlTextWriter, liberaEscritorXml> escritor_;
};

// The text as XML 1.0 can hold it (see above).
std::string textoParaXml(std::string_view texto);

}  // namespace fiscora
