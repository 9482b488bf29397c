#include "cte.h"

#include <optional>

#include "fiscal/chave_acesso.h"

namespace fiscora {
namespace {

const Participante kSemParticipante{};

// `protocolo` is protCTe, or an infProt that a broken writer left beside an
// empty protCTe.
std::optional<CTe> leUmCTe(NoXml elementoCTe, NoXml protocolo) {
    const NoXml inf = elementoCTe.filho("infCte");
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

    NoXml toma3 = ide.filho("toma3");
    if (!toma3) toma3 = ide.filho("toma03");
    NoXml toma4 = ide.filho("toma4");
    if (!toma4) toma4 = ide.filho("toma04");
    if (!toma4 && !toma3) {
        // CT-e OS: the payer is a party block of infCte.
        const NoXml tomaOS = inf.filho("toma");
        if (tomaOS && tomaOS.filho("xNome")) toma4 = tomaOS;
    }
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
    for (const NoXml& infNFe : origemChaves.filhos("infNFe")) {
        std::string chave = infNFe.texto("chave");
        if (!chave.empty()) cte.chavesNFe.push_back(std::move(chave));
    }

    if (protocolo) {
        const NoXml infProt =
            protocolo.nomeLocal() == "infProt" ? protocolo : protocolo.filho("infProt");
        cte.nProt = infProt.texto("nProt");
        cte.cStat = infProt.texto("cStat");
        cte.protocoloXml = protocolo.xml();
    }
    return cte;
}

}  // namespace

const Participante& CTe::tomador() const {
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
        if (!protocolo.filho("infProt") && raiz.filho("infProt")) protocolo = raiz.filho("infProt");
        junta(raiz.filho(nome == "cteProc" ? "CTe" : "CTeOS"), protocolo);
    } else if (nome == "enviCTe") {
        for (const NoXml& elementoCTe : raiz.filhos("CTe")) junta(elementoCTe, NoXml());
    }
    return conhecimentos;
}

std::vector<CTe> leCTe(std::string_view bytes) {
    return leCTe(DocumentoXml::analisa(bytes));
}

}  // namespace fiscora
