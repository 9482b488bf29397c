#pragma once
// The CT-e document model (layouts 3.00 and 4.00; 2.00 and older read where
// their tags agree) with the fields that the CT-e importer reads, and its reader.
// Field names are the layout's tag names; values are the tags' texts as
// written, empty when absent.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fiscal/documento_fiscal.h"
#include "fiscal/xml_seguro.h"

namespace fiscora {

// What the DACTE prints, in groups of their own.
struct ComponenteCTe {  // vPrest/Comp
    std::string xNome;
    DecimalTexto vComp;
    bool operator==(const ComponenteCTe&) const = default;
};

struct QuantidadeCarga {  // infCarga/infQ
    std::string cUnid, tpMed;
    DecimalTexto qCarga;
    bool operator==(const QuantidadeCarga&) const = default;
};

struct ObservacaoCTe {  // compl/ObsCont and compl/ObsFisco
    std::string xCampo, xTexto;
    bool operator==(const ObservacaoCTe&) const = default;
};

// One originating document of infDoc (rem/infNF and rem/infOutros before
// 3.00): `grupo` is the element's name, the other fields its tags.
struct DocumentoOriginario {
    std::string grupo;  // "infNFe", "infNF", "infOutros", "infDCe"
    std::string chave;  // infNFe, infDCe
    std::string mod, serie, nDoc;
    std::string tpDoc, descOutros;  // infOutros
    bool operator==(const DocumentoOriginario&) const = default;
};

struct ImpostoCTe {     // imp
    std::string CST;    // of whichever ICMS group the document has
    std::string grupo;  // that group's name ("ICMS00", "ICMSSN", ...)
    DecimalTexto vBC, pICMS, vICMS, pRedBC, vBCSTRet, vICMSSTRet;
    DecimalTexto vTotTrib;
    std::string infAdFisco;
    bool operator==(const ImpostoCTe&) const = default;
};

struct CargaCTe {  // infCTeNorm/infCarga
    DecimalTexto vCarga;
    std::string proPred, xOutCat;
    std::vector<QuantidadeCarga> quantidades;
    bool operator==(const CargaCTe&) const = default;
};

// infCTeNorm/infModal: the modal's element ("rodo", "aereo", "aquav",
// "ferrov", "duto", "multimodal") and its texts by path below it, in
// document order ("RNTRC", "tarifa/CL", ...). Repeated elements repeat.
struct ModalCTe {
    std::string elemento;
    std::vector<std::pair<std::string, std::string>> campos;
    bool operator==(const ModalCTe&) const = default;
};

struct CTe {
    std::string versao;         // infCte/@versao ("4.00", "3.00")
    std::string Id;             // infCte/@Id as written ("CTe4224...")
    std::string chave;          // chaveDoId(Id): without "CTe", letters kept
    std::string mod;            // ide/mod: "57" CT-e, "67" CT-e OS
    std::string nCT;            // ide/nCT
    std::string serie;          // ide/serie
    DataHoraDocumento emissao;  // ide/dhEmi
    std::string forPag;         // ide/forPag, the layout's code text (layouts before 3.00 only)

    // The payer (tomador): the code of ide/toma3/toma (ide/toma03/toma in
    // layout 2.00), "0" sender, "1" dispatcher, "2" receiver, "3" recipient;
    // "4" when the payer has its own data (ide/toma4, or ide/toma04; the
    // infCte/toma of a CT-e OS); empty when the document names none.
    std::string toma;
    Participante toma4;  // the payer's own data (address enderToma); presente false otherwise

    Participante emit;   // address enderEmit
    Participante rem;    // sender, enderReme
    Participante exped;  // dispatcher, enderExped
    Participante receb;  // receiver, enderReceb
    Participante dest;   // recipient, enderDest

    DecimalTexto vTPrest;  // vPrest/vTPrest, the service's total
    DecimalTexto vRec;     // vPrest/vRec, the amount to receive (the CT-e's VR_TOTAL)

    // infCTeNorm/infDoc/infNFe/chave, in document order (rem/infNFe/chave in
    // layouts before 3.00).
    std::vector<std::string> chavesNFe;

    // The authorisation protocol of a cteProc (empty for a bare CTe).
    std::string nProt;  // protCTe/infProt/nProt
    std::string cStat;  // protCTe/infProt/cStat
    // The protCTe element as a self-contained XML text (or a stray infProt,
    // as for NFe::protocoloXml).
    std::string protocoloXml;

    bool temProtocolo() const { return !nProt.empty(); }

    // What the DACTE prints besides.
    std::string CFOP, natOp;           // ide
    std::string tpImp, tpEmis, tpAmb;  // ide: as the NF-e's
    std::string tpCTe;                 // ide: 0 normal, 1 complement, 2 annulment, 3 substitute
    std::string modal;                 // ide: 01 road ... 06 multimodal
    std::string tpServ;                // ide: 0 normal, 1 subcontract, 2 redispatch, ...
    std::string xMunIni, UFIni, xMunFim, UFFim;  // ide: where the service begins and ends
    std::string dhRecbto;                        // protCTe/infProt/dhRecbto, as written
    std::vector<ComponenteCTe> componentes;
    ImpostoCTe imposto;
    CargaCTe carga;
    std::vector<DocumentoOriginario> documentos;  // chavesNFe and the others, in document order
    std::string xObs;                             // compl/xObs
    std::vector<ObservacaoCTe> observacoes;       // ObsCont then ObsFisco
    ModalCTe infModal;

    // The payer: toma4 when the document gives it, else the party that the
    // toma3 code names; an empty party when there is none.
    const Participante& tomador() const;

    bool operator==(const CTe&) const = default;
};

// The CT-e documents of a file's bytes: one for a root CTe, cteProc, CTeOS or
// cteOSProc (elements after protCTe, such as an appended cancellation event,
// are ignored), every CTe of an enviCTe. A well-formed XML of another kind
// yields none; a malformed or refused one throws ErroXml.
std::vector<CTe> leCTe(std::string_view bytes);
std::vector<CTe> leCTe(const DocumentoXml& documento);

// Whether the file itself tells that the CT-e was cancelled: its protocol
// holds a cancellation status (101), or a cancellation event (110111) that
// SEFAZ registered (135, 155) follows protCTe, as some programs store a
// cancelled CT-e.
bool cteCanceladoNoArquivo(const DocumentoXml& documento);

}  // namespace fiscora
