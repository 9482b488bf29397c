#pragma once
// The national distribution of NF-e documents (NFeDistribuicaoDFe at the
// Ambiente Nacional, distDFeInt 1.01): by the last NSU seen, by one NSU, or
// by an access key; the answer's documents decoded from their docZip.

#include <string>
#include <string_view>
#include <vector>

#include "core/configuracao_sefaz.h"
#include "sefaz/cliente_soap.h"
#include "sefaz/enderecos_sefaz.h"

namespace fiscora {

enum class TipoDistribuicao {
    UltimoNSU,  // distNSU/ultNSU: everything after this NSU
    NSU,        // consNSU/NSU: that one document
    Chave,      // consChNFe/chNFe: the documents of one NF-e
};

struct PedidoDistribuicao {
    // UF of the interested party (abbreviation or IBGE code); sent as
    // cUFAutor. Empty leaves cUFAutor out (optional in the layout).
    std::string ufAutor;
    std::string cnpjCpf;  // 14 characters (CNPJ) or 11 digits (CPF)
    TipoDistribuicao tipo = TipoDistribuicao::UltimoNSU;
    // The NSU (up to 15 digits, padded here) or the access key.
    std::string valor;
};

struct DocumentoDistribuido {
    std::string nsu;
    std::string schema;  // e.g. "resNFe_v1.01.xsd", "procNFe_v4.00.xsd"
    std::string xml;     // the document, inflated; empty when `erro` says why
    std::string erro;    // why this docZip could not be read; empty when it was
};

struct ResultadoDistribuicao {
    std::string cStat;  // 137 nothing found, 138 documents, 656 misuse, ...
    std::string xMotivo;
    std::string dhResp;
    std::string ultNSU;
    std::string maxNSU;
    std::vector<DocumentoDistribuido> documentos;
    std::string xmlRetorno;  // the retDistDFeInt element
    std::string endereco;
};

// The request message. Throws ErroSoap (Configuracao) for a malformed CNPJ,
// CPF, NSU, key, UF or environment.
std::string montaDistDFeInt(const PedidoDistribuicao& pedido, int ambiente);

// Throws ErroSoap or ErroEndereco. A docZip that cannot be decoded does not
// fail the call: its document carries the reason in `erro`, so the batch
// (and the NSU it reached) is not lost.
ResultadoDistribuicao consultaDistribuicao(const ClienteSoap& cliente, const ServicoSefaz& servico,
                                           const EnderecosSefaz& enderecos,
                                           const PedidoDistribuicao& pedido);

// Reading an answer already received (the retDistDFeInt element).
ResultadoDistribuicao leRetornoDistribuicao(const NoXml& retorno);

// The root element's name the schema name promises ("resNFe" for
// "resNFe_v1.01.xsd").
std::string tipoDocumentoDistribuido(std::string_view schema);

}  // namespace fiscora
