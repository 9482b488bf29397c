// The item rows of a filed NF-e: every value of the det as the XML writes
// it, so that the ERP reads the same figures the document carries.

#include <charconv>
#include <stdexcept>

#include "db/notas_fiscais.h"
#include "intake/importa_nfe.h"

namespace fiscora {
namespace {

// An absent amount is zero.
Valor decimal(const DecimalTexto& texto) {
    // An absent amount is passed on as the text "0" rather than NULL, so an ICMS group without a
    // tag, vBCST say, still fills that column with zero. A present amount goes through as the
    // XML's own text, with the document's digits and scale.
    return Decimal{texto.empty() ? "0" : texto};
}

// Coded tags kept as integers (orig, CST, modBC): the code's number; absent
// gives the reader's default, 0.
Valor codigo(std::string_view texto) {
    // The whole text must parse as an integer, or the code becomes the default 0 with no error.
    // "00" gives 0 and "10" gives 10, while "", "1a" or a value past the int64 range also give 0.
    std::int64_t n = 0;
    const auto [fim, erro] = std::from_chars(texto.data(), texto.data() + texto.size(), n);
    if (erro != std::errc() || fim != texto.data() + texto.size()) return std::int64_t{0};
    return n;
}

// Unlike the coded tags, nItem must be a whole positive integer: "3" gives 3, while "", "0", "-1"
// or "3 " throw. The throw leaves the enclosing transaction in arquivaNova or completaExistente,
// and importaNFe writes the message to the log row for the document.
std::int64_t numeroItem(std::string_view nItem) {
    std::int64_t n = 0;
    const auto [fim, erro] = std::from_chars(nItem.data(), nItem.data() + nItem.size(), n);
    if (erro != std::errc() || fim != nItem.data() + nItem.size() || n <= 0) {
        throw std::runtime_error("Item sem número válido: '" + std::string(nItem) + "'");
    }
    return n;
}

// Builds one parameter set per det, keyed by the item table's column names. Amounts go through
// decimal and the integer codes orig, CST and modBC through codigo. CSOSN, modBCST, UFST and
// motDesICMS go in as the XML's text, and the PIS and COFINS NT CST columns always get NULL.
Parametros colunasItem(const ItemNFe& item, std::int64_t idNota) {
    const IcmsItem& icms = item.icms;
    return {
        {"ID_NOTA", idNota},
        {"NR_ITEM", numeroItem(item.nItem)},
        {"CD_PROD", item.cProd},
        {"CD_EAN", item.cEAN},
        {"DS_PROD", item.xProd},
        {"NR_NCM", item.NCM},
        {"NR_CFOP", item.CFOP},
        {"DS_UNID", item.uCom},
        {"QT_PROD", decimal(item.qCom)},
        {"VR_UNIT", decimal(item.vUnCom)},
        {"VR_TOTAL", decimal(item.vProd)},
        {"VR_DESC", decimal(item.vDesc)},
        {"VR_OUTROS", decimal(item.vOutro)},
        {"VR_ICMS", decimal(icms.vICMS)},
        {"VR_IPI", decimal(item.vIPI)},
        {"VR_II", decimal(item.vII)},
        {"VR_ISSQN", decimal(item.vISSQN)},
        {"VR_PIS", decimal(item.pis.vPIS)},
        {"VR_COFINS", decimal(item.cofins.vCOFINS)},
        {"VR_PISST", decimal(item.pisST.vPIS)},
        {"VR_COFINSST", decimal(item.cofinsST.vCOFINS)},
        {"VR_ICMS_ORIG", codigo(icms.orig)},
        {"VR_ICMS_CST", codigo(icms.CST)},
        {"VR_ICMS_MODBC", codigo(icms.modBC)},
        {"VR_ICMS_VBC", decimal(icms.vBC)},
        {"VR_ICMS_PICMS", decimal(icms.pICMS)},
        {"VR_ICMS_VICMS", decimal(icms.vICMS)},
        {"VR_ICMS_CSOSN", icms.CSOSN},
        {"VR_ICMS_PREDBC", decimal(icms.pRedBC)},
        {"VR_ICMS_MODBCST", icms.modBCST},
        {"VR_ICMS_PMVAST", decimal(icms.pMVAST)},
        {"VR_ICMS_PREDBCST", decimal(icms.pRedBCST)},
        {"VR_ICMS_VBCST", decimal(icms.vBCST)},
        {"VR_ICMS_PICMSST", decimal(icms.pICMSST)},
        {"VR_ICMS_VICMSST", decimal(icms.vICMSST)},
        {"VR_ICMS_UFST", icms.UFST},
        {"VR_ICMS_PBCOP", decimal(icms.pBCOp)},
        {"VR_ICMS_VBCSTRET", decimal(icms.vBCSTRet)},
        {"VR_ICMS_VICMSSTRET", decimal(icms.vICMSSTRet)},
        {"VR_ICMS_MOTDESICMS", icms.motDesICMS},
        {"VR_ICMS_PCREDSN", decimal(icms.pCredSN)},
        {"VR_ICMS_VCREDICMSSN", decimal(icms.vCredICMSSN)},
        {"VR_ICMS_VBCSTDEST", decimal(icms.vBCSTDest)},
        {"VR_ICMS_VICMSSTDEST", decimal(icms.vICMSSTDest)},
        {"VR_ICMS_VICMSDESON", decimal(icms.vICMSDeson)},
        {"VR_ICMS_VICMSOP", decimal(icms.vICMSOp)},
        {"VR_ICMS_PDIF", decimal(icms.pDif)},
        {"VR_ICMS_VICMSDIF", decimal(icms.vICMSDif)},
        {"VR_ICMS_VBCFCP", decimal(icms.vBCFCP)},
        {"VR_ICMS_PFCP", decimal(icms.pFCP)},
        {"VR_ICMS_VFCP", decimal(icms.vFCP)},
        {"VR_ICMS_VBCFCPST", decimal(icms.vBCFCPST)},
        {"VR_ICMS_PFCPST", decimal(icms.pFCPST)},
        {"VR_ICMS_VFCPST", decimal(icms.vFCPST)},
        {"VR_ICMS_VBCFCPSTRET", decimal(icms.vBCFCPSTRet)},
        {"VR_ICMS_PFCPSTRET", decimal(icms.pFCPSTRet)},
        {"VR_ICMS_VFCPSTRET", decimal(icms.vFCPSTRet)},
        {"VR_ICMS_PST", decimal(icms.pST)},
        {"VR_PISST_VBC", decimal(item.pisST.vBC)},
        {"VR_PISST_PPIS", decimal(item.pisST.pPIS)},
        {"VR_PISST_QBCPROD", decimal(item.pisST.qBCProd)},
        {"VR_PISST_VALIQPROD", decimal(item.pisST.vAliqProd)},
        {"VR_COFINSST_VBC", decimal(item.cofinsST.vBC)},
        {"VR_COFINSST_PCOFINS", decimal(item.cofinsST.pCOFINS)},
        {"VR_COFINSST_QBCPROD", decimal(item.cofinsST.qBCProd)},
        {"VR_COFINSST_VALIQPROD", decimal(item.cofinsST.vAliqProd)},
        {"VR_PIS_QBCPROD", decimal(item.pis.qBCProd)},
        {"VR_PIS_VALIQPROD", decimal(item.pis.vAliqProd)},
        // Always zero: the quantity base travels in VR_COFINS_QBCPROD.
        {"VR_COFINS_VBCPROD", Decimal{"0"}},
        {"VR_COFINS_VALIQPROD", decimal(item.cofins.vAliqProd)},
        {"VR_COFINS_QBCPROD", decimal(item.cofins.qBCProd)},
        {"VR_PIS_CST", codigo(item.pis.CST)},
        {"VR_PIS_VBC", decimal(item.pis.vBC)},
        {"VR_PIS_PPIS", decimal(item.pis.pPIS)},
        {"VR_PIS_VPIS", decimal(item.pis.vPIS)},
        {"VR_COFINS_CST", codigo(item.cofins.CST)},
        {"VR_COFINS_VBC", decimal(item.cofins.vBC)},
        {"VR_COFINS_PCOFINS", decimal(item.cofins.pCOFINS)},
        {"VR_COFINS_VCOFINS", decimal(item.cofins.vCOFINS)},
        {"VR_PISNT_CST", Nulo{}},
        {"VR_COFINSNT_CST", Nulo{}},
    };
}

}  // namespace

// Every row is built before any insert, so one bad nItem throws before a single item of the note
// reaches the table. An NF-e with no det gives an empty batch. The caller's transaction holds the
// work: arquivaNova calls this after the header and file, and completaExistente calls it only when
// the note has no items.
void gravaItensNFe(Conexao& conexao, const NFe& nfe, Acervo lado, std::int64_t idNota) {
    std::vector<Parametros> itens;
    itens.reserve(nfe.itens.size());
    for (const ItemNFe& item : nfe.itens) itens.push_back(colunasItem(item, idNota));
    insereItensNota(conexao, lado, itens);
}

}  // namespace fiscora
