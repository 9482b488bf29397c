#pragma once
// Parsing XML that comes from outside (files, mail, SEFAZ) without trusting
// it: no network, no DTD (a document with a DOCTYPE or an entity declaration
// is refused before its internal subset is read), no entity substitution, a
// size cap checked before a file is read. Files may come with or without
// namespace, with a UTF-8 BOM, CRLF, in UTF-8, ISO-8859-1 or windows-1252,
// and often declare the wrong one of these: bytes that are valid UTF-8 are
// read as UTF-8 and other bytes as windows-1252, whatever the declaration
// says (a declaration of any other encoding is followed). The bytes
// themselves are never changed: only the texts read from them.
//
// Every text handed out is UTF-8. Elements are found by their local name,
// whatever their namespace, because real files come with and without one.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/posse_c.h"

// libxml2's node and document types, kept out of the users' includes.
struct _xmlNode;  // NOLINT(bugprone-reserved-identifier)
struct _xmlDoc;   // NOLINT(bugprone-reserved-identifier)

namespace fiscora {

// xmlFreeDoc, for the owner of a parsed document.
void liberaDocumentoXml(_xmlDoc* doc);

// Largest XML accepted: fiscal documents are kilobytes, a few megabytes at
// most; anything bigger is refused before it is read.
inline constexpr std::size_t kTamanhoMaximoXml = std::size_t{50} * 1024 * 1024;

// Any refusal or failure of reading an XML; the text is a Portuguese
// sentence fit for the event log.
class ErroXml : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The bytes of a file exactly as stored, after checking that it is a regular
// file of at most `limite` bytes (checked before anything is read).
std::string leBytesXml(const std::filesystem::path& arquivo,
                       std::size_t limite = kTamanhoMaximoXml);

// One element of a parsed document. A light handle: valid while its
// DocumentoXml lives. A null handle (no element) answers empty to everything.
// Some SEFAZ services answer with a bare "&" inside texts. Only the
// ampersands that do not start an entity or character reference are
// escaped, so the texts that were already right stay right ("&amp;" would
// otherwise turn into "&amp;amp;").
std::string escapaEComercialSolto(std::string_view xml);
// The same for a std::string, which would otherwise convert as well to the
// path of the file overload (leitor_pagina_portal.h).
inline std::string escapaEComercialSolto(const std::string& xml) {
    return escapaEComercialSolto(std::string_view(xml));
}

class NoXml {
public:
    NoXml() = default;
    explicit NoXml(_xmlNode* no) : no_(no) {}

    explicit operator bool() const { return no_ != nullptr; }
    bool operator==(const NoXml&) const = default;

    // The element's name without prefix ("NFe" for <nfe:NFe>).
    std::string nomeLocal() const;
    // The namespace URI, empty without one.
    std::string espacoNomes() const;

    // The first child element with this local name; `caminho` may name a
    // path of children separated by '/' ("ide/nNF").
    NoXml filho(std::string_view caminho) const;
    // Every child element with this local name, in document order.
    std::vector<NoXml> filhos(std::string_view nome) const;
    // Every child element, in document order.
    std::vector<NoXml> filhos() const;
    // The first child element, whatever its name.
    NoXml primeiroFilho() const;
    // The first descendant element (depth first, document order) with this
    // local name, the element itself excluded.
    NoXml descendente(std::string_view nome) const;

    // The text content (all text below the element, entity references left
    // as written), blanks at both ends removed. Empty for a null handle.
    // C1 controls come out as the windows-1252 characters of their codes
    // ("\u0093" as a left double quote): no fiscal text means a control there.
    std::string texto() const;
    // texto() of filho(caminho); empty when the path does not exist.
    std::string texto(std::string_view caminho) const;
    // The value of an attribute without namespace; empty when absent. C1
    // controls as in texto().
    std::string atributo(std::string_view nome) const;

    // The element as a self-contained XML text (the namespaces it uses that
    // are declared on its ancestors are declared on it), UTF-8, without an
    // XML declaration. Characters as parsed (a serialisation, not a text
    // read: C1 controls are kept).
    std::string xml() const;

    _xmlNode* no() const { return no_; }

private:
    _xmlNode* no_ = nullptr;
};

// A parsed document; owns libxml2's tree.
class DocumentoXml {
public:
    // Parses the bytes of a file. Throws ErroXml when they are over the cap,
    // malformed, or carry a DOCTYPE or entity declarations.
    static DocumentoXml analisa(std::string_view bytes, std::size_t limite = kTamanhoMaximoXml);

    NoXml raiz() const;

private:
    using Documento = Posse<_xmlDoc, liberaDocumentoXml>;
    explicit DocumentoXml(Documento doc) : doc_(std::move(doc)) {}
    Documento doc_;
};

// A file read and parsed: the bytes exactly as stored (for the blob columns)
// and the document.
struct ArquivoXml {
    std::string bytes;
    DocumentoXml documento;
};

ArquivoXml abreArquivoXml(const std::filesystem::path& arquivo,
                          std::size_t limite = kTamanhoMaximoXml);

}  // namespace fiscora
