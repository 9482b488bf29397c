/*
 * Writes one det element per item: prod, then imposto with ICMS, IPI, PIS, PIS-ST, COFINS and
 * COFINS-ST, then infAdProd. The ICMS group is table-driven: each group name maps to a list of
 * CampoIcms, read through member pointers into IcmsItem. A two-pass walk decides which optional
 * sequences to write and fills required amounts with "0.00". PIS and COFINS share one writer
 * through Contribuicao, which binds the names of each tax's tags to references into the item's
 * fields. The group name comes from the model, or else from grupoIcms, grupoIpi, grupoPis or
 * grupoCofins applied to the CST.
 */
#include "escritor_nfe_itens.h"

#include <array>
#include <set>
#include <span>
#include <string>

#include "fiscal/grupos_impostos_nfe.h"

namespace fiscora {
namespace {

constexpr std::string_view kZero = "0.00";

// One field of an ICMS group, in the group's order. A field with `bloco`
// belongs to one of the group's optional sequences: the sequence is written
// when one of its fields says something (a code that is not empty, an
// amount that is not zero), and then its required fields are written too.
struct CampoIcms {
    // The element name written for this field.
    std::string_view tag;
    // A member pointer into IcmsItem, read as icms.*campo, so each table can name any of the
    // item's ICMS texts.
    std::string IcmsItem::*campo;
    // Decides the meaning of "says something": an amount counts when decimalZero is false, and a
    // code counts when it is non-empty. It also decides whether an empty required value becomes
    // "0.00".
    bool valor;        // an amount (a code otherwise)
    bool obrigatorio;  // required (in its sequence, when it has one)
    // Zero means the field is always considered. Fields with the same non-zero number in one table
    // form a sequence that is written whole or not at all.
    int bloco = 0;
};

// The four builders differ only in the valor and obrigatorio flags. Only codigoOpcional has no
// bloco parameter.
constexpr CampoIcms codigo(std::string_view tag, std::string IcmsItem::*campo, int bloco = 0) {
    return {tag, campo, false, true, bloco};
}
constexpr CampoIcms codigoOpcional(std::string_view tag, std::string IcmsItem::*campo) {
    return {tag, campo, false, false, 0};
}
constexpr CampoIcms valor(std::string_view tag, std::string IcmsItem::*campo, int bloco = 0) {
    return {tag, campo, true, true, bloco};
}
constexpr CampoIcms opcional(std::string_view tag, std::string IcmsItem::*campo, int bloco = 0) {
    return {tag, campo, true, false, bloco};
}

using I = IcmsItem;

// The groups' fields that the model holds, in the schema's order.
// clang-format off
constexpr std::array kIcms00{
    codigo("orig", &I::orig), codigo("CST", &I::CST), codigo("modBC", &I::modBC),
    valor("vBC", &I::vBC), valor("pICMS", &I::pICMS), valor("vICMS", &I::vICMS),
    valor("pFCP", &I::pFCP, 1), valor("vFCP", &I::vFCP, 1),
};
// Blocks 1 and 2 are independent. An item with FCP-ST but no FCP writes vBCFCPST, pFCPST and
// vFCPST, and leaves out vBCFCP, pFCP and vFCP.
constexpr std::array kIcms10{
    codigo("orig", &I::orig), codigo("CST", &I::CST), codigo("modBC", &I::modBC),
    valor("vBC", &I::vBC), valor("pICMS", &I::pICMS), valor("vICMS", &I::vICMS),
    valor("vBCFCP", &I::vBCFCP, 1), valor("pFCP", &I::pFCP, 1), valor("vFCP", &I::vFCP, 1),
    codigo("modBCST", &I::modBCST), opcional("pMVAST", &I::pMVAST),
    opcional("pRedBCST", &I::pRedBCST), valor("vBCST", &I::vBCST), valor("pICMSST", &I::pICMSST),
    valor("vICMSST", &I::vICMSST), valor("vBCFCPST", &I::vBCFCPST, 2),
    valor("pFCPST", &I::pFCPST, 2), valor("vFCPST", &I::vFCPST, 2),
};
constexpr std::array kIcms20{
    codigo("orig", &I::orig), codigo("CST", &I::CST), codigo("modBC", &I::modBC),
    valor("pRedBC", &I::pRedBC), valor("vBC", &I::vBC), valor("pICMS", &I::pICMS),
    valor("vICMS", &I::vICMS), valor("vBCFCP", &I::vBCFCP, 1), valor("pFCP", &I::pFCP, 1),
    valor("vFCP", &I::vFCP, 1), valor("vICMSDeson", &I::vICMSDeson, 2),
    codigo("motDesICMS", &I::motDesICMS, 2),
};
constexpr std::array kIcms30{
    codigo("orig", &I::orig), codigo("CST", &I::CST), codigo("modBCST", &I::modBCST),
    opcional("pMVAST", &I::pMVAST), opcional("pRedBCST", &I::pRedBCST), valor("vBCST", &I::vBCST),
    valor("pICMSST", &I::pICMSST), valor("vICMSST", &I::vICMSST),
    valor("vBCFCPST", &I::vBCFCPST, 1), valor("pFCPST", &I::pFCPST, 1),
    valor("vFCPST", &I::vFCPST, 1), valor("vICMSDeson", &I::vICMSDeson, 2),
    codigo("motDesICMS", &I::motDesICMS, 2),
};
constexpr std::array kIcms40{
    codigo("orig", &I::orig), codigo("CST", &I::CST), valor("vICMSDeson", &I::vICMSDeson, 1),
    codigo("motDesICMS", &I::motDesICMS, 1),
};
// Almost every field here is optional. Only orig, CST and the FCP block are required when present.
constexpr std::array kIcms51{
    codigo("orig", &I::orig),          codigo("CST", &I::CST),
    codigoOpcional("modBC", &I::modBC), opcional("pRedBC", &I::pRedBC),
    opcional("vBC", &I::vBC),          opcional("pICMS", &I::pICMS),
    opcional("vICMSOp", &I::vICMSOp),  opcional("pDif", &I::pDif),
    opcional("vICMSDif", &I::vICMSDif), opcional("vICMS", &I::vICMS),
    valor("vBCFCP", &I::vBCFCP, 1),    valor("pFCP", &I::pFCP, 1),
    valor("vFCP", &I::vFCP, 1),
};
// Both blocks are optional, so a group 60 with all amounts zero writes only orig and CST.
constexpr std::array kIcms60{
    codigo("orig", &I::orig), codigo("CST", &I::CST), valor("vBCSTRet", &I::vBCSTRet, 1),
    valor("pST", &I::pST, 1), valor("vICMSSTRet", &I::vICMSSTRet, 1),
    valor("vBCFCPSTRet", &I::vBCFCPSTRet, 2), valor("pFCPSTRet", &I::pFCPSTRet, 2),
    valor("vFCPSTRet", &I::vFCPSTRet, 2),
};
constexpr std::array kIcms70{
    codigo("orig", &I::orig), codigo("CST", &I::CST), codigo("modBC", &I::modBC),
    valor("pRedBC", &I::pRedBC), valor("vBC", &I::vBC), valor("pICMS", &I::pICMS),
    valor("vICMS", &I::vICMS), valor("vBCFCP", &I::vBCFCP, 1), valor("pFCP", &I::pFCP, 1),
    valor("vFCP", &I::vFCP, 1), codigo("modBCST", &I::modBCST), opcional("pMVAST", &I::pMVAST),
    opcional("pRedBCST", &I::pRedBCST), valor("vBCST", &I::vBCST), valor("pICMSST", &I::pICMSST),
    valor("vICMSST", &I::vICMSST), valor("vBCFCPST", &I::vBCFCPST, 2),
    valor("pFCPST", &I::pFCPST, 2), valor("vFCPST", &I::vFCPST, 2),
    valor("vICMSDeson", &I::vICMSDeson, 3), codigo("motDesICMS", &I::motDesICMS, 3),
};
// Six blocks. For example, if only vICMSDif is non-zero, block 2 is written with vICMSOp and pDif
// as "0.00" when empty, while the normal ICMS block 1 stays out.
constexpr std::array kIcms90{
    codigo("orig", &I::orig), codigo("CST", &I::CST), codigo("modBC", &I::modBC, 1),
    valor("vBC", &I::vBC, 1), opcional("pRedBC", &I::pRedBC, 1), valor("pICMS", &I::pICMS, 1),
    valor("vICMSOp", &I::vICMSOp, 2), valor("pDif", &I::pDif, 2),
    valor("vICMSDif", &I::vICMSDif, 2), valor("vICMS", &I::vICMS, 1),
    valor("vBCFCP", &I::vBCFCP, 3), valor("pFCP", &I::pFCP, 3), valor("vFCP", &I::vFCP, 3),
    codigo("modBCST", &I::modBCST, 4), opcional("pMVAST", &I::pMVAST, 4),
    opcional("pRedBCST", &I::pRedBCST, 4), valor("vBCST", &I::vBCST, 4),
    valor("pICMSST", &I::pICMSST, 4), valor("vICMSST", &I::vICMSST, 4),
    valor("vBCFCPST", &I::vBCFCPST, 5), valor("pFCPST", &I::pFCPST, 5),
    valor("vFCPST", &I::vFCPST, 5), valor("vICMSDeson", &I::vICMSDeson, 6),
    codigo("motDesICMS", &I::motDesICMS, 6),
};
constexpr std::array kIcmsPart{
    codigo("orig", &I::orig), codigo("CST", &I::CST), codigo("modBC", &I::modBC),
    valor("vBC", &I::vBC), opcional("pRedBC", &I::pRedBC), valor("pICMS", &I::pICMS),
    valor("vICMS", &I::vICMS), codigo("modBCST", &I::modBCST), opcional("pMVAST", &I::pMVAST),
    opcional("pRedBCST", &I::pRedBCST), valor("vBCST", &I::vBCST), valor("pICMSST", &I::pICMSST),
    valor("vICMSST", &I::vICMSST), valor("vBCFCPST", &I::vBCFCPST, 1),
    valor("pFCPST", &I::pFCPST, 1), valor("vFCPST", &I::vFCPST, 1), valor("pBCOp", &I::pBCOp),
    codigo("UFST", &I::UFST), valor("vICMSDeson", &I::vICMSDeson, 2),
    codigo("motDesICMS", &I::motDesICMS, 2),
};
// vBCSTRet, vICMSSTRet, vBCSTDest and vICMSSTDest are always written, as "0.00" when empty.
constexpr std::array kIcmsSt{
    codigo("orig", &I::orig), codigo("CST", &I::CST), valor("vBCSTRet", &I::vBCSTRet),
    opcional("pST", &I::pST), valor("vICMSSTRet", &I::vICMSSTRet),
    valor("vBCFCPSTRet", &I::vBCFCPSTRet, 1), valor("pFCPSTRet", &I::pFCPSTRet, 1),
    valor("vFCPSTRet", &I::vFCPSTRet, 1), valor("vBCSTDest", &I::vBCSTDest),
    valor("vICMSSTDest", &I::vICMSSTDest),
};
constexpr std::array kIcmsSn101{
    codigo("orig", &I::orig), codigo("CSOSN", &I::CSOSN), valor("pCredSN", &I::pCredSN),
    valor("vCredICMSSN", &I::vCredICMSSN),
};
// orig is written only when present. The single required field is CSOSN.
constexpr std::array kIcmsSn102{
    codigoOpcional("orig", &I::orig),
    codigo("CSOSN", &I::CSOSN),
};
constexpr std::array kIcmsSn201{
    codigo("orig", &I::orig), codigo("CSOSN", &I::CSOSN), codigo("modBCST", &I::modBCST),
    opcional("pMVAST", &I::pMVAST), opcional("pRedBCST", &I::pRedBCST), valor("vBCST", &I::vBCST),
    valor("pICMSST", &I::pICMSST), valor("vICMSST", &I::vICMSST),
    valor("vBCFCPST", &I::vBCFCPST, 1), valor("pFCPST", &I::pFCPST, 1),
    valor("vFCPST", &I::vFCPST, 1), valor("pCredSN", &I::pCredSN),
    valor("vCredICMSSN", &I::vCredICMSSN),
};
constexpr std::array kIcmsSn202{
    codigo("orig", &I::orig), codigo("CSOSN", &I::CSOSN), codigo("modBCST", &I::modBCST),
    opcional("pMVAST", &I::pMVAST), opcional("pRedBCST", &I::pRedBCST), valor("vBCST", &I::vBCST),
    valor("pICMSST", &I::pICMSST), valor("vICMSST", &I::vICMSST),
    valor("vBCFCPST", &I::vBCFCPST, 1), valor("pFCPST", &I::pFCPST, 1),
    valor("vFCPST", &I::vFCPST, 1),
};
constexpr std::array kIcmsSn500{
    codigo("orig", &I::orig), codigo("CSOSN", &I::CSOSN), valor("vBCSTRet", &I::vBCSTRet, 1),
    valor("pST", &I::pST, 1), valor("vICMSSTRet", &I::vICMSSTRet, 1),
    valor("vBCFCPSTRet", &I::vBCFCPSTRet, 2), valor("pFCPSTRet", &I::pFCPSTRet, 2),
    valor("vFCPSTRet", &I::vFCPSTRet, 2),
};
constexpr std::array kIcmsSn900{
    codigoOpcional("orig", &I::orig), codigo("CSOSN", &I::CSOSN), codigo("modBC", &I::modBC, 1),
    valor("vBC", &I::vBC, 1), opcional("pRedBC", &I::pRedBC, 1), valor("pICMS", &I::pICMS, 1),
    valor("vICMS", &I::vICMS, 1), codigo("modBCST", &I::modBCST, 2),
    opcional("pMVAST", &I::pMVAST, 2), opcional("pRedBCST", &I::pRedBCST, 2),
    valor("vBCST", &I::vBCST, 2), valor("pICMSST", &I::pICMSST, 2),
    valor("vICMSST", &I::vICMSST, 2), valor("vBCFCPST", &I::vBCFCPST, 3),
    valor("pFCPST", &I::pFCPST, 3), valor("vFCPST", &I::vFCPST, 3),
    valor("pCredSN", &I::pCredSN, 4), valor("vCredICMSSN", &I::vCredICMSSN, 4),
};
// The single-phase fuel groups: the model holds none of their amounts.
constexpr std::array kIcmsMonofasico{codigo("orig", &I::orig), codigo("CST", &I::CST)};

// clang-format on

struct GrupoIcms {
    std::string_view nome;
    std::span<const CampoIcms> campos;
};

// Searched by exact name. A name found in no entry makes escreveIcms write nothing, not even an
// ICMS element. Several groups share kIcmsMonofasico, and std::span lets arrays of different
// lengths sit in one table.
constexpr std::array kGruposIcms{
    GrupoIcms{"ICMS00", kIcms00},         GrupoIcms{"ICMS02", kIcmsMonofasico},
    GrupoIcms{"ICMS10", kIcms10},         GrupoIcms{"ICMS15", kIcmsMonofasico},
    GrupoIcms{"ICMS20", kIcms20},         GrupoIcms{"ICMS30", kIcms30},
    GrupoIcms{"ICMS40", kIcms40},         GrupoIcms{"ICMS51", kIcms51},
    GrupoIcms{"ICMS53", kIcmsMonofasico}, GrupoIcms{"ICMS60", kIcms60},
    GrupoIcms{"ICMS61", kIcmsMonofasico}, GrupoIcms{"ICMS70", kIcms70},
    GrupoIcms{"ICMS90", kIcms90},         GrupoIcms{"ICMSPart", kIcmsPart},
    GrupoIcms{"ICMSST", kIcmsSt},         GrupoIcms{"ICMSSN101", kIcmsSn101},
    GrupoIcms{"ICMSSN102", kIcmsSn102},   GrupoIcms{"ICMSSN201", kIcmsSn201},
    GrupoIcms{"ICMSSN202", kIcmsSn202},   GrupoIcms{"ICMSSN500", kIcmsSn500},
    GrupoIcms{"ICMSSN900", kIcmsSn900},
};

// For example, "0.0000" is no amount, but the code "0" says something.
bool dizAlgo(const CampoIcms& c, const std::string& v) {
    return c.valor ? !decimalZero(v) : !v.empty();
}

void escreveIcms(EscritorXml& x, const IcmsItem& icms) {
    // An explicit group from the model wins over one derived from CST or CSOSN.
    const std::string grupo = icms.grupo.empty() ? grupoIcms(icms.CST, icms.CSOSN) : icms.grupo;
    for (const GrupoIcms& g : kGruposIcms) {
        if (g.nome != grupo) continue;
        // First pass: collect every block in which at least one field says something. This has to
        // be known before writing, because a block's earlier required fields come before the field
        // that triggers it.
        std::set<int> blocos;
        for (const CampoIcms& c : g.campos) {
            if (c.bloco != 0 && dizAlgo(c, icms.*c.campo)) blocos.insert(c.bloco);
        }
        x.abre("ICMS");
        x.abre(g.nome);
        // Second pass, in table order: skip fields of untriggered blocks, always write required
        // fields (empty amounts become "0.00", empty codes stay empty), and write optional ones
        // only when they say something.
        for (const CampoIcms& c : g.campos) {
            if (c.bloco != 0 && !blocos.contains(c.bloco)) continue;
            const std::string& v = icms.*c.campo;
            if (c.obrigatorio) {
                x.elemento(c.tag, c.valor && v.empty() ? kZero : std::string_view(v));
            } else if (dizAlgo(c, v)) {
                x.elemento(c.tag, v);
            }
        }
        x.fecha();
        x.fecha();
        // Only the first matching group is written.
        return;
    }
}

std::string_view ouZero(const DecimalTexto& v) {
    return v.empty() ? kZero : std::string_view(v);
}

void escreveIpi(EscritorXml& x, const ItemNFe& item) {
    const IpiItem& ipi = item.ipi;
    // Neither a group nor an enquadramento code means the item has no IPI, so nothing is written.
    if (ipi.grupo.empty() && ipi.cEnq.empty()) return;
    std::string grupo = ipi.grupo.empty() ? grupoIpi(ipi.CST) : ipi.grupo;
    // A CST that grupoIpi cannot map still gets the IPITrib group.
    if (grupo.empty()) grupo = "IPITrib";
    x.abre("IPI");
    x.elemento("cEnq", ipi.cEnq);
    x.abre(grupo);
    x.elemento("CST", ipi.CST);
    // Only IPITrib carries amounts. Other groups write the CST alone. The rate and value come from
    // the item, and the base comes from the IPI block.
    if (grupo == "IPITrib") {
        x.elemento("vBC", ouZero(ipi.vBC));
        x.elemento("pIPI", ouZero(item.pIPI));
        x.elemento("vIPI", ouZero(item.vIPI));
    }
    x.fecha();
    x.fecha();
}

// PIS and COFINS: the same groups, PIS... or COFINS... by name, with the
// rate and value under their own tags.
struct Contribuicao {
    // Used both as the wrapper element and as the prefix to strip from grupo.
    std::string_view nome;      // "PIS", "COFINS"
    std::string_view tagTaxa;   // "pPIS", "pCOFINS"
    std::string_view tagValor;  // "vPIS", "vCOFINS"
    // Held by value, since it may be derived. The other texts are references to the item's fields,
    // so a Contribuicao must be used while the item still exists, as in escreveItemNFe, which
    // builds and consumes one per call.
    std::string grupo;
    const std::string& CST;
    const DecimalTexto& vBC;
    const DecimalTexto& taxa;
    const DecimalTexto& valor;
    const DecimalTexto& qBCProd;
    const DecimalTexto& vAliqProd;
};

// The base and rate, or the quantity and the rate in reais when the model
// holds those instead.
void escreveBaseContribuicao(EscritorXml& x, const Contribuicao& c) {
    // The quantity form is chosen only when there is no value base and a quantity exists.
    // Otherwise vBC and the rate are written, as "0.00" when empty.
    if (c.vBC.empty() && !c.qBCProd.empty()) {
        x.elemento("qBCProd", c.qBCProd);
        x.elemento("vAliqProd", ouZero(c.vAliqProd));
    } else {
        x.elemento("vBC", ouZero(c.vBC));
        x.elemento(c.tagTaxa, ouZero(c.taxa));
    }
}

void escreveContribuicao(EscritorXml& x, const Contribuicao& c) {
    if (c.grupo.empty()) return;
    // Takes the suffix after the tax name: "PISAliq" gives "Aliq", and "COFINSST" gives "ST".
    const std::string_view tipo = std::string_view(c.grupo).substr(c.nome.size());
    // The ST groups stand alone, with no PIS or COFINS wrapper and no CST.
    if (tipo == "ST") {
        x.abre(c.grupo);
        escreveBaseContribuicao(x, c);
        x.elemento(c.tagValor, ouZero(c.valor));
        x.fecha();
        return;
    }
    x.abre(c.nome);
    x.abre(c.grupo);
    x.elemento("CST", c.CST);
    if (tipo == "Aliq") {
        x.elemento("vBC", ouZero(c.vBC));
        x.elemento(c.tagTaxa, ouZero(c.taxa));
        x.elemento(c.tagValor, ouZero(c.valor));
    } else if (tipo == "Qtde") {
        x.elemento("qBCProd", ouZero(c.qBCProd));
        x.elemento("vAliqProd", ouZero(c.vAliqProd));
        x.elemento(c.tagValor, ouZero(c.valor));
    } else if (tipo == "Outr") {
        escreveBaseContribuicao(x, c);
        x.elemento(c.tagValor, ouZero(c.valor));
    }
    x.fecha();
    x.fecha();
}

Contribuicao pis(const PisItem& p) {
    return {"PIS",     "pPIS",     "vPIS", p.grupo.empty() ? grupoPis(p.CST) : p.grupo,
            p.CST,     p.vBC,      p.pPIS, p.vPIS,
            p.qBCProd, p.vAliqProd};
}

Contribuicao cofins(const CofinsItem& c) {
    return {"COFINS",  "pCOFINS",  "vCOFINS", c.grupo.empty() ? grupoCofins(c.CST) : c.grupo,
            c.CST,     c.vBC,      c.pCOFINS, c.vCOFINS,
            c.qBCProd, c.vAliqProd};
}

// veicProd with the fields the model holds, in the layout's order.
void escreveVeiculo(EscritorXml& x, const VeiculoNFe& v) {
    // Without a chassis, no veicProd is written.
    if (v.chassi.empty()) return;
    x.abre("veicProd");
    x.elemento("chassi", v.chassi);
    x.elementoOpcional("cCor", v.cCor);
    x.elementoOpcional("xCor", v.xCor);
    x.elementoOpcional("nSerie", v.nSerie);
    x.elementoOpcional("tpComb", v.tpComb);
    x.elementoOpcional("nMotor", v.nMotor);
    x.elementoOpcional("anoMod", v.anoMod);
    x.elementoOpcional("anoFab", v.anoFab);
    x.fecha();
}

// Skips empty and zero amounts alike, so "0.00" is never written for these tags.
void escreveValorOpcional(EscritorXml& x, std::string_view tag, const DecimalTexto& v) {
    if (!decimalZero(v)) x.elemento(tag, v);
}

void escreveProduto(EscritorXml& x, const ItemNFe& item) {
    x.abre("prod");
    x.elemento("cProd", item.cProd);
    x.elemento("cEAN", item.cEAN);
    x.elemento("xProd", item.xProd);
    x.elemento("NCM", item.NCM);
    x.elemento("CFOP", item.CFOP);
    x.elemento("uCom", item.uCom);
    // Required quantities and prices fall back to "0.00". Codes such as cEAN and uCom are passed
    // as stored, even when empty.
    x.elemento("qCom", ouZero(item.qCom));
    x.elemento("vUnCom", ouZero(item.vUnCom));
    x.elemento("vProd", ouZero(item.vProd));
    x.elemento("cEANTrib", item.cEANTrib);
    x.elemento("uTrib", item.uTrib);
    x.elemento("qTrib", ouZero(item.qTrib));
    x.elemento("vUnTrib", ouZero(item.vUnTrib));
    escreveValorOpcional(x, "vFrete", item.vFrete);
    escreveValorOpcional(x, "vSeg", item.vSeg);
    escreveValorOpcional(x, "vDesc", item.vDesc);
    escreveValorOpcional(x, "vOutro", item.vOutro);
    // An empty indTot becomes "1".
    x.elemento("indTot", item.indTot.empty() ? "1" : std::string_view(item.indTot));
    escreveVeiculo(x, item.veiculo);
    x.fecha();
}

}  // namespace

void escreveItemNFe(EscritorXml& x, const ItemNFe& item, std::size_t posicao) {
    x.abre("det");
    // Without a stored nItem, the 1-based position from escreveInfNFe is used, so the third item
    // gets "3".
    x.atributo("nItem", item.nItem.empty() ? std::to_string(posicao) : item.nItem);
    escreveProduto(x, item);
    x.abre("imposto");
    // vTotTrib comes first in imposto, ahead of the tax groups. Each writer below skips its group
    // when the model gives it nothing to write.
    escreveValorOpcional(x, "vTotTrib", item.vTotTrib);
    escreveIcms(x, item.icms);
    escreveIpi(x, item);
    escreveContribuicao(x, pis(item.pis));
    escreveContribuicao(x, pis(item.pisST));
    escreveContribuicao(x, cofins(item.cofins));
    escreveContribuicao(x, cofins(item.cofinsST));
    x.fecha();
    x.elementoOpcional("infAdProd", item.infAdProd);
    x.fecha();
}

}  // namespace fiscora
