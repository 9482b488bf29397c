// The items of an NF-e: the product, the one ICMS group, IPI, II, ISSQN and
// the PIS and COFINS groups, field by field as the item table of the importer
// and the NF-e writer need them.

#include "nfe.h"

namespace fiscora {
namespace {

IcmsItem leIcms(NoXml icms) {
    IcmsItem r;
    // ICMS holds exactly one group; whatever its name, its fields have the
    // same tags (a group added by a later note technique reads the same way).
    const NoXml g = icms.primeiroFilho();
    if (!g) return r;
    r.grupo = g.nomeLocal();
    r.orig = g.texto("orig");
    r.CST = g.texto("CST");
    r.CSOSN = g.texto("CSOSN");
    r.modBC = g.texto("modBC");
    r.vBC = g.texto("vBC");
    r.pICMS = g.texto("pICMS");
    r.vICMS = g.texto("vICMS");
    r.pRedBC = g.texto("pRedBC");
    r.modBCST = g.texto("modBCST");
    r.pMVAST = g.texto("pMVAST");
    r.pRedBCST = g.texto("pRedBCST");
    r.vBCST = g.texto("vBCST");
    r.pICMSST = g.texto("pICMSST");
    r.vICMSST = g.texto("vICMSST");
    r.UFST = g.texto("UFST");
    r.pBCOp = g.texto("pBCOp");
    r.vBCSTRet = g.texto("vBCSTRet");
    r.vICMSSTRet = g.texto("vICMSSTRet");
    r.motDesICMS = g.texto("motDesICMS");
    r.pCredSN = g.texto("pCredSN");
    r.vCredICMSSN = g.texto("vCredICMSSN");
    r.vBCSTDest = g.texto("vBCSTDest");
    r.vICMSSTDest = g.texto("vICMSSTDest");
    r.vICMSDeson = g.texto("vICMSDeson");
    r.vICMSOp = g.texto("vICMSOp");
    r.pDif = g.texto("pDif");
    r.vICMSDif = g.texto("vICMSDif");
    r.vBCFCP = g.texto("vBCFCP");
    r.pFCP = g.texto("pFCP");
    r.vFCP = g.texto("vFCP");
    r.vBCFCPST = g.texto("vBCFCPST");
    r.pFCPST = g.texto("pFCPST");
    r.vFCPST = g.texto("vFCPST");
    r.vBCFCPSTRet = g.texto("vBCFCPSTRet");
    r.pFCPSTRet = g.texto("pFCPSTRet");
    r.vFCPSTRet = g.texto("vFCPSTRet");
    r.pST = g.texto("pST");
    return r;
}

// `g` is the group element itself (PISAliq ... or PISST).
PisItem lePis(NoXml g) {
    PisItem r;
    if (!g) return r;
    r.grupo = g.nomeLocal();
    r.CST = g.texto("CST");
    r.vBC = g.texto("vBC");
    r.pPIS = g.texto("pPIS");
    r.vPIS = g.texto("vPIS");
    r.qBCProd = g.texto("qBCProd");
    r.vAliqProd = g.texto("vAliqProd");
    return r;
}

CofinsItem leCofins(NoXml g) {
    CofinsItem r;
    if (!g) return r;
    r.grupo = g.nomeLocal();
    r.CST = g.texto("CST");
    r.vBC = g.texto("vBC");
    r.pCOFINS = g.texto("pCOFINS");
    r.vCOFINS = g.texto("vCOFINS");
    r.qBCProd = g.texto("qBCProd");
    r.vAliqProd = g.texto("vAliqProd");
    return r;
}

// IPI holds cEnq and one group, IPITrib or IPINT.
IpiItem leIpi(NoXml ipi) {
    IpiItem r;
    if (!ipi) return r;
    r.cEnq = ipi.texto("cEnq");
    const NoXml g = ipi.filho("IPITrib") ? ipi.filho("IPITrib") : ipi.filho("IPINT");
    r.grupo = g.nomeLocal();
    r.CST = g.texto("CST");
    r.vBC = g.texto("vBC");
    return r;
}

}  // namespace

ItemNFe leItemNFe(NoXml det) {
    ItemNFe item;
    item.nItem = det.atributo("nItem");
    const NoXml prod = det.filho("prod");
    item.cProd = prod.texto("cProd");
    item.cEAN = prod.texto("cEAN");
    item.xProd = prod.texto("xProd");
    item.NCM = prod.texto("NCM");
    item.CFOP = prod.texto("CFOP");
    item.uCom = prod.texto("uCom");
    item.qCom = prod.texto("qCom");
    item.vUnCom = prod.texto("vUnCom");
    item.vProd = prod.texto("vProd");
    item.vDesc = prod.texto("vDesc");
    item.vOutro = prod.texto("vOutro");
    item.cEANTrib = prod.texto("cEANTrib");
    item.uTrib = prod.texto("uTrib");
    item.qTrib = prod.texto("qTrib");
    item.vUnTrib = prod.texto("vUnTrib");
    item.vFrete = prod.texto("vFrete");
    item.vSeg = prod.texto("vSeg");
    item.indTot = prod.texto("indTot");
    if (const NoXml v = prod.filho("veicProd")) {
        item.veiculo = {v.texto("chassi"), v.texto("cCor"),   v.texto("xCor"),   v.texto("nSerie"),
                        v.texto("tpComb"), v.texto("nMotor"), v.texto("anoMod"), v.texto("anoFab")};
    }

    const NoXml imposto = det.filho("imposto");
    item.icms = leIcms(imposto.filho("ICMS"));
    item.vIPI = imposto.texto("IPI/IPITrib/vIPI");
    item.pIPI = imposto.texto("IPI/IPITrib/pIPI");
    item.ipi = leIpi(imposto.filho("IPI"));
    item.vTotTrib = imposto.texto("vTotTrib");
    item.vII = imposto.texto("II/vII");
    item.vISSQN = imposto.texto("ISSQN/vISSQN");
    item.pis = lePis(imposto.filho("PIS").primeiroFilho());
    item.pisST = lePis(imposto.filho("PISST"));
    item.cofins = leCofins(imposto.filho("COFINS").primeiroFilho());
    item.cofinsST = leCofins(imposto.filho("COFINSST"));
    item.infAdProd = det.texto("infAdProd");
    return item;
}

}  // namespace fiscora
