#pragma once
// The NF-e document model (layouts 2.00, 3.10 and 4.00) with the fields that
// the importer reads, and its reader. Field names are the layout's tag names;
// every value is the tag's text as written (decimals included, see
// DecimalTexto), empty when the tag is absent. Groups that the model does
// not list (the 2026 IBSCBS groups among them) are ignored.

#include <string>
#include <string_view>
#include <vector>

#include "fiscal/documento_fiscal.h"
#include "fiscal/xml_seguro.h"

namespace fiscora {

// The one ICMS group of an item (ICMS00 ... ICMS90, ICMSPart, ICMSST,
// ICMSSN101 ... ICMSSN900, and any other group the layout adds); each field is
// the group's tag of the same name.
struct IcmsItem {
    std::string grupo;  // the group's tag: "ICMS00", "ICMSSN102", ...; empty without ICMS
    std::string orig;
    std::string CST;    // two digits; empty in the ICMSSN groups
    std::string CSOSN;  // three digits; only in the ICMSSN groups
    std::string modBC;
    DecimalTexto vBC, pICMS, vICMS, pRedBC;
    std::string modBCST;
    DecimalTexto pMVAST, pRedBCST, vBCST, pICMSST, vICMSST;
    std::string UFST;
    DecimalTexto pBCOp, vBCSTRet, vICMSSTRet;
    std::string motDesICMS;
    DecimalTexto pCredSN, vCredICMSSN;
    DecimalTexto vBCSTDest, vICMSSTDest;
    DecimalTexto vICMSDeson, vICMSOp, pDif, vICMSDif;
    DecimalTexto vBCFCP, pFCP, vFCP;
    DecimalTexto vBCFCPST, pFCPST, vFCPST;
    DecimalTexto vBCFCPSTRet, pFCPSTRet, vFCPSTRet;
    DecimalTexto pST;

    bool operator==(const IcmsItem&) const = default;
};

// PIS of an item (group PISAliq, PISQtde, PISNT or PISOutr) or its PISST
// (no CST there).
struct PisItem {
    std::string grupo;  // "PISAliq", "PISQtde", "PISNT", "PISOutr"; "PISST"; empty when absent
    std::string CST;
    DecimalTexto vBC, pPIS, vPIS, qBCProd, vAliqProd;

    bool operator==(const PisItem&) const = default;
};

// COFINS of an item (COFINSAliq, COFINSQtde, COFINSNT, COFINSOutr) or its
// COFINSST.
struct CofinsItem {
    std::string grupo;  // "COFINSAliq", ...; "COFINSST"; empty when absent
    std::string CST;
    DecimalTexto vBC, pCOFINS, vCOFINS, qBCProd, vAliqProd;

    bool operator==(const CofinsItem&) const = default;
};

// The IPI of an item besides its rate and value (pIPI and vIPI stay on the
// item, where the importer reads them).
struct IpiItem {
    std::string grupo;  // "IPITrib" or "IPINT"; empty without IPI
    std::string cEnq;   // IPI/cEnq
    std::string CST;
    DecimalTexto vBC;  // IPITrib/vBC

    bool operator==(const IpiItem&) const = default;
};

// prod/veicProd: the new vehicle of an item, with the fields a consultation
// page shows (the layout's other vehicle fields are not held).
struct VeiculoNFe {
    std::string chassi, cCor, xCor, nSerie, tpComb, nMotor, anoMod, anoFab;

    bool operator==(const VeiculoNFe&) const = default;
};

// One det of the document.
struct ItemNFe {
    std::string nItem;  // the det's nItem attribute
    std::string cProd, cEAN, xProd, NCM, CFOP, uCom;
    DecimalTexto qCom, vUnCom, vProd, vDesc, vOutro;
    IcmsItem icms;        // imposto/ICMS/(group)
    DecimalTexto vIPI;    // imposto/IPI/IPITrib/vIPI
    DecimalTexto pIPI;    // imposto/IPI/IPITrib/pIPI
    DecimalTexto vII;     // imposto/II/vII
    DecimalTexto vISSQN;  // imposto/ISSQN/vISSQN
    PisItem pis;          // imposto/PIS/(group)
    PisItem pisST;        // imposto/PISST
    CofinsItem cofins;    // imposto/COFINS/(group)
    CofinsItem cofinsST;  // imposto/COFINSST

    // infAdProd: the item's additional information, printed under its description.
    std::string infAdProd;

    // What the NF-e writer needs besides.
    std::string cEANTrib, uTrib;
    DecimalTexto qTrib, vUnTrib, vFrete, vSeg;
    std::string indTot;     // prod/indTot: "1" vProd counts in the total
    DecimalTexto vTotTrib;  // imposto/vTotTrib
    IpiItem ipi;
    VeiculoNFe veiculo;  // chassi empty without veicProd

    bool operator==(const ItemNFe&) const = default;
};

// total/ICMSTot and total/ISSQNtot: the totals a DANFE prints (vNF is NFe::vNF).
struct TotaisNFe {
    DecimalTexto vBC, vICMS, vICMSDeson, vFCP, vBCST, vST, vFCPST, vProd, vFrete, vSeg, vDesc;
    DecimalTexto vII, vIPI, vPIS, vCOFINS, vOutro, vTotTrib;
    DecimalTexto vFCPUFDest, vICMSUFDest, vICMSUFRemet;
    DecimalTexto vServ, vBCISS, vISS;   // ISSQNtot
    DecimalTexto vFCPSTRet, vIPIDevol;  // for the NF-e writer

    bool operator==(const TotaisNFe&) const = default;
};

struct VolumeNFe {
    std::string qVol, esp, marca, nVol;
    DecimalTexto pesoL, pesoB;

