#pragma once
// What the distribution service tells about a note or an event, read from
// the document of one docZip: a summary (resNFe, resEvento) or the full
// document (procNFe, procEventoNFe). Only what the manifest table keeps.

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "fiscal/documento_fiscal.h"

namespace fiscora {

// A note addressed to (or issued by, or naming) the queried company.
struct NotaDistribuida {
    std::string chave;
    std::string cnpjEmitente;  // CNPJ, else CPF
    std::string nomeEmitente;
    std::string ieEmitente;
    std::string cnpjDestinatario;  // full documents only; empty in a summary
    DataHoraDocumento emissao;
    std::string tpNF;  // "0" entry, "1" exit
    DecimalTexto vNF;
    // 1 authorised, 2 denied, 3 cancelled, 9 other (the manifest table's
    // ST_NFE).
    int situacao = 1;
    bool completa = false;  // a procNFe: the whole note came
};

// An event registered for a note (cancellation, manifestation, ...).
struct EventoDistribuido {
    std::string chave;
    std::string tpEvento;
    DataHoraDocumento dhEvento;
};

using DocumentoDistribuidoLido = std::variant<std::monostate, NotaDistribuida, EventoDistribuido>;

// Reads the document by its root element; monostate for any other kind
// (CT-e, unknown). Throws ErroXml for a malformed document.
DocumentoDistribuidoLido leDocumentoDistribuido(std::string_view xml);

// The manifest table's ST_NFE of a summary's cSitNFe and of a full note's
// protocol cStat.
int situacaoDoResumo(std::string_view cSitNFe);
int situacaoDoProtocolo(std::string_view cStat);

}  // namespace fiscora
