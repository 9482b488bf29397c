#pragma once
// The stored texts of a document on file that its windows and its
// consultation read: the document's XML, SEFAZ's last answer about it, and
// the notes' cancellation and correction-letter events (snfetnef / snfetnsf
// for the notes, snfetctf and snfetct for the CT-e). An empty text stands for
// a missing row or column.

#include <cstdint>
#include <string>
#include <string_view>

#include "db/acervo.h"
#include "db/conexao.h"

namespace fiscora {

// The document's XML (DF_XML of its files row). Throws ErroBanco.
std::string xmlDocumento(Conexao& conexao, Acervo acervo, std::int64_t id);

// SEFAZ's answer stored on the document (DS_PROTOCOLO). Throws ErroBanco.
std::string respostaProtocolo(Conexao& conexao, Acervo acervo, std::int64_t id);

// The cancellation event of a note (DF_XMLCAN); `lado` Entrada or Saida.
// Throws ErroBanco.
std::string xmlCancelamento(Conexao& conexao, Acervo lado, std::int64_t idNota);

// The correction-letter event of a note (DF_XMLCCE); `lado` Entrada or
// Saida. Throws ErroBanco.
std::string xmlCartaCorrecao(Conexao& conexao, Acervo lado, std::int64_t idNota);

// Stores `xml` as the note's cancellation (DF_XMLCAN); `lado` Entrada or
// Saida. Inside the caller's unit of work. Throws ErroBanco.
void gravaXmlCancelamento(Conexao& conexao, Acervo lado, std::int64_t idNota, std::string_view xml);

}  // namespace fiscora
