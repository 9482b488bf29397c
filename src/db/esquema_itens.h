#pragma once
// The tax columns of the note-item tables, shared by the table definitions
// (where they are the added columns of SNFeTNEI and SNFeTNSI) and by the
// column additions (which add them to older databases in this order).

#include <array>
#include <string_view>

#include "db/esquema.h"

namespace fiscora::esquema_itens {

struct CampoItem {
    std::string_view nome;
    TipoColuna tipo;
};

// The decimal spellings differ between the releases that introduced the
// columns; they are kept as they were, since the ALTER statements repeat them.
inline constexpr TipoColuna kN12_4 = tipoLiteral("NUMERIC(12,4)");
inline constexpr TipoColuna kN18_4 = tipoLiteral("NUMERIC(18, 4)");
inline constexpr TipoColuna kn18_4 = tipoLiteral("numeric(18,4)");

// The unit price (vUnCom) carries up to 11 integer digits and 10 decimals,
// 21 digits in all; Firebird 3 holds at most 18 in an exact type. All 11
// integer digits are kept, so that no valid document fails to be filed, and
// 7 of the decimals (the rest rounded half away from zero).
inline constexpr TipoColuna kValorUnitario = tipoLiteral("NUMERIC(18,7)");
inline constexpr int kPrecisaoValorUnitario = 18;
inline constexpr int kEscalaValorUnitario = 7;

// Tax totals of the item.
inline constexpr std::array<CampoItem, 8> kTotaisImpostos{{
    {"VR_ICMS", kN12_4},
    {"VR_IPI", kN12_4},
    {"VR_II", kN12_4},
    {"VR_ISSQN", kN12_4},
    {"VR_PIS", kN12_4},
    {"VR_COFINS", kN12_4},
    {"VR_PISST", kN12_4},
    {"VR_COFINSST", kN12_4},
}};

// ICMS, PIS and COFINS situation codes, bases, rates and amounts.
inline constexpr std::array<CampoItem, 18> kTributacao{{
    {"VR_ICMS_ORIG", tipoInt()},
    {"VR_ICMS_CST", tipoInt()},
    {"VR_ICMS_MODBC", tipoInt()},
    {"VR_ICMS_VBC", kN18_4},
    {"VR_ICMS_PICMS", kN18_4},
    {"VR_ICMS_VICMS", kN18_4},
    {"VR_PISNT_CST", tipoInt()},
    {"VR_COFINSNT_CST", tipoInt()},
    {"VR_PIS_CST", tipoInt()},
    {"VR_PIS_VBC", kN18_4},
    {"VR_PIS_PPIS", kN18_4},
    {"VR_PIS_VPIS", kN18_4},
    {"VR_COFINS_CST", tipoInt()},
    {"VR_COFINS_VBC", kN18_4},
    {"VR_COFINS_PCOFINS", kN18_4},
    {"VR_COFINS_VCOFINS", kN18_4},
    {"VR_DESC", kN18_4},
    {"VR_OUTROS", kN18_4},
}};

// The ICMS and PIS/COFINS group fields of the item, named after the XML tags.
inline constexpr std::array<CampoItem, 44> kGruposIcmsPisCofins{{
    {"VR_ICMS_CSOSN", tipoVarchar(3)},
    {"VR_ICMS_pRedBC", kn18_4},
    {"VR_ICMS_modBCST", tipoVarchar(2)},
    {"VR_ICMS_pMVAST", kn18_4},
    {"VR_ICMS_pRedBCST", kn18_4},
    {"VR_ICMS_vBCST", kn18_4},
    {"VR_ICMS_pICMSST", kn18_4},
    {"VR_ICMS_vICMSST", kn18_4},
    {"VR_ICMS_UFST", tipoVarchar(2)},
    {"VR_ICMS_pBCOp", kn18_4},
    {"VR_ICMS_vBCSTRet", kn18_4},
    {"VR_ICMS_vICMSSTRet", kn18_4},
    {"VR_ICMS_motDesICMS", tipoVarchar(2)},
    {"VR_ICMS_pCredSN", kn18_4},
    {"VR_ICMS_vCredICMSSN", kn18_4},
    {"VR_ICMS_vBCSTDest", kn18_4},
    {"VR_ICMS_vICMSSTDest", kn18_4},
    {"VR_ICMS_vICMSDeson", kn18_4},
    {"VR_ICMS_vICMSOp", kn18_4},
    {"VR_ICMS_pDif", kn18_4},
    {"VR_ICMS_vICMSDif", kn18_4},
    {"VR_ICMS_vBCFCP", kn18_4},
    {"VR_ICMS_pFCP", kn18_4},
    {"VR_ICMS_vFCP", kn18_4},
    {"VR_ICMS_vBCFCPST", kn18_4},
    {"VR_ICMS_pFCPST", kn18_4},
    {"VR_ICMS_vFCPST", kn18_4},
    {"VR_ICMS_vBCFCPSTRet", kn18_4},
    {"VR_ICMS_pFCPSTRet", kn18_4},
    {"VR_ICMS_vFCPSTRet", kn18_4},
    {"VR_ICMS_pST", kn18_4},
    {"VR_PISST_vBc", kn18_4},
    {"VR_PISST_pPis", kn18_4},
    {"VR_PISST_qBCProd", kn18_4},
    {"VR_PISST_vAliqProd", kn18_4},
    {"VR_COFINSST_vBC", kn18_4},
    {"VR_COFINSST_pCOFINS", kn18_4},
    {"VR_COFINSST_qBCProd", kn18_4},
    {"VR_COFINSST_vAliqProd", kn18_4},
    {"VR_PIS_qBCProd", kn18_4},
    {"VR_PIS_vAliqProd", kn18_4},
    {"VR_COFINS_vBCProd", kn18_4},
    {"VR_COFINS_vAliqProd", kn18_4},
    {"VR_COFINS_qBCProd", kn18_4},
}};

}  // namespace fiscora::esquema_itens
