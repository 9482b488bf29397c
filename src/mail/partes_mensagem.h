#pragma once
// A mail message taken apart into what harvesting needs, from the bytes the
// server sent: the header fields as text (RFC 2047 words decoded, raw
// ISO-8859-1 read as such) and the leaf parts in order, nested multiparts
// and forwarded messages walked through, bodies decoded from base64 and
// quoted-printable, names decoded from RFC 2047 and RFC 2231. A part's bytes
// stay as its transfer encoding decodes them: a fiscal XML is a legal record
// and is filed byte for byte under its own declaration; only a text shown
// to a person is converted to UTF-8 (`textoExibido`).

#include <optional>
#include <string>
#include <vector>

#include "db/valor.h"

namespace fiscora {

struct ParteMensagem {
    // The file name of Content-Disposition, else empty.
    std::string nomeArquivo;
    // What the Content-Type's "name" parameter holds, quotes removed.
    std::string nomeTipo;
    std::string tipo;      // "text/plain", "application/zip", ... lower case
    bool anexo = false;    // the sender attached it, rather than writing it as text
    bool texto = false;    // a text/* part
    std::string charset;   // the Content-Type's charset, for a text part; may be empty
    std::string conteudo;  // the bytes as the transfer encoding decodes them
};

// A text part's body in UTF-8, for a person to read (the journal, DS_MSG).
std::string textoExibido(const ParteMensagem& parte);

struct CabecalhoMensagem {
    std::string remetente;      // "Name <address>", or the address alone
    std::string destinatarios;  // the addresses, comma separated
    std::string assunto;
    std::optional<DataHora> data;  // the Date header in local time
};

struct MensagemLida {
    CabecalhoMensagem cabecalho;
    std::vector<ParteMensagem> partes;
};

// Never throws for a malformed message: whatever cannot be read is left
// out, and a body that is not MIME is one text part.
CabecalhoMensagem leCabecalho(const std::string& bytes);
MensagemLida leMensagem(const std::string& bytes);

// Text of unknown charset as UTF-8: valid UTF-8 stays, anything else is read
// as Windows-1252 (a superset of ISO-8859-1 in its printable range).
std::string textoUtf8(const std::string& bytes);

}  // namespace fiscora
