#pragma once
// What the protocol, cancellation and correction-letter windows show of a
// document on file: read from the stored answers and events, with the
// notice the desk gets instead when there is nothing to show.

#include <cstdint>
#include <string>
#include <vector>

#include "db/acervo.h"
#include "db/conexao.h"

namespace fiscora {

struct CampoVisao {
    std::string nome;  // the element's name: "nProt", "xMotivo", ...
    std::string valor;
    bool operator==(const CampoVisao&) const = default;
};

struct VisaoDocumento {
    // When not empty the window does not open: an information box says this.
    std::string aviso;
    std::string titulo;              // the window's caption
    std::string pagina;              // its page, for the cancellation and CC-e windows
    std::vector<CampoVisao> campos;  // empty when the stored text does not parse
    // A consultation answer stored as the cancellation: printed with the
    // event report instead of the window.
    bool imprimeComoEvento = false;
    std::string xml;  // the stored text the fields come from
};

VisaoDocumento visaoProtocolo(Conexao& conexao, Acervo documento, std::int64_t id);
VisaoDocumento visaoCancelamento(Conexao& conexao, Acervo lado, std::int64_t idNota);
VisaoDocumento visaoCartaCorrecao(Conexao& conexao, Acervo lado, std::int64_t idNota);

}  // namespace fiscora
