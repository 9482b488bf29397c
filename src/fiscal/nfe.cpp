/*
 * Reads NF-e files into the NFe model. leNFe chooses from the root's name which NFe elements to
 * read and which protocol goes with each. leUmaNFe fills one NFe from infNFe, using the helpers
 * for totals, transport and billing and leItemNFe for every det. nfeCanceladaNoArquivo inspects an
 * nfeProc root on its own, checking the protocol status and any event stored after it.
 */
#include "nfe.h"

#include <optional>

#include "fiscal/chave_acesso.h"

namespace fiscora {
namespace {

// The date and time of ide/dhXXX, or of the separate date and time tags of
// the layouts before 3.10.
DataHoraDocumento dataHoraIde(NoXml ide, std::string_view dh, std::string_view d,
                              std::string_view h) {
    // A dh tag that is present wins even when its text is empty.
    if (const NoXml junto = ide.filho(dh)) return leDataHoraDocumento(junto.texto());
    const std::string data = ide.texto(d);
    const std::string hora = ide.texto(h);
    // "2010-05-03" and "14:30:00" are joined as "2010-05-03T14:30:00". When either part is missing
    // only the date is passed, and that is empty when the date itself is missing.
    return leDataHoraDocumento(hora.empty() || data.empty() ? data : data + "T" + hora);
}

TotaisNFe leTotais(NoXml total) {
    TotaisNFe t;
    const NoXml icms = total.filho("ICMSTot");
    t.vBC = icms.texto("vBC");
    t.vICMS = icms.texto("vICMS");
    t.vICMSDeson = icms.texto("vICMSDeson");
    t.vFCP = icms.texto("vFCP");
    t.vBCST = icms.texto("vBCST");
    t.vST = icms.texto("vST");
    t.vFCPST = icms.texto("vFCPST");
    t.vProd = icms.texto("vProd");
    t.vFrete = icms.texto("vFrete");
    t.vSeg = icms.texto("vSeg");
    t.vDesc = icms.texto("vDesc");
    t.vII = icms.texto("vII");
    t.vIPI = icms.texto("vIPI");
    t.vPIS = icms.texto("vPIS");
    t.vCOFINS = icms.texto("vCOFINS");
    t.vOutro = icms.texto("vOutro");
    t.vTotTrib = icms.texto("vTotTrib");
    t.vFCPUFDest = icms.texto("vFCPUFDest");
    t.vICMSUFDest = icms.texto("vICMSUFDest");
    t.vICMSUFRemet = icms.texto("vICMSUFRemet");
    t.vFCPSTRet = icms.texto("vFCPSTRet");
    t.vIPIDevol = icms.texto("vIPIDevol");
    const NoXml iss = total.filho("ISSQNtot");
    // ISSQNtot's vBC goes to vBCISS, kept apart from the ICMS base in vBC.
    t.vServ = iss.texto("vServ");
    t.vBCISS = iss.texto("vBC");
    t.vISS = iss.texto("vISS");
    return t;
}

TransporteNFe leTransporte(NoXml transp) {
    TransporteNFe t;
    t.modFrete = transp.texto("modFrete");
    if (const NoXml transporta = transp.filho("transporta")) {
        // transporta writes its address tags in itself, without an address element.
        t.transportadora = leParticipante(transporta, "");
        // The model has no field for xEnder, so it is stored as the street, xLgr.
        t.transportadora.endereco.xLgr = transporta.texto("xEnder");
        t.transportadora.endereco.xMun = transporta.texto("xMun");
        t.transportadora.endereco.UF = transporta.texto("UF");
    }
    t.ufVeiculo = transp.texto("veicTransp/UF");
    t.RNTC = transp.texto("veicTransp/RNTC");
    for (const NoXml& vol : transp.filhos("vol")) {
        // The braced values follow VolumeNFe's member order (qVol, esp, marca, nVol, pesoL,
        // pesoB). Reordering that struct would misplace them silently; the same holds for the
        // duplicatas, observacoes and pagamentos below.
        t.volumes.push_back({vol.texto("qVol"), vol.texto("esp"), vol.texto("marca"),
                             vol.texto("nVol"), vol.texto("pesoL"), vol.texto("pesoB")});
    }
    return t;
}

CobrancaNFe leCobranca(NoXml cobr) {
    CobrancaNFe c;
    const NoXml fat = cobr.filho("fat");
    c.nFat = fat.texto("nFat");
    c.vOrig = fat.texto("vOrig");
    c.vDesc = fat.texto("vDesc");
    c.vLiq = fat.texto("vLiq");
    for (const NoXml& dup : cobr.filhos("dup"))
        c.duplicatas.push_back({dup.texto("nDup"), dup.texto("dVenc"), dup.texto("vDup")});
    return c;
}

// `protocolo` is protNFe, or an infProt that a broken writer left beside
// an empty protNFe.
std::optional<NFe> leUmaNFe(NoXml elementoNFe, NoXml protocolo) {
    const NoXml inf = elementoNFe.filho("infNFe");
    // An NFe element without infNFe gives nullopt, and junta in leNFe skips it, so such an element
    // adds no note.
    if (!inf) return std::nullopt;
    NFe nfe;
    nfe.versao = inf.atributo("versao");
    nfe.Id = inf.atributo("Id");
    nfe.chave = chaveDoId(nfe.Id);

    const NoXml ide = inf.filho("ide");
    nfe.mod = ide.texto("mod");
    nfe.nNF = ide.texto("nNF");
    nfe.serie = ide.texto("serie");
    // dhEmi since 3.10, dEmi before.
    const NoXml dhEmi = ide.filho("dhEmi");
    nfe.emissao = leDataHoraDocumento(dhEmi ? dhEmi.texto() : ide.texto("dEmi"));
    nfe.tpNF = ide.texto("tpNF");
    nfe.natOp = ide.texto("natOp");
    nfe.tpImp = ide.texto("tpImp");
    nfe.tpEmis = ide.texto("tpEmis");
    nfe.tpAmb = ide.texto("tpAmb");
    nfe.saidaEntrada = dataHoraIde(ide, "dhSaiEnt", "dSaiEnt", "hSaiEnt");
    nfe.entradaContingencia = leDataHoraDocumento(ide.texto("dhCont"));
    nfe.xJust = ide.texto("xJust");
    nfe.cUF = ide.texto("cUF");
    nfe.cNF = ide.texto("cNF");
    nfe.idDest = ide.texto("idDest");
    nfe.cMunFG = ide.texto("cMunFG");
    nfe.finNFe = ide.texto("finNFe");
    nfe.indFinal = ide.texto("indFinal");
    nfe.indPres = ide.texto("indPres");
    nfe.procEmi = ide.texto("procEmi");
    nfe.verProc = ide.texto("verProc");
    nfe.indPag = ide.texto("indPag");

    nfe.emit = leParticipante(inf.filho("emit"), "enderEmit");
    nfe.dest = leParticipante(inf.filho("dest"), "enderDest");
    // vNF is read straight by its path, beside the full totals read below.
    nfe.vNF = inf.texto("total/ICMSTot/vNF");
    nfe.placa = inf.texto("transp/veicTransp/placa");
    nfe.CRT = inf.texto("emit/CRT");
    nfe.totais = leTotais(inf.filho("total"));
    nfe.transporte = leTransporte(inf.filho("transp"));
    nfe.cobranca = leCobranca(inf.filho("cobr"));
    nfe.infAdFisco = inf.texto("infAdic/infAdFisco");
    nfe.infCpl = inf.texto("infAdic/infCpl");
    for (const NoXml& obs : inf.filho("infAdic").filhos("obsCont"))
        nfe.observacoes.push_back({obs.atributo("xCampo"), obs.texto("xTexto")});
    for (const NoXml& det : inf.filho("pag").filhos("detPag")) {
        nfe.pagamentos.push_back(
            {det.texto("indPag"), det.texto("tPag"), det.texto("xPag"), det.texto("vPag")});
    }

    if (protocolo) {
        const NoXml infProt =
            protocolo.nomeLocal() == "infProt" ? protocolo : protocolo.filho("infProt");
        nfe.nProt = infProt.texto("nProt");
        nfe.cStat = infProt.texto("cStat");
        nfe.dhRecbto = infProt.texto("dhRecbto");
        nfe.verAplic = infProt.texto("verAplic");
        nfe.digVal = infProt.texto("digVal");
        nfe.xMotivo = infProt.texto("xMotivo");
        // The stored XML is that of whichever element was passed, so in the fallback it is the
        // bare infProt.
        nfe.protocoloXml = protocolo.xml();
    }

    // Items are appended in document order, one leItemNFe call per det.
    for (const NoXml& det : inf.filhos("det")) nfe.itens.push_back(leItemNFe(det));
    return nfe;
}

}  // namespace

std::vector<NFe> leNFe(const DocumentoXml& documento) {
    std::vector<NFe> notas;
    const NoXml raiz = documento.raiz();
    const std::string nome = raiz.nomeLocal();
    // Collects only the elements leUmaNFe could read, so a failed one is dropped without an error.
    auto junta = [&notas](NoXml elementoNFe, NoXml protNFe) {
        if (auto nfe = leUmaNFe(elementoNFe, protNFe)) notas.push_back(std::move(*nfe));
    };
    if (nome == "NFe") {
        junta(raiz, NoXml());
    } else if (nome == "nfeProc") {
        // Whatever follows protNFe (a retEvento some tools append) is not
        // part of the document.
        NoXml protocolo = raiz.filho("protNFe");
        // The root's own infProt is used only when protNFe holds none. Otherwise protNFe is kept,
        // even if an infProt also stands at the root.
        if (!protocolo.filho("infProt") && raiz.filho("infProt")) protocolo = raiz.filho("infProt");
        junta(raiz.filho("NFe"), protocolo);
    } else if (nome == "enviNFe") {
        // An enviNFe batch carries no protocol, so every note in it is read without one.
        for (const NoXml& elementoNFe : raiz.filhos("NFe")) junta(elementoNFe, NoXml());
    }
    // Any other root leaves the vector empty.
    return notas;
}

bool nfeCanceladaNoArquivo(const DocumentoXml& documento) {
    const NoXml raiz = documento.raiz();
    if (raiz.nomeLocal() != "nfeProc") return false;
    const std::string situacao = raiz.texto("protNFe/infProt/cStat");
    // Status 101 or 151 in the note's own protocol settles the question without looking at events.
    if (situacao == "101" || situacao == "151") return true;
    for (const NoXml& anexo : raiz.filhos()) {
        const std::string nome = anexo.nomeLocal();
        if (nome != "retEvento" && nome != "procEventoNFe") continue;
        // A bare retEvento holds the result itself, while a procEventoNFe holds it as a child.
        const NoXml retorno = nome == "retEvento" ? anexo : anexo.filho("retEvento");
        const std::string cStat = retorno.texto("infEvento/cStat");
        // The type comes from a tpEvento found under the attachment and the status from the
        // registration's infEvento. For example, a procEventoNFe with tpEvento 110111 and cStat
        // 135 returns true; any other cStat is passed over.
        if (anexo.descendente("tpEvento").texto() == "110111" && (cStat == "135" || cStat == "155"))
            return true;
    }
    return false;
}

std::vector<NFe> leNFe(std::string_view bytes) {
    return leNFe(DocumentoXml::analisa(bytes));
}

}  // namespace fiscora
