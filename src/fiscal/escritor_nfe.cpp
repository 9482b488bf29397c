/*
 * Builds the layout 4.00 NF-e XML from an NFe model through one EscritorXml, with one function per
 * group that opens its elements with abre and closes each with fecha, so the nesting stays
 * balanced. escreveNFe picks the root, and escreveInfNFe calls the group writers in the order
 * infNFe lists them, handing each item to escreveItemNFe. Where the model leaves a required field
 * empty, the writers fill it from ouZero, ou, parteDaChave or from rules drawn from other fields,
 * such as idDest and crt.
 */
#include "escritor_nfe.h"

#include <fmt/format.h>

#include "fiscal/escritor_nfe_itens.h"
#include "fiscal/escritor_xml.h"

namespace fiscora {
namespace {

// Written both on infNFe and on protNFe, and on nfeProc when there is a protocol.
constexpr std::string_view kVersao = "4.00";
constexpr std::string_view kZero = "0.00";
constexpr std::string_view kPagamentoNaoInformado = "Forma de pagamento não informada";

// Required amounts take this when empty; "" gives "0.00", while "12.50" is passed through
// unchanged.
std::string_view ouZero(const DecimalTexto& v) {
    return v.empty() ? kZero : std::string_view(v);
}

// Required codes take `padrao` when empty. This is used for tpAmb "1", indFinal "0", indPres "0"
// and cMunFG, which falls back to the issuer's city.
std::string_view ou(const std::string& v, std::string_view padrao) {
    return v.empty() ? padrao : std::string_view(v);
}

// A part of the access key; empty when the key is too short.
std::string parteDaChave(const NFe& nfe, std::size_t inicio, std::size_t tamanho) {
    // The offsets below (0, 20, 34, 35, 43) need a key of at least 44 characters for cDV. With a
    // 43-character key, cDV comes out empty while the earlier parts are still cut.
    return nfe.chave.size() >= inicio + tamanho ? nfe.chave.substr(inicio, tamanho) : "";
}

// Layout 4.00 writes every moment with its UTC offset.
std::string dataHoraUtc(const DataHoraDocumento& d) {
    // An unread date yields "", which elementoOpcional receives for dhSaiEnt.
    if (!d.lida) return {};
    // The offset is kept from the text only when its last six characters look like "±hh:mm". A
    // trailing 'Z' becomes "+00:00". Anything else, such as "2013-10-18", gets "-03:00", giving
    // "2013-10-18T00:00:00-03:00". "2018-08-06T10:41:00-03:00" has 25 characters and ends in
    // "-03:00", so its own offset is kept.
    std::string fuso = "-03:00";
    const std::string& t = d.texto;
    if (t.size() > 19 && t.back() == 'Z') {
        fuso = "+00:00";
    } else if (t.size() >= 25) {
        const std::string fim = t.substr(t.size() - 6);
        if ((fim[0] == '-' || fim[0] == '+') && fim[3] == ':') fuso = fim;
    }
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}{}", d.ano, d.mes, d.dia, d.hora,
                       d.minuto, d.segundo, fuso);
}

std::string idDest(const NFe& nfe) {
    // A value held in the model wins. Otherwise UF "EX" gives 3. An empty recipient UF, or one
    // equal to the issuer's, gives 1, and any other UF gives 2. For example, SP issuing to RJ
    // gives "2".
    if (!nfe.idDest.empty()) return nfe.idDest;
    const std::string& uf = nfe.dest.endereco.UF;
    if (uf == "EX") return "3";
    return uf.empty() || uf == nfe.emit.endereco.UF ? "1" : "2";
}

std::string crt(const NFe& nfe) {
    // Any single item with a CSOSN makes the whole note "1". Without CRT and without any CSOSN,
    // the result is "3".
    if (!nfe.CRT.empty()) return nfe.CRT;
    for (const ItemNFe& item : nfe.itens) {
        if (!item.icms.CSOSN.empty()) return "1";
    }
    return "3";
}

