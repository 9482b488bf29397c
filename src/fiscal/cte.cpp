/*
 * Turns a parsed CT-e file into CTe values. leCTe selects the CTe or CTeOS elements by the root's
 * name and pairs each with its protocol node. leUmCTe fills the identity, payer, parties, values
 * and NF-e keys, then passes the same infCte and ide to leImpressao for the print-only groups, and
 * copies the protocol last. tomador and cteCanceladoNoArquivo then answer questions about a CTe or
 * about the whole document.
 */
#include "cte.h"

#include <optional>

#include "fiscal/chave_acesso.h"

namespace fiscora {
namespace {

// A default party with static storage, so tomador can return a reference when no payer is named.
const Participante kSemParticipante{};

// The texts below an element by their path from it, in document order.
void leFolhas(NoXml elemento, const std::string& prefixo,
              std::vector<std::pair<std::string, std::string>>& campos) {
    // A child with no children of its own is a leaf, and its text is stored. Other children
    // recurse with the path extended, so a child b under a yields "a/b".
    for (const NoXml& filho : elemento.filhos()) {
        const std::string caminho = prefixo + filho.nomeLocal();
        if (filho.filhos().empty())
            campos.emplace_back(caminho, filho.texto());
        else
            leFolhas(filho, caminho + "/", campos);
    }
}

DocumentoOriginario leDocumento(NoXml no) {
    DocumentoOriginario d;
    d.grupo = no.nomeLocal();
    d.chave = no.texto("chave");
    d.mod = no.texto("mod");
    d.serie = no.texto("serie");
    d.nDoc = no.texto("nDoc");
    d.tpDoc = no.texto("tpDoc");
    d.descOutros = no.texto("descOutros");
    return d;
}

// The fields that only the DACTE shows.
void leImpressao(NoXml inf, NoXml ide, CTe& cte) {
    cte.CFOP = ide.texto("CFOP");
    cte.natOp = ide.texto("natOp");
    cte.tpImp = ide.texto("tpImp");
    cte.tpEmis = ide.texto("tpEmis");
    cte.tpAmb = ide.texto("tpAmb");
    cte.tpCTe = ide.texto("tpCTe");
    cte.modal = ide.texto("modal");
    cte.tpServ = ide.texto("tpServ");
    cte.xMunIni = ide.texto("xMunIni");
    cte.UFIni = ide.texto("UFIni");
    cte.xMunFim = ide.texto("xMunFim");
    cte.UFFim = ide.texto("UFFim");

    // Each Comp of vPrest becomes one component, with its name and value, in document order.
    for (const NoXml& comp : inf.filho("vPrest").filhos("Comp"))
        cte.componentes.push_back({comp.texto("xNome"), comp.texto("vComp")});

    const NoXml imp = inf.filho("imp");
    // Only the first child of ICMS is read, whichever group it is. Without one, the tax keeps its
    // empty fields, apart from vTotTrib and infAdFisco.
    if (const NoXml icms = imp.filho("ICMS").primeiroFilho()) {
        ImpostoCTe& i = cte.imposto;
        i.grupo = icms.nomeLocal();
        i.CST = icms.texto("CST");
        i.vBC = icms.texto("vBC");
        i.pICMS = icms.texto("pICMS");
        i.vICMS = icms.texto("vICMS");
        i.pRedBC = icms.texto("pRedBC");
        i.vBCSTRet = icms.texto("vBCSTRet");
        i.vICMSSTRet = icms.texto("vICMSSTRet");
        // A group whose fields carry the OutraUF suffix leaves the plain names empty. Each field
        // is therefore filled from its suffixed twin, but only while it is still empty.
        if (i.vBC.empty()) i.vBC = icms.texto("vBCOutraUF");
        if (i.pICMS.empty()) i.pICMS = icms.texto("pICMSOutraUF");
        if (i.vICMS.empty()) i.vICMS = icms.texto("vICMSOutraUF");
        if (i.pRedBC.empty()) i.pRedBC = icms.texto("pRedBCOutraUF");
    }
    cte.imposto.vTotTrib = imp.texto("vTotTrib");
    cte.imposto.infAdFisco = imp.texto("infAdFisco");

    const NoXml norm = inf.filho("infCTeNorm");
    const NoXml carga = norm.filho("infCarga");
    cte.carga.vCarga = carga.texto("vCarga");
    cte.carga.proPred = carga.texto("proPred");
    cte.carga.xOutCat = carga.texto("xOutCat");
    for (const NoXml& q : carga.filhos("infQ"))
        cte.carga.quantidades.push_back({q.texto("cUnid"), q.texto("tpMed"), q.texto("qCarga")});

    const NoXml infDoc = norm.filho("infDoc");
    // Before 3.00, the documents sit under rem among the sender's own tags. The name test keeps
    // only the four document groups and skips everything else.
    for (const NoXml& doc : (infDoc ? infDoc : inf.filho("rem")).filhos()) {
        const std::string nome = doc.nomeLocal();
        if (nome == "infNFe" || nome == "infNF" || nome == "infOutros" || nome == "infDCe")
            cte.documentos.push_back(leDocumento(doc));
    }

    const NoXml complemento = inf.filho("compl");
    cte.xObs = complemento.texto("xObs");
    for (const char* grupo : {"ObsCont", "ObsFisco"})
        for (const NoXml& obs : complemento.filhos(grupo))
            cte.observacoes.push_back({obs.atributo("xCampo"), obs.texto("xTexto")});

    // The modal's element first; the multimodal of 4.00 keeps its insurance
    // in a sibling element, read under that element's name.
    for (const NoXml& parte : norm.filho("infModal").filhos()) {
        // Paths of the first child start bare, with no prefix.
        if (cte.infModal.elemento.empty()) {
            cte.infModal.elemento = parte.nomeLocal();
            leFolhas(parte, "", cte.infModal.campos);
        } else {
            leFolhas(parte, parte.nomeLocal() + "/", cte.infModal.campos);
        }
    }
}

// `protocolo` is protCTe, or an infProt that a broken writer left beside an
// empty protCTe.
std::optional<CTe> leUmCTe(NoXml elementoCTe, NoXml protocolo) {
    const NoXml inf = elementoCTe.filho("infCte");
    // Without infCte nothing is read, and junta drops the element.
    if (!inf) return std::nullopt;
    CTe cte;
    cte.versao = inf.atributo("versao");
    cte.Id = inf.atributo("Id");
    cte.chave = chaveDoId(cte.Id);

    const NoXml ide = inf.filho("ide");
    cte.mod = ide.texto("mod");
    cte.nCT = ide.texto("nCT");
    cte.serie = ide.texto("serie");
    cte.emissao = leDataHoraDocumento(ide.texto("dhEmi"));
    cte.forPag = ide.texto("forPag");

    // The 2.00 names toma03 and toma04 are tried only when the later names are absent.
    NoXml toma3 = ide.filho("toma3");
    if (!toma3) toma3 = ide.filho("toma03");
    NoXml toma4 = ide.filho("toma4");
    if (!toma4) toma4 = ide.filho("toma04");
    if (!toma4 && !toma3) {
        // CT-e OS: the payer is a party block of infCte.
        const NoXml tomaOS = inf.filho("toma");
        // A toma without xNome is not taken as the payer, so toma stays empty.
        if (tomaOS && tomaOS.filho("xNome")) toma4 = tomaOS;
    }
    // When both are present, toma4 wins, and toma becomes "4" whatever toma3 says.
    if (toma4) {
        cte.toma.assign(1, '4');  // not = "4": GCC 12 warns falsely (-Wrestrict)
        cte.toma4 = leParticipante(toma4, "enderToma");
    } else if (toma3) {
        cte.toma = toma3.texto("toma");
    }

    cte.emit = leParticipante(inf.filho("emit"), "enderEmit");
    cte.rem = leParticipante(inf.filho("rem"), "enderReme");
    cte.exped = leParticipante(inf.filho("exped"), "enderExped");
    cte.receb = leParticipante(inf.filho("receb"), "enderReceb");
    cte.dest = leParticipante(inf.filho("dest"), "enderDest");

    cte.vTPrest = inf.texto("vPrest/vTPrest");
    cte.vRec = inf.texto("vPrest/vRec");

    const NoXml infDoc = inf.filho("infCTeNorm/infDoc");
    const NoXml origemChaves = infDoc ? infDoc : inf.filho("rem");
    // Only infNFe keys go to chavesNFe, and an empty chave is skipped. leImpressao lists every
    // document group in documentos separately.
    for (const NoXml& infNFe : origemChaves.filhos("infNFe")) {
        std::string chave = infNFe.texto("chave");
        if (!chave.empty()) cte.chavesNFe.push_back(std::move(chave));
    }

    leImpressao(inf, ide, cte);

    if (protocolo) {
        // protocolo may already be the stray infProt itself; otherwise its infProt child holds the
        // fields.
        const NoXml infProt =
            protocolo.nomeLocal() == "infProt" ? protocolo : protocolo.filho("infProt");
        cte.dhRecbto = infProt.texto("dhRecbto");
        cte.nProt = infProt.texto("nProt");
        cte.cStat = infProt.texto("cStat");
        cte.protocoloXml = protocolo.xml();
    }
    return cte;
}

}  // namespace

const Participante& CTe::tomador() const {
    // presente is true only when leParticipante found the element, and toma is set to "4" only in
    // that case, so code "4" always resolves here. An unknown or empty code gives
    // kSemParticipante.
    if (toma4.presente) return toma4;
    if (toma == "0") return rem;
    if (toma == "1") return exped;
    if (toma == "2") return receb;
    if (toma == "3") return dest;
    return kSemParticipante;
}

std::vector<CTe> leCTe(const DocumentoXml& documento) {
    std::vector<CTe> conhecimentos;
    const NoXml raiz = documento.raiz();
    const std::string nome = raiz.nomeLocal();
    auto junta = [&conhecimentos](NoXml elementoCTe, NoXml protCTe) {
        if (auto cte = leUmCTe(elementoCTe, protCTe)) conhecimentos.push_back(std::move(*cte));
    };
    if (nome == "CTe" || nome == "CTeOS") {
        junta(raiz, NoXml());
    } else if (nome == "cteProc" || nome == "cteOSProc") {
        NoXml protocolo = raiz.filho("protCTe");
        // A protCTe without its own infProt gives way to an infProt standing directly under the
        // root.
        if (!protocolo.filho("infProt") && raiz.filho("infProt")) protocolo = raiz.filho("infProt");
        // cteProc carries a CTe and cteOSProc a CTeOS. Elements appended after protCTe are not
        // looked at.
        junta(raiz.filho(nome == "cteProc" ? "CTe" : "CTeOS"), protocolo);
    } else if (nome == "enviCTe") {
        // Each CTe of a batch is read without a protocol. Any other root yields an empty vector.
        for (const NoXml& elementoCTe : raiz.filhos("CTe")) junta(elementoCTe, NoXml());
    }
    return conhecimentos;
}

bool cteCanceladoNoArquivo(const DocumentoXml& documento) {
    const NoXml raiz = documento.raiz();
    if (raiz.nomeLocal() != "cteProc" && raiz.nomeLocal() != "cteOSProc") return false;
    if (raiz.texto("protCTe/infProt/cStat") == "101") return true;
    // Besides the protocol's own status, every other child is searched for a retEventoCTe, either
    // the child itself or one nested inside it. The first cancellation found settles the answer.
    for (const NoXml& anexo : raiz.filhos()) {
        const std::string nome = anexo.nomeLocal();
        if (nome == "CTe" || nome == "CTeOS" || nome == "protCTe") continue;
        const NoXml retorno = nome == "retEventoCTe" ? anexo : anexo.descendente("retEventoCTe");
        const std::string cStat = retorno.texto("infEvento/cStat");
        if (retorno.texto("infEvento/tpEvento") == "110111" && (cStat == "135" || cStat == "155"))
            return true;
    }
    return false;
}

std::vector<CTe> leCTe(std::string_view bytes) {
    return leCTe(DocumentoXml::analisa(bytes));
}

}  // namespace fiscora
