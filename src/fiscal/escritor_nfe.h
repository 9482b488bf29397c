#pragma once
// The NF-e writer: a document of layout 4.00 (namespace
// http://www.portalfiscal.inf.br/nfe) from the model, whatever layout the
// model was read from, since 4.00 is the one layout whose schema the
// program carries. The document is never signed: a document rebuilt from
// its fields cannot carry the issuer's signature, so it lacks the
// Signature element that the schema asks for and is valid only once one is
// added.
//
// Fields are written as the model holds them. Fields that layout 4.00
// requires and the model leaves empty get a fixed default that claims
// nothing false:
// - ide/cUF, cNF, mod, tpEmis and cDV: the access key's parts;
// - ide/dhEmi, dhSaiEnt: a date without a time at 00:00:00, a time without
//   an offset at Brasília's (-03:00);
// - ide/idDest: 3 for a recipient with UF "EX", 2 for another UF than the
//   issuer's, 1 for the same UF or none;
// - ide/cMunFG: the issuer's city;
// - ide/tpAmb 1 (documents on file are production ones); ide/indFinal 0
//   and ide/indPres 0 ("não se aplica"): the older layouts did not say;
// - emit/CRT 1 (Simples Nacional) when an item carries a CSOSN, else 3;
// - the street number "S/N" when the address gives a street without one;
// - dest/indIEDest 1 with an IE, 2 for "ISENTO", 9 without;
// - det/prod/indTot 1 (the item's value makes up the total);
// - an amount that a group requires and the model does not hold: 0.00;
// - pag: one detPag with tPag 99 ("outros"), xPag "Forma de pagamento não
//   informada", indPag from ide/indPag when it is 0 or 1, and vPag the
//   note's value;
// - protNFe/infProt/tpAmb: the note's, 1 when it has none.
// Optional amounts are written only when not zero (several of the layout's
// optional amounts may not be zero). An empty volume is not written. The
// item's II and ISSQN groups and the ISSQN totals are not written (the model
// holds only their values, not the fields those groups require), nor the
// ICMS fields the model does not hold; a vehicle is written with the fields
// the model holds, which are fewer than veicProd requires.

#include <string>
#include <string_view>

#include "fiscal/nfe.h"

namespace fiscora {

inline constexpr std::string_view kNamespaceNFe = "http://www.portalfiscal.inf.br/nfe";

// The document's bytes (UTF-8, with the XML declaration): an nfeProc with
// protNFe when the model has a protocol number, else an NFe. A non-empty
// `comentario` is written as a comment right after the declaration.
std::string escreveNFe(const NFe& nfe, std::string_view comentario = {});

}  // namespace fiscora