void escreveIde(EscritorXml& x, const NFe& nfe) {
    x.abre("ide");
    x.elemento("cUF", nfe.cUF.empty() ? parteDaChave(nfe, 0, 2) : nfe.cUF);
    std::string cNF = nfe.cNF.empty() ? parteDaChave(nfe, 35, 8) : nfe.cNF;
    // Left-pads with zeros to eight digits, so "1234" becomes "00001234". A longer value is
    // written unchanged.
    if (cNF.size() < 8) cNF.insert(0, 8 - cNF.size(), '0');
    x.elemento("cNF", cNF);
    x.elemento("natOp", nfe.natOp);
    x.elemento("mod", nfe.mod.empty() ? parteDaChave(nfe, 20, 2) : nfe.mod);
    x.elemento("serie", nfe.serie);
    x.elemento("nNF", nfe.nNF);
    x.elemento("dhEmi", dataHoraUtc(nfe.emissao));
    x.elementoOpcional("dhSaiEnt", dataHoraUtc(nfe.saidaEntrada));
    x.elemento("tpNF", nfe.tpNF);
    x.elemento("idDest", idDest(nfe));
    x.elemento("cMunFG", ou(nfe.cMunFG, nfe.emit.endereco.cMun));
    x.elemento("tpImp", nfe.tpImp);
    x.elemento("tpEmis", nfe.tpEmis.empty() ? parteDaChave(nfe, 34, 1) : nfe.tpEmis);
    x.elemento("cDV", parteDaChave(nfe, 43, 1));
    x.elemento("tpAmb", ou(nfe.tpAmb, "1"));
    x.elemento("finNFe", nfe.finNFe);
    x.elemento("indFinal", ou(nfe.indFinal, "0"));
    x.elemento("indPres", ou(nfe.indPres, "0"));
    x.elemento("procEmi", nfe.procEmi);
    x.elemento("verProc", nfe.verProc);
    // dhCont and xJust are written together or not at all. A readable contingency date with no
    // justification leaves both out.
    if (nfe.entradaContingencia.lida && !nfe.xJust.empty()) {
        x.elemento("dhCont", dataHoraUtc(nfe.entradaContingencia));
        x.elemento("xJust", nfe.xJust);
    }
    x.fecha();
}

void escreveEndereco(EscritorXml& x, std::string_view tag, const Participante& p) {
    const Endereco& e = p.endereco;
    x.abre(tag);
    x.elemento("xLgr", e.xLgr);
    // "S/N" is written only when there is a street. An address with neither street nor number
    // keeps nro empty.
    x.elemento("nro", e.nro.empty() && !e.xLgr.empty() ? "S/N" : std::string_view(e.nro));
    x.elementoOpcional("xCpl", p.xCpl);
    x.elemento("xBairro", e.xBairro);
    x.elemento("cMun", e.cMun);
    x.elemento("xMun", e.xMun);
    x.elemento("UF", e.UF);
    // CEP is passed to elemento only for the issuer's address. Recipients leave it to
    // elementoOpcional.
    if (tag == "enderEmit") {
        x.elemento("CEP", e.CEP);
    } else {
        x.elementoOpcional("CEP", e.CEP);
    }
    x.elementoOpcional("cPais", e.cPais);
    x.elementoOpcional("xPais", e.xPais);
    x.elementoOpcional("fone", p.fone);
    x.fecha();
}

void escreveEmitente(EscritorXml& x, const NFe& nfe) {
    const Participante& e = nfe.emit;
    x.abre("emit");
    // The CPF is used only when there is no CNPJ. With both empty, an empty CNPJ element is
    // requested.
    if (e.CNPJ.empty() && !e.CPF.empty()) {
        x.elemento("CPF", e.CPF);
    } else {
        x.elemento("CNPJ", e.CNPJ);
    }
    x.elemento("xNome", e.xNome);
    x.elementoOpcional("xFant", e.xFant);
    escreveEndereco(x, "enderEmit", e);
    x.elemento("IE", e.IE);
    x.elementoOpcional("IEST", e.IEST);
    x.elementoOpcional("IM", e.IM);
    x.elemento("CRT", crt(nfe));
    x.fecha();
}

