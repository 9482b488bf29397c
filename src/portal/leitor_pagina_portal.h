#pragma once
// The NF-e that the national portal's full-consultation page describes,
// rebuilt from the page's text (the recovery of an XML by its access key,
// when the XML itself cannot be had). The page shows the note's fields by
// label, section by section; what it does not show the rebuilt document
// cannot know, so such a file is never the document that SEFAZ authorised:
// its name and its first comment say so.

#include <filesystem>
#include <stdexcept>
#include <string_view>

#include "fiscal/nfe.h"

namespace fiscora {

// A value the page gives cannot be stored ("Conteúdo inválido. " + value),
// or a date that does not convert ("Data inválida. " + value).
class ErroPaginaPortal : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The note that the text of the portal's full-consultation page describes
// (lines separated by "\r\n"; a bare "\n" is taken as a line break too).
// Amounts come out as exact decimals with the decimals of layout 4.00.
NFe lePaginaPortal(std::string_view textoPagina);

// The name of the rebuilt file of a key: the key + "-nfe-reconstruida.xml",
// so that the name itself tells it is not the authorised document.
std::string nomeArquivoReconstruido(std::string_view chave);

// The comment that opens every rebuilt file, right after the XML declaration.
inline constexpr std::string_view kAvisoReconstruido =
    " Documento reconstruído pelo Fiscora a partir da página de consulta do Portal Nacional "
    "da NF-e: não é o XML autorizado pela SEFAZ e não tem validade jurídica. ";

// lePaginaPortal + the NF-e writer: writes the rebuilt note into `pasta`
// (an nfeProc when the page gives the authorisation protocol, else an NFe)
// and returns the file's path. Written to a temporary name in the same
// folder and renamed when complete. Throws ErroPaginaPortal when the page
// holds no valid access key, std::runtime_error when the file cannot be
// written.
std::filesystem::path gravaNFeDaPagina(const std::filesystem::path& pasta,
                                       std::string_view textoPagina);

// The ampersand escape of a rebuilt file: when the file does not parse as
// XML, every "&" that does not already begin a reference ("&amp;", "&lt;",
// "&#38;", ...) becomes "&amp;" and the file is rewritten; returns whether
// it rewrote it. Throws ErroXml when the file cannot be read,
// std::runtime_error when it cannot be rewritten.
bool escapaEComercialSolto(const std::filesystem::path& arquivo);

}  // namespace fiscora
