#include "nfe.h"

#include <optional>

#include "fiscal/chave_acesso.h"

namespace fiscora {
namespace {

// `protocolo` is protNFe, or an infProt that a broken writer left beside
// an empty protNFe.
std::optional<NFe> leUmaNFe(NoXml elementoNFe, NoXml protocolo) {
    const NoXml inf = elementoNFe.filho("infNFe");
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

    nfe.emit = leParticipante(inf.filho("emit"), "enderEmit");
    nfe.dest = leParticipante(inf.filho("dest"), "enderDest");
    nfe.vNF = inf.texto("total/ICMSTot/vNF");
    nfe.placa = inf.texto("transp/veicTransp/placa");

    if (protocolo) {
        const NoXml infProt =
            protocolo.nomeLocal() == "infProt" ? protocolo : protocolo.filho("infProt");
        nfe.nProt = infProt.texto("nProt");
        nfe.cStat = infProt.texto("cStat");
        nfe.protocoloXml = protocolo.xml();
    }

    for (const NoXml& det : inf.filhos("det")) nfe.itens.push_back(leItemNFe(det));
    return nfe;
}

}  // namespace

std::vector<NFe> leNFe(const DocumentoXml& documento) {
    std::vector<NFe> notas;
    const NoXml raiz = documento.raiz();
    const std::string nome = raiz.nomeLocal();
    auto junta = [&notas](NoXml elementoNFe, NoXml protNFe) {
        if (auto nfe = leUmaNFe(elementoNFe, protNFe)) notas.push_back(std::move(*nfe));
    };
    if (nome == "NFe") {
        junta(raiz, NoXml());
    } else if (nome == "nfeProc") {
        // Whatever follows protNFe (a retEvento some tools append) is not
        // part of the document.
        NoXml protocolo = raiz.filho("protNFe");
        if (!protocolo.filho("infProt") && raiz.filho("infProt")) protocolo = raiz.filho("infProt");
        junta(raiz.filho("NFe"), protocolo);
    } else if (nome == "enviNFe") {
        for (const NoXml& elementoNFe : raiz.filhos("NFe")) junta(elementoNFe, NoXml());
    }
    return notas;
}

std::vector<NFe> leNFe(std::string_view bytes) {
    return leNFe(DocumentoXml::analisa(bytes));
}

}  // namespace fiscora