void escreveDestinatario(EscritorXml& x, const Participante& d) {
    // A note whose model has no dest element gets no dest group at all.
    if (!d.presente) return;
    x.abre("dest");
    if (!d.CPF.empty() && d.CNPJ.empty()) {
        x.elemento("CPF", d.CPF);
    } else if (d.CNPJ.empty() && (!d.idEstrangeiro.empty() || d.endereco.UF == "EX")) {
        x.elemento("idEstrangeiro", d.idEstrangeiro);
    } else {
        x.elemento("CNPJ", d.CNPJ);
    }
    x.elementoOpcional("xNome", d.xNome);
    const Endereco& e = d.endereco;
    // The address group is written only if street, city or UF is present, so a dest with only a
    // name and document has no enderDest.
    if (!e.xLgr.empty() || !e.xMun.empty() || !e.UF.empty()) escreveEndereco(x, "enderDest", d);
    // The recipient's IE, "ISENTO" for an exempt contributor, none for
    // someone who is not a contributor.
    if (d.IE.empty()) {
        x.elemento("indIEDest", "9");
    } else if (d.IE == "ISENTO" || d.IE == "isento" || d.IE == "Isento") {
        x.elemento("indIEDest", "2");
    } else {
        x.elemento("indIEDest", "1");
        x.elemento("IE", d.IE);
    }
    x.elementoOpcional("IM", d.IM);
    x.fecha();
}

void escreveTotais(EscritorXml& x, const NFe& nfe) {
    const TotaisNFe& t = nfe.totais;
    x.abre("total");
    x.abre("ICMSTot");
    x.elemento("vBC", ouZero(t.vBC));
    x.elemento("vICMS", ouZero(t.vICMS));
    x.elemento("vICMSDeson", ouZero(t.vICMSDeson));
    // The three amounts for the destination UF go to elementoOpcional. Every other ICMSTot amount
    // is required and falls back to "0.00".
    x.elementoOpcional("vFCPUFDest", t.vFCPUFDest);
    x.elementoOpcional("vICMSUFDest", t.vICMSUFDest);
    x.elementoOpcional("vICMSUFRemet", t.vICMSUFRemet);
    x.elemento("vFCP", ouZero(t.vFCP));
    x.elemento("vBCST", ouZero(t.vBCST));
    x.elemento("vST", ouZero(t.vST));
    x.elemento("vFCPST", ouZero(t.vFCPST));
    x.elemento("vFCPSTRet", ouZero(t.vFCPSTRet));
    x.elemento("vProd", ouZero(t.vProd));
    x.elemento("vFrete", ouZero(t.vFrete));
    x.elemento("vSeg", ouZero(t.vSeg));
    x.elemento("vDesc", ouZero(t.vDesc));
    x.elemento("vII", ouZero(t.vII));
    x.elemento("vIPI", ouZero(t.vIPI));
    x.elemento("vIPIDevol", ouZero(t.vIPIDevol));
    x.elemento("vPIS", ouZero(t.vPIS));
    x.elemento("vCOFINS", ouZero(t.vCOFINS));
    x.elemento("vOutro", ouZero(t.vOutro));
    x.elemento("vNF", ouZero(nfe.vNF));
    // vTotTrib is written only when it is not zero, so "0.00" and "" both leave it out.
    if (!decimalZero(t.vTotTrib)) x.elemento("vTotTrib", t.vTotTrib);
    x.fecha();
    x.fecha();
}

bool volumeVazio(const VolumeNFe& v) {
    return v.qVol.empty() && v.esp.empty() && v.marca.empty() && v.nVol.empty() &&
           v.pesoL.empty() && v.pesoB.empty();
}

