/*
 * Builds the distDFeInt 1.01 request from a PedidoDistribuicao, checking each field and throwing
 * ErroSoap Configuracao on bad input. It then validates the message against the schema and sends
 * it to the national distribution address for the environment. The retDistDFeInt answer is mapped
 * into ResultadoDistribuicao, with each docZip decoded on its own.
 */
#include "sefaz/servico_distribuicao.h"

#include "sefaz/campos_mensagem.h"
#include "sefaz/doc_zip.h"
#include "sefaz/erro_soap.h"
#include "sefaz/validador_schema.h"

namespace fiscora {
namespace {

// Checks shape only, with no check digits: 14 characters, the last two digits, the first twelve
// digits or uppercase A–Z. "12ABC345000195" passes; a lowercase letter, or a letter in the last
// two places, fails.
bool cnpjValido(std::string_view cnpj) {
    if (cnpj.size() != 14) return false;
    for (std::size_t i = 0; i < cnpj.size(); ++i) {
        const char c = cnpj[i];
        const bool digito = c >= '0' && c <= '9';
        // Letters only in the first twelve: the alphanumeric CNPJ.
        if (!digito && !(i < 12 && c >= 'A' && c <= 'Z')) return false;
    }
    return true;
}

// Left-pads 1 to 15 digits with zeros, so "123" becomes "000000000000123". Anything else throws,
// quoting at most 30 characters of the input.
std::string nsuCom15(std::string_view nsu) {
    if (!soDigitos(nsu, 1, 15)) {
        throw ErroSoap(FalhaSoap::Configuracao,
                       "NSU inválido: \"" + std::string(nsu.substr(0, 30)) + "\".");
    }
    return std::string(15 - nsu.size(), '0') + std::string(nsu);
}

// A two-digit text is kept when ufDoCodigo accepts it as a code. Otherwise codigoUf looks it up as
// an abbreviation, and if that also fails the call throws.
std::string cUFAutor(std::string_view uf) {
    if (soDigitos(uf, 2, 2) && ufDoCodigo(uf)) return std::string(uf);
    if (const auto codigo = codigoUf(uf)) return std::string(*codigo);
    throw ErroSoap(FalhaSoap::Configuracao,
                   "UF do interessado inválida: \"" + std::string(uf.substr(0, 10)) + "\".");
}

}  // namespace

std::string montaDistDFeInt(const PedidoDistribuicao& pedido, int ambiente) {
    std::string r = "<distDFeInt xmlns=\"";
    r += kEspacoNFe;
    r += "\" versao=\"1.01\"><tpAmb>";
    r += textoAmbiente(ambiente);
    r += "</tpAmb>";
    if (!pedido.ufAutor.empty()) r += "<cUFAutor>" + cUFAutor(pedido.ufAutor) + "</cUFAutor>";
    // CNPJ is tried first. An 11-digit text always fails its 14-character test and falls through
    // to the CPF branch.
    if (cnpjValido(pedido.cnpjCpf)) {
        r += "<CNPJ>" + pedido.cnpjCpf + "</CNPJ>";
    } else if (soDigitos(pedido.cnpjCpf, 11, 11)) {
        r += "<CPF>" + pedido.cnpjCpf + "</CPF>";
    } else {
        throw ErroSoap(FalhaSoap::Configuracao, "CNPJ ou CPF do interessado inválido: \"" +
                                                    pedido.cnpjCpf.substr(0, 20) + "\".");
    }
    switch (pedido.tipo) {
        case TipoDistribuicao::UltimoNSU:
            r += "<distNSU><ultNSU>" + nsuCom15(pedido.valor) + "</ultNSU></distNSU>";
            break;
        case TipoDistribuicao::NSU:
            r += "<consNSU><NSU>" + nsuCom15(pedido.valor) + "</NSU></consNSU>";
            break;
        case TipoDistribuicao::Chave:
            r += "<consChNFe><chNFe>" + std::string(exigeChave(pedido.valor, "NF-e")) +
                 "</chNFe></consChNFe>";
            break;
    }
    r += "</distDFeInt>";
    return r;
}

// Returns everything before the first '_'. A name without one is returned whole, since find gives
// npos.
std::string tipoDocumentoDistribuido(std::string_view schema) {
    return std::string(schema.substr(0, schema.find('_')));
}

ResultadoDistribuicao leRetornoDistribuicao(const NoXml& retorno) {
    ResultadoDistribuicao r;
    r.cStat = retorno.texto("cStat");
    r.xMotivo = retorno.texto("xMotivo");
    r.dhResp = retorno.texto("dhResp");
    r.ultNSU = retorno.texto("ultNSU");
    r.maxNSU = retorno.texto("maxNSU");
    for (const NoXml& doc : retorno.filho("loteDistDFeInt").filhos("docZip")) {
        DocumentoDistribuido d;
        d.nsu = doc.atributo("NSU");
        d.schema = doc.atributo("schema");
        // A bad docZip is recorded on its own document and the loop goes on, so ultNSU and the
        // other documents still reach the caller.
        try {
            d.xml = decodificaDocZip(doc.texto());
        } catch (const ErroDocZip& e) {
            d.erro = e.what();
        }
        r.documentos.push_back(std::move(d));
    }
    r.xmlRetorno = retorno.xml();
    return r;
}

ResultadoDistribuicao consultaDistribuicao(const ClienteSoap& cliente, const ServicoSefaz& servico,
                                           const EnderecosSefaz& enderecos,
                                           const PedidoDistribuicao& pedido) {
    const std::string mensagem = montaDistDFeInt(pedido, servico.ambiente);
    const std::string endereco = enderecos.distribuicaoNFe(servico.ambiente);
    validaMensagemSchema(mensagem, servico.pastaSchemas, "distDFeInt_v1.01.xsd");
    const RetornoSoap retorno = cliente.chama(endereco, kOperacaoDistribuicaoNFe, mensagem);
    ResultadoDistribuicao r = leRetornoDistribuicao(retorno.retorno());
    r.endereco = endereco;
    return r;
}

}  // namespace fiscora
