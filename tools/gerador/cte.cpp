// The CT-e 4.00 writer: cteProc with one road CTe and its protCTe.

#include <stdexcept>

#include "cadastro_ficticio.h"
#include "cnpj_alfanumerico.h"
#include "comum.h"
#include "gerador_documentos.h"
#include "valores.h"

namespace fiscora::gerador {
namespace {

// CT-e addresses put the CEP before the state, unlike NF-e ones.
void enderecoCTe(EscritorXml& xml, std::string_view grupo, const Endereco& endereco, bool comPais) {
    // municipio is dereferenced without a check; every Endereco in this file comes from
    // sorteiaEndereco, which always sets it. comPais true writes the country pair, false writes
    // the phone instead, which is what the emitter uses.
    xml.abre(grupo);
    xml.elemento("xLgr", endereco.logradouro);
    xml.elemento("nro", endereco.numero);
    xml.elemento("xBairro", endereco.bairro);
    xml.elemento("cMun", endereco.municipio->codigo);
    xml.elemento("xMun", endereco.municipio->nome);
    xml.elemento("CEP", endereco.cep);
    xml.elemento("UF", endereco.municipio->uf);
    if (comPais) {
        xml.elemento("cPais", "1058");
        xml.elemento("xPais", "Brasil");
    } else {
        xml.elemento("fone", endereco.fone);
    }
    xml.fecha();
}

// Writes CNPJ, IE and name. Every party here comes from empresa, so there is no CPF branch.
void parte(EscritorXml& xml, std::string_view grupo, std::string_view grupoEndereco,
           const Parte& p) {
    xml.abre(grupo);
    xml.elemento("CNPJ", p.cnpj);
    xml.elemento("IE", p.ie);
    xml.elemento("xNome", p.nome);
    enderecoCTe(xml, grupoEndereco, p.endereco, true);
    xml.fecha();
}

// Runs first in geraCTe, so a bad option throws before the function draws or writes anything.
void validaOpcoes(const OpcoesCTe& opcoes) {
    // 0..3 go into toma3 as given; 4 selects toma4 with a drawn party.
    if (opcoes.tomador < 0 || opcoes.tomador > 4)
        throw std::invalid_argument("tomador fora de 0..4");
    for (const auto* cnpj :
         {&opcoes.cnpjEmitente, &opcoes.cnpjRemetente, &opcoes.cnpjDestinatario}) {
        // An empty CNPJ is allowed and means one is drawn. Only the shape is checked, not the
        // check digits.
        if (!cnpj->empty() && !formatoCnpj(*cnpj))
            throw std::invalid_argument("CNPJ inválido: " + *cnpj);
    }
    for (const auto& chave : opcoes.chavesNFe) {
        // Only the length of each key is checked.
        if (chave.size() != 44)
            throw std::invalid_argument("chave de NF-e sem 44 caracteres: " + chave);
    }
    // The key writes the series with width 3, so 0..999 keeps it at three characters.
    if (opcoes.serie < 0 || opcoes.serie > 999) throw std::invalid_argument("série fora de 0..999");
}

}  // namespace

DocumentoGerado GeradorDocumentos::geraCTe(const OpcoesCTe& opcoes) {
    validaOpcoes(opcoes);
    const std::uint32_t numero = proximoNumero(opcoes.numero);
    const auto emissao = dataEmissao(opcoes.emissao);
    const bool alfa = opcoes.alfanumerico;
    // The six parties are drawn in this fixed order before the key code, and reordering them
    // changes everything drawn later for a seed. Only emitter, sender and recipient can be fixed
    // through the options.
    const Parte emitente = empresa(opcoes.cnpjEmitente, alfa, "Transportes");
    const Parte remetente = empresa(opcoes.cnpjRemetente, alfa);
    const Parte expedidor = empresa("", alfa, "Logística");
    const Parte recebedor = empresa("", alfa, "Armazéns Gerais");
    const Parte destinatario = empresa(opcoes.cnpjDestinatario, alfa);
    const Parte tomador = empresa("", alfa);
    // cUF is the first two characters of the emitter's municipality code; both the key and ide use
    // it.
    const std::string_view cUF = emitente.endereco.municipio->codigo.substr(0, 2);
    // Start and end come from the sender's and recipient's municipalities. Whether their states
    // match selects both the CFOP and the ICMS rate below.
    const Municipio& inicio = *remetente.endereco.municipio;
    const Municipio& fim = *destinatario.endereco.municipio;

    const std::string codigo = sorteiaDigitos(aleatorio_, 8);
    DocumentoGerado documento;
    documento.chave =
        montaChave(cUF, emissao, emitente.cnpj, "57", opcoes.serie, numero, '1', codigo);
    // Id is "CTe" plus the 44-character key; the signature's Reference points to it.
    const std::string id = "CTe" + documento.chave;
    const Momento momento = sorteiaMomento(aleatorio_, emissao);

    EscritorXml xml;
    xml.declaracao();
    xml.abre("cteProc")
        .atributo("xmlns", "http://www.portalfiscal.inf.br/cte")
        .atributo("versao", "4.00");
    xml.abre("CTe").atributo("xmlns", "http://www.portalfiscal.inf.br/cte");
    xml.abre("infCte").atributo("versao", "4.00").atributo("Id", id);

    xml.abre("ide");
    xml.elemento("cUF", cUF);
    xml.elemento("cCT", codigo);
    xml.elemento("CFOP", inicio.uf == fim.uf ? "5353" : "6353");
    xml.elemento("natOp", "Prestação de serviço de transporte");
    xml.elemento("mod", "57");
    xml.elemento("serie", std::to_string(opcoes.serie));
    xml.elemento("nCT", std::to_string(numero));
    xml.elemento("dhEmi", dataHora(momento));
    xml.elemento("tpImp", "1");
    xml.elemento("tpEmis", "1");
    // cDV repeats the last character of the key.
    xml.elemento("cDV", std::string(1, documento.chave.back()));
    xml.elemento("tpAmb", kAmbiente);
    xml.elemento("tpCTe", "0");
    xml.elemento("procEmi", "0");
    xml.elemento("verProc", kVersaoAplicativo);
    xml.elemento("cMunEnv", emitente.endereco.municipio->codigo);
    xml.elemento("xMunEnv", emitente.endereco.municipio->nome);
    xml.elemento("UFEnv", emitente.endereco.municipio->uf);
    xml.elemento("modal", "01");
    xml.elemento("tpServ", "0");
    xml.elemento("cMunIni", inicio.codigo)
        .elemento("xMunIni", inicio.nome)
        .elemento("UFIni", inicio.uf);
    xml.elemento("cMunFim", fim.codigo).elemento("xMunFim", fim.nome).elemento("UFFim", fim.uf);
    xml.elemento("retira", "1");
    xml.elemento("indIEToma", "1");
    // Only 4 writes a full party; any other value in 0..3 writes just its number.
    if (opcoes.tomador == 4) {
        xml.abre("toma4");
        xml.elemento("toma", "4");
        xml.elemento("CNPJ", tomador.cnpj);
        xml.elemento("IE", tomador.ie);
        xml.elemento("xNome", tomador.nome);
        enderecoCTe(xml, "enderToma", tomador.endereco, true);
        xml.fecha();
    } else {
        xml.abre("toma3").elemento("toma", std::to_string(opcoes.tomador)).fecha();
    }
    xml.fecha();  // ide

    xml.abre("emit");
    xml.elemento("CNPJ", emitente.cnpj);
    xml.elemento("IE", emitente.ie);
    xml.elemento("xNome", emitente.nome);
    enderecoCTe(xml, "enderEmit", emitente.endereco, false);
    xml.elemento("CRT", "3");
    xml.fecha();
    parte(xml, "rem", "enderReme", remetente);
    parte(xml, "exped", "enderExped", expedidor);
    parte(xml, "receb", "enderReceb", recebedor);
    parte(xml, "dest", "enderDest", destinatario);

    // Amounts are drawn as integers and written through decimal with two places. total feeds
    // vTPrest, vRec and vBC, so the three always agree.
    const std::int64_t fretePeso = aleatorio_.entre(5'000, 500'000);
    const std::int64_t pedagio = aleatorio_.entre(0, 5'000);
    const std::int64_t total = fretePeso + pedagio;
    xml.abre("vPrest");
    xml.elemento("vTPrest", decimal(total, 2));
    xml.elemento("vRec", decimal(total, 2));
    xml.abre("Comp")
        .elemento("xNome", "Frete peso")
        .elemento("vComp", decimal(fretePeso, 2))
        .fecha();
    xml.abre("Comp").elemento("xNome", "Pedágio").elemento("vComp", decimal(pedagio, 2)).fecha();
    xml.fecha();

    // The rate is 1800 when start and end share a state and 1200 otherwise, written with two
    // places and passed to aplicaAliquota.
    const std::int64_t aliquota = inicio.uf == fim.uf ? 1800 : 1200;
    xml.abre("imp").abre("ICMS").abre("ICMS00");
    xml.elemento("CST", "00");
    xml.elemento("vBC", decimal(total, 2));
    xml.elemento("pICMS", decimal(aliquota, 2));
    xml.elemento("vICMS", decimal(aplicaAliquota(total, aliquota), 2));
    xml.fecha().fecha().fecha();

    xml.abre("infCTeNorm");
    xml.abre("infCarga");
    xml.elemento("vCarga", decimal(aleatorio_.entre(100'000, 50'000'000), 2));
    xml.elemento("proPred", "Mercadorias diversas");
    xml.abre("infQ");
    xml.elemento("cUnid", "01").elemento("tpMed", "PESO BRUTO");
    xml.elemento("qCarga", decimal(aleatorio_.entre(10'000, 300'000'000), 4));
    xml.fecha();
    xml.fecha();  // infCarga
    // infDoc is written only when NF-e keys were given, with one infNFe per key in the given
    // order.
    if (!opcoes.chavesNFe.empty()) {
        xml.abre("infDoc");
        for (const auto& chave : opcoes.chavesNFe)
            xml.abre("infNFe").elemento("chave", chave).fecha();
        xml.fecha();
    }
    xml.abre("infModal").atributo("versaoModal", "4.00");
    xml.abre("rodo").elemento("RNTRC", sorteiaDigitos(aleatorio_, 8)).fecha();
    xml.fecha();
    xml.fecha();  // infCTeNorm
    xml.fecha();  // infCte

    xml.abre("infCTeSupl");
    xml.elemento("qrCodCTe", "https://dfe-portal.svrs.rs.gov.br/cte/qrCode?chCTe=" +
                                 documento.chave + "&tpAmb=" + std::string(kAmbiente));
    xml.fecha();

    // The digest is drawn once and used both in the signature and in the protocol's digVal.
    const std::string digest = sorteiaDigest(aleatorio_);
    escreveAssinaturaFicticia(xml, id, digest);
    // The signature closes CTe; the protocol is written after it, inside cteProc.
    xml.fecha();  // CTe

    documento.protocolo = sorteiaProtocolo(aleatorio_, cUF, emissao);
    // The receipt is 1 to 30 minutes after emission. Emission hours are 8..16, so minutosDepois
    // never reaches midnight and never throws here.
    const std::string recebimento =
        dataHora(minutosDepois(momento, static_cast<int>(aleatorio_.entre(1, 30))));
    escreveProtocoloAutorizacao(xml, {"protCTe", "chCTe", documento.chave, documento.protocolo,
                                      digest, recebimento, "Autorizado o uso do CT-e"});
    xml.fecha();  // cteProc

    documento.xml = xml.conclui();
    return documento;
}

}  // namespace fiscora::gerador