    bool operator==(const VolumeNFe&) const = default;
};

struct TransporteNFe {
    std::string modFrete;
    // transporta: CNPJ or CPF, xNome, IE; xEnder in endereco.xLgr, xMun, UF.
    Participante transportadora;
    std::string ufVeiculo;  // veicTransp/UF
    std::string RNTC;       // veicTransp/RNTC
    std::vector<VolumeNFe> volumes;

    bool operator==(const TransporteNFe&) const = default;
};

struct DuplicataNFe {
    std::string nDup, dVenc;
    DecimalTexto vDup;

    bool operator==(const DuplicataNFe&) const = default;
};

struct CobrancaNFe {
    std::string nFat;
    DecimalTexto vOrig, vDesc, vLiq;
    std::vector<DuplicataNFe> duplicatas;

    bool operator==(const CobrancaNFe&) const = default;
};

// pag/detPag (layout 4.00).
struct PagamentoNFe {
    std::string indPag, tPag, xPag;
    DecimalTexto vPag;

    bool operator==(const PagamentoNFe&) const = default;
};

// infAdic/obsCont: a field named by the taxpayer and its text.
struct ObservacaoNFe {
    std::string xCampo, xTexto;

    bool operator==(const ObservacaoNFe&) const = default;
};

struct NFe {
    std::string versao;         // infNFe/@versao ("4.00", "3.10", "2.00")
    std::string Id;             // infNFe/@Id as written ("NFe3518...")
    std::string chave;          // chaveDoId(Id): the key without "NFe", letters kept
    std::string mod;            // ide/mod: "55" NF-e, "65" NFC-e
    std::string nNF;            // ide/nNF
    std::string serie;          // ide/serie
    DataHoraDocumento emissao;  // ide/dhEmi, or ide/dEmi before 3.10
    std::string tpNF;           // ide/tpNF: "0" entry, "1" exit
    Participante emit;          // emit, address enderEmit
    Participante dest;          // dest, address enderDest; presente false without dest
    DecimalTexto vNF;           // total/ICMSTot/vNF
    std::string placa;          // transp/veicTransp/placa

    // What the printouts show besides.
    std::string natOp;                      // ide/natOp
    std::string tpImp;                      // ide/tpImp: "1" portrait, "2" landscape, ...
    std::string tpEmis;                     // ide/tpEmis: "1" normal, others contingency
    std::string tpAmb;                      // ide/tpAmb: "1" production, "2" homologation
    DataHoraDocumento saidaEntrada;         // ide/dhSaiEnt, or ide/dSaiEnt and hSaiEnt before 3.10
    DataHoraDocumento entradaContingencia;  // ide/dhCont
    std::string xJust;                      // ide/xJust: why the contingency
    std::string CRT;                        // emit/CRT: "1" and "4" Simples Nacional (CSOSN items)
    TotaisNFe totais;
    TransporteNFe transporte;
    CobrancaNFe cobranca;
    std::string infAdFisco;  // infAdic/infAdFisco
    std::string infCpl;      // infAdic/infCpl

    // The authorisation protocol of an nfeProc (empty for a bare NFe).
    std::string nProt;  // protNFe/infProt/nProt
    std::string cStat;  // protNFe/infProt/cStat
    // The protNFe element as a self-contained XML text (DS_PROTOCOLO); for a
    // file whose infProt was written beside an empty protNFe, that infProt.
    std::string protocoloXml;
    // protNFe/infProt/dhRecbto, as written.
    std::string dhRecbto;

    std::vector<ItemNFe> itens;  // every det, in document order

    // What the NF-e writer needs besides.
    std::string cUF;                         // ide/cUF
    std::string cNF;                         // ide/cNF
    std::string idDest;                      // ide/idDest: "1" internal, "2" interstate, "3" abroad
    std::string cMunFG;                      // ide/cMunFG
    std::string finNFe;                      // ide/finNFe
    std::string indFinal;                    // ide/indFinal
    std::string indPres;                     // ide/indPres
    std::string procEmi;                     // ide/procEmi
    std::string verProc;                     // ide/verProc
    std::string indPag;                      // ide/indPag of the layouts before 4.00
    std::vector<PagamentoNFe> pagamentos;    // pag/detPag
    std::vector<ObservacaoNFe> observacoes;  // infAdic/obsCont
    std::string verAplic;                    // protNFe/infProt/verAplic
    std::string digVal;                      // protNFe/infProt/digVal
    std::string xMotivo;                     // protNFe/infProt/xMotivo

    // The document carries a protocol (its number is not empty).
    bool temProtocolo() const { return !nProt.empty(); }

    bool operator==(const NFe&) const = default;
};

// The NF-e documents of a file's bytes, in file order: one for a root NFe or
// nfeProc (elements after protNFe, such as an appended retEvento, are
// ignored), every NFe of an enviNFe. Every model is returned (65 too): the
// importer skips what it does not take. A well-formed XML of another kind
// yields none; a malformed or refused one throws ErroXml.
std::vector<NFe> leNFe(std::string_view bytes);
std::vector<NFe> leNFe(const DocumentoXml& documento);

// Whether the file itself tells that the note was cancelled: its protocol
// holds a cancellation status (101, 151), or a cancellation event (110111)
// that SEFAZ registered (135, 155) follows protNFe, as some programs store a
// cancelled note.
bool nfeCanceladaNoArquivo(const DocumentoXml& documento);

// One det element: product, ICMS, IPI, II, ISSQN, PIS, PISST, COFINS, COFINSST.
ItemNFe leItemNFe(NoXml det);

}  // namespace fiscora
