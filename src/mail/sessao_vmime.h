#pragma once
// The VMime pieces every mail service shares (internal to src/mail): a
// session configured from a ServidorCorreio, with the certificate check
// and the time-outs in place.

#include <vmime/vmime.hpp>

#include "mail/conexao_correio.h"

namespace fiscora::correio {

// A service of the server's protocol (a store for POP3 and IMAP, a transport
// for SMTP), configured but not connected. It logs in once and never tries
// another way after a refusal: a wrong password costs one attempt (and one
// of the server's failure delays), not three: with one SASL mechanism, the
// strongest both sides know.
vmime::shared_ptr<vmime::net::service> criaServico(const ServidorCorreio& servidor);

// A service of the server's protocol, connected and logged in. A connection
// that fails before the server answered is told by the system's reason
// ("Connection refused", "No route to host"), which VMime reports as a
// time-out. Throws what VMime threw, or ErroCorreio.
vmime::shared_ptr<vmime::net::service> conecta(const ServidorCorreio& servidor);

// The text of a VMime failure for people: the library's words, the server's
// answer when there is one, never the password.
std::string textoFalha(const std::exception& e, const ServidorCorreio& servidor);

}  // namespace fiscora::correio