void escreveTransporte(EscritorXml& x, const NFe& nfe) {
    const TransporteNFe& t = nfe.transporte;
    x.abre("transp");
    x.elemento("modFrete", t.modFrete);
    // For the carrier, the CNPJ wins. The CPF is offered to elementoOpcional only when there is no
    // CNPJ.
    if (const Participante& c = t.transportadora; c.presente) {
        x.abre("transporta");
        if (!c.CNPJ.empty()) {
            x.elemento("CNPJ", c.CNPJ);
        } else {
            x.elementoOpcional("CPF", c.CPF);
        }
        x.elementoOpcional("xNome", c.xNome);
        x.elementoOpcional("IE", c.IE);
        x.elementoOpcional("xEnder", c.endereco.xLgr);
        x.elementoOpcional("xMun", c.endereco.xMun);
        x.elementoOpcional("UF", c.endereco.UF);
        x.fecha();
    }
    // The vehicle group depends on nfe.placa, not on a field of the transport block. Its UF and
    // RNTC come from the transport block.
    if (!nfe.placa.empty()) {
        x.abre("veicTransp");
        x.elemento("placa", nfe.placa);
        x.elementoOpcional("UF", t.ufVeiculo);
        x.elementoOpcional("RNTC", t.RNTC);
        x.fecha();
    }
    for (const VolumeNFe& v : t.volumes) {
        // Volumes whose six fields are all empty are skipped, so an empty volume in the model
        // never produces an empty vol.
        if (volumeVazio(v)) continue;
        x.abre("vol");
        x.elementoOpcional("qVol", v.qVol);
        x.elementoOpcional("esp", v.esp);
        x.elementoOpcional("marca", v.marca);
        x.elementoOpcional("nVol", v.nVol);
        x.elementoOpcional("pesoL", v.pesoL);
        x.elementoOpcional("pesoB", v.pesoB);
        x.fecha();
    }
    x.fecha();
}

void escreveCobranca(EscritorXml& x, const CobrancaNFe& c) {
    // A fat group exists when there is an invoice number or any non-zero amount. With nFat empty,
    // vOrig "0.00" and no duplicates, no cobr is written.
    const bool fatura =
        !c.nFat.empty() || !decimalZero(c.vOrig) || !decimalZero(c.vDesc) || !decimalZero(c.vLiq);
    if (!fatura && c.duplicatas.empty()) return;
    x.abre("cobr");
    if (fatura) {
        x.abre("fat");
        x.elementoOpcional("nFat", c.nFat);
        // Each pair carries a tag and a pointer to its amount. Zero or empty amounts inside fat
        // are left out rather than written as "0.00".
        for (const auto& [tag, v] : {std::pair{"vOrig", &c.vOrig}, std::pair{"vDesc", &c.vDesc},
                                     std::pair{"vLiq", &c.vLiq}}) {
            if (!decimalZero(*v)) x.elemento(tag, *v);
        }
        x.fecha();
    }
    for (const DuplicataNFe& d : c.duplicatas) {
        x.abre("dup");
        x.elementoOpcional("nDup", d.nDup);
        x.elementoOpcional("dVenc", d.dVenc);
        x.elemento("vDup", ouZero(d.vDup));
        x.fecha();
    }
    x.fecha();
}

void escrevePagamento(EscritorXml& x, const NFe& nfe) {
    x.abre("pag");
    // pag is required, so a model without payments gets one detPag of type 99 worth vNF, or "0.00"
    // if vNF is empty. indPag is copied only when it is "0" or "1".
    if (nfe.pagamentos.empty()) {
        x.abre("detPag");
        if (nfe.indPag == "0" || nfe.indPag == "1") x.elemento("indPag", nfe.indPag);
        x.elemento("tPag", "99");
        x.elemento("xPag", kPagamentoNaoInformado);
        x.elemento("vPag", ouZero(nfe.vNF));
        x.fecha();
    }
    for (const PagamentoNFe& p : nfe.pagamentos) {
        x.abre("detPag");
        x.elementoOpcional("indPag", p.indPag);
        x.elemento("tPag", p.tPag);
        x.elementoOpcional("xPag", p.xPag);
        x.elemento("vPag", ouZero(p.vPag));
        x.fecha();
    }
    x.fecha();
}

