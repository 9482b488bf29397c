#pragma once
// What NF-e and CT-e have in common: exact decimals kept as the XML writes
// them, issue dates, and the parties (issuer, recipient, ...) with their
// address.

#include <string>
#include <string_view>

#include "fiscal/xml_seguro.h"

namespace fiscora {

// Money, quantities and rates: the tag's text exactly as written ("1950.00",
// "1.0000", "18.0000"); empty when the tag is absent. Never floating point.
using DecimalTexto = std::string;

// Empty, or only zeros around the decimal point ("0", "0.00"): an amount
// that says nothing, which the layout's optional amounts must not carry.
inline bool decimalZero(std::string_view decimal) {
    return decimal.find_first_not_of("0.") == std::string_view::npos;
}

// An issue date as the XML writes it, and its parts. "2018-08-06T10:41:00-03:00"
// gives 2018-08-06 10:41:00: the local date and time as written, the offset
// ignored; a date without time ("2013-10-18", layout 2.00 dEmi) gives 00:00:00.
struct DataHoraDocumento {
    std::string texto;  // the tag's text; empty when absent
    bool lida = false;  // texto held a date that could be read
    int ano = 0, mes = 0, dia = 0, hora = 0, minuto = 0, segundo = 0;

    bool operator==(const DataHoraDocumento&) const = default;
};

DataHoraDocumento leDataHoraDocumento(std::string_view texto);

struct Endereco {
    std::string xLgr;     // street
    std::string nro;      // number
    std::string xBairro;  // district
    std::string xMun;     // city
    std::string UF;
    std::string CEP;
    // Read for the NF-e writer, which must give them back.
    std::string cMun;   // the IBGE code of the city
    std::string cPais;  // country code ("1058" Brazil)
    std::string xPais;

    bool operator==(const Endereco&) const = default;
};

// A party of a document (issuer, recipient, sender, ...). Absent tags are
// empty texts; `presente` says whether the party's element exists.
struct Participante {
    bool presente = false;
    std::string CNPJ;  // may hold letters (alphanumeric CNPJ)
    std::string CPF;
    std::string idEstrangeiro;  // foreign recipient of an NF-e (with UF "EX")
    std::string xNome;
    std::string IE;
    std::string IEST;  // state registration as tax substitute (NF-e issuer)
    std::string IM;    // municipal registration
    Endereco endereco;
    // Read from the address element too, but only the printouts show them.
    std::string xCpl;  // address complement
    std::string fone;
    std::string xFant;  // trade name (issuers)

    // The CNPJ, else the CPF (the `NR_CNPJ...` columns of notes and CT-e); empty for a
    // foreign party, whose idEstrangeiro is not used as a CNPJ.
    const std::string& documento() const { return CNPJ.empty() ? CPF : CNPJ; }

    bool operator==(const Participante&) const = default;
};

// Reads a party element: CNPJ/CPF/idEstrangeiro, xNome, IE and the address
// element named `tagEndereco` ("enderEmit", "enderDest", "enderReme", ...).
Participante leParticipante(NoXml elemento, std::string_view tagEndereco);

}  // namespace fiscora