void escreveInformacoesAdicionais(EscritorXml& x, const NFe& nfe) {
    // infAdic is written only when it would hold something.
    if (nfe.infAdFisco.empty() && nfe.infCpl.empty() && nfe.observacoes.empty()) return;
    x.abre("infAdic");
    x.elementoOpcional("infAdFisco", nfe.infAdFisco);
    x.elementoOpcional("infCpl", nfe.infCpl);
    for (const ObservacaoNFe& o : nfe.observacoes) {
        x.abre("obsCont");
        // xCampo is set right after abre, before xTexto, following the same pattern as the other
        // attributes in this file.
        x.atributo("xCampo", o.xCampo);
        x.elemento("xTexto", o.xTexto);
        x.fecha();
    }
    x.fecha();
}

void escreveInfNFe(EscritorXml& x, const NFe& nfe) {
    x.abre("infNFe");
    x.atributo("versao", kVersao);
    // Without a stored Id, the Id is "NFe" followed by the access key.
    x.atributo("Id", nfe.Id.empty() ? "NFe" + nfe.chave : nfe.Id);
    escreveIde(x, nfe);
    escreveEmitente(x, nfe);
    escreveDestinatario(x, nfe.dest);
    for (std::size_t i = 0; i < nfe.itens.size(); ++i) escreveItemNFe(x, nfe.itens[i], i + 1);
    escreveTotais(x, nfe);
    escreveTransporte(x, nfe);
    escreveCobranca(x, nfe.cobranca);
    escrevePagamento(x, nfe);
    escreveInformacoesAdicionais(x, nfe);
    x.fecha();
}

void escreveProtocolo(EscritorXml& x, const NFe& nfe) {
    x.abre("protNFe");
    x.atributo("versao", kVersao);
    x.abre("infProt");
    x.elemento("tpAmb", ou(nfe.tpAmb, "1"));
    x.elemento("verAplic", nfe.verAplic);
    x.elemento("chNFe", nfe.chave);
    // dhRecbto is re-read so that it gets an offset like the other dates. Text that cannot be read
    // is written exactly as stored.
    const DataHoraDocumento recebimento = leDataHoraDocumento(nfe.dhRecbto);
    x.elemento("dhRecbto", recebimento.lida ? dataHoraUtc(recebimento) : nfe.dhRecbto);
    x.elemento("nProt", nfe.nProt);
    x.elementoOpcional("digVal", nfe.digVal);
    x.elemento("cStat", nfe.cStat);
    x.elemento("xMotivo", nfe.xMotivo);
    x.fecha();
    x.fecha();
}

}  // namespace

std::string escreveNFe(const NFe& nfe, std::string_view comentario) {
    EscritorXml x;
    if (!comentario.empty()) x.comentario(comentario);
    // With a protocol, the namespace goes on nfeProc, which wraps NFe and protNFe. Without one,
    // the namespace goes on NFe itself. The same test decides below whether the outer fecha is
    // needed.
    if (nfe.temProtocolo()) {
        x.abre("nfeProc");
        x.atributo("xmlns", kNamespaceNFe);
        x.atributo("versao", kVersao);
        x.abre("NFe");
    } else {
        x.abre("NFe");
        x.atributo("xmlns", kNamespaceNFe);
    }
    escreveInfNFe(x, nfe);
    x.fecha();
    if (nfe.temProtocolo()) {
        escreveProtocolo(x, nfe);
        x.fecha();
    }
    return x.termina();
}

}  // namespace fiscora
