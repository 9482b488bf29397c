// The NF-e 4.00 writer: nfeProc with one NFe and its protNFe.

#include <stdexcept>

#include "cadastro_ficticio.h"
#include "cnpj_alfanumerico.h"
#include "comum.h"
#include "gerador_documentos.h"
#include "itens_nfe.h"
#include "valores.h"

namespace fiscora::gerador {
namespace {

constexpr int kMaximoItens = 990;

// Writes the address group named by `grupo`, dereferencing `municipio` three times, so every
// Endereco passed here needs a non-null municipio; the country fields are fixed.
void enderecoNFe(EscritorXml& xml, std::string_view grupo, const Endereco& endereco) {
    xml.abre(grupo);
    xml.elemento("xLgr", endereco.logradouro);
    xml.elemento("nro", endereco.numero);
    xml.elemento("xBairro", endereco.bairro);
    xml.elemento("cMun", endereco.municipio->codigo);
    xml.elemento("xMun", endereco.municipio->nome);
    xml.elemento("UF", endereco.municipio->uf);
    xml.elemento("CEP", endereco.cep);
    xml.elemento("cPais", "1058");
    xml.elemento("xPais", "Brasil");
    xml.elemento("fone", endereco.fone);
    xml.fecha();
}

// Runs before anything is generated, and each failure throws std::invalid_argument quoting the
// rejected value; empty CNPJ, destinatário and placa strings skip their checks.
void validaOpcoes(const OpcoesNFe& opcoes) {
    if (opcoes.itens < 1 || opcoes.itens > kMaximoItens) {
        throw std::invalid_argument("uma NF-e tem de 1 a 990 itens");
    }
    if (!opcoes.cnpjEmitente.empty() && !formatoCnpj(opcoes.cnpjEmitente)) {
        throw std::invalid_argument("CNPJ do emitente inválido: " + opcoes.cnpjEmitente);
    }
    const auto& dest = opcoes.destinatario;
    // The destinatário passes as a CNPJ format or as exactly 11 digits, the CPF form:
    // "12345678901" passes, while "1234567890X" fails both tests.
    if (!dest.empty() && !formatoCnpj(dest) &&
        !(dest.size() == 11 && dest.find_first_not_of("0123456789") == std::string::npos)) {
        throw std::invalid_argument("CNPJ/CPF do destinatário inválido: " + dest);
    }
    // "ABC1234" passes, while "abc1234" fails on the lowercase letters and "ABC123" fails on
    // length.
    if (!opcoes.placa.empty() &&
        (opcoes.placa.size() != 7 ||
         opcoes.placa.find_first_not_of("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ") !=
             std::string::npos)) {
        throw std::invalid_argument("placa deve ter 7 letras maiúsculas ou dígitos: " +
                                    opcoes.placa);
    }
    if (opcoes.serie < 0 || opcoes.serie > 999) throw std::invalid_argument("série fora de 0..999");
    if (opcoes.tipoOperacao != '0' && opcoes.tipoOperacao != '1') {
        throw std::invalid_argument("tipo de operação deve ser 0 ou 1");
    }
}

}  // namespace

DocumentoGerado GeradorDocumentos::geraNFe(const OpcoesNFe& opcoes) {
    validaOpcoes(opcoes);
    const std::uint32_t numero = proximoNumero(opcoes.numero);
    const auto emissao = dataEmissao(opcoes.emissao);
    const Parte emitente = empresa(opcoes.cnpjEmitente, opcoes.alfanumerico);
    // An 11-character destinatário, or an empty one with destinatarioCpf set, gives a person;
    // anything else gives a company, with the emitente's CNPJ also passed to empresa.
    const Parte dest =
        opcoes.destinatario.size() == 11 || (opcoes.destinatario.empty() && opcoes.destinatarioCpf)
            ? sorteiaPessoa(aleatorio_, opcoes.destinatario)
            : empresa(opcoes.destinatario, opcoes.alfanumerico, {}, emitente.cnpj);
    // cUF is the first two characters of the emitente's municipality code and is reused in the key
    // and the protocol.
    const std::string_view cUF = emitente.endereco.municipio->codigo.substr(0, 2);
    // Drives idDest, 2 versus 1, and is handed to ItensNFe.
    const bool interestadual = emitente.endereco.municipio->uf != dest.endereco.municipio->uf;

    // The numeric code must differ from the number, or SEFAZ refuses the note.
    std::string codigo = sorteiaDigitos(aleatorio_, 8);
    // With numero 123 the comparison text is "00000123"; if the draw matched, the first digit
    // becomes '9', or '1' when it already was '9', so the two always differ.
    if (codigo == comZeros(numero % 100'000'000, 8)) codigo[0] = codigo[0] == '9' ? '1' : '9';

    DocumentoGerado documento;
    // The key is built before any XML because the Id attribute, cDV and the protocol all reuse it.
    documento.chave =
        montaChave(cUF, emissao, emitente.cnpj, "55", opcoes.serie, numero, '1', codigo);
    const std::string id = "NFe" + documento.chave;
    const Momento momento = sorteiaMomento(aleatorio_, emissao);

    EscritorXml xml;
    xml.declaracao();
    xml.abre("nfeProc")
        .atributo("xmlns", "http://www.portalfiscal.inf.br/nfe")
        .atributo("versao", "4.00");
    xml.abre("NFe").atributo("xmlns", "http://www.portalfiscal.inf.br/nfe");
    xml.abre("infNFe").atributo("Id", id).atributo("versao", "4.00");

    xml.abre("ide");
    xml.elemento("cUF", cUF);
    xml.elemento("cNF", codigo);
    xml.elemento("natOp", "Venda de mercadoria");
    xml.elemento("mod", "55");
    xml.elemento("serie", std::to_string(opcoes.serie));
    xml.elemento("nNF", std::to_string(numero));
    xml.elemento("dhEmi", dataHora(momento));
    xml.elemento("tpNF", std::string(1, opcoes.tipoOperacao));
    xml.elemento("idDest", interestadual ? "2" : "1");
    xml.elemento("cMunFG", emitente.endereco.municipio->codigo);
    xml.elemento("tpImp", "1");
    xml.elemento("tpEmis", "1");
    // cDV repeats the key's last character.
    xml.elemento("cDV", std::string(1, documento.chave.back()));
    xml.elemento("tpAmb", kAmbiente);
    xml.elemento("finNFe", "1");
    // Only a CPF destinatário is marked as a final consumer.
    xml.elemento("indFinal", dest.cpf.empty() ? "0" : "1");
    xml.elemento("indPres", "1");
    xml.elemento("procEmi", "0");
    xml.elemento("verProc", kVersaoAplicativo);
    xml.fecha();

    xml.abre("emit");
    xml.elemento("CNPJ", emitente.cnpj);
    xml.elemento("xNome", emitente.nome);
    enderecoNFe(xml, "enderEmit", emitente.endereco);
    xml.elemento("IE", emitente.ie);
    xml.elemento("CRT", "3");
    xml.fecha();

    xml.abre("dest");
    if (dest.cpf.empty()) {
        xml.elemento("CNPJ", dest.cnpj);
    } else {
        xml.elemento("CPF", dest.cpf);
    }
    xml.elemento("xNome", dest.nome);
    enderecoNFe(xml, "enderDest", dest.endereco);
    // A company destinatário declares an IE, while a person gets indIEDest 9 with no IE element.
    if (dest.cpf.empty()) {
        xml.elemento("indIEDest", "1").elemento("IE", dest.ie);
    } else {
        xml.elemento("indIEDest", "9");
    }
    xml.fecha();

    // ItensNFe writes into the same writer; total() must follow every item() call, and valorNota()
    // is read later for the payment.
    ItensNFe itens(aleatorio_, xml, interestadual);
    // One offset, drawn once, is shared by every item.
    const int deslocamento = static_cast<int>(aleatorio_.entre(0, 9));
    for (int i = 1; i <= opcoes.itens; ++i) itens.item(i, deslocamento);
    itens.total();

    xml.abre("transp");
    // Without a placa the freight mode is 9 with no vehicle; with one it is 0 and the vehicle
    // carries the emitente's UF.
    if (opcoes.placa.empty()) {
        xml.elemento("modFrete", "9");
    } else {
        xml.elemento("modFrete", "0");
        xml.abre("veicTransp").elemento("placa", opcoes.placa);
        xml.elemento("UF", emitente.endereco.municipio->uf).fecha();
    }
    xml.fecha();

    xml.abre("pag").abre("detPag");
    // valorNota() is in cents, so two decimals render it as reais.
    xml.elemento("tPag", "01").elemento("vPag", decimal(itens.valorNota(), 2));
    xml.fecha().fecha();
    xml.fecha();  // infNFe

    // The same digest goes into the signature and the protocol.
    const std::string digest = sorteiaDigest(aleatorio_);
    escreveAssinaturaFicticia(xml, id, digest);
    xml.fecha();  // NFe

    documento.protocolo = sorteiaProtocolo(aleatorio_, cUF, emissao);
    // The receipt time lies entre(1, 30) minutes after the emission moment.
    const std::string recebimento =
        dataHora(minutosDepois(momento, static_cast<int>(aleatorio_.entre(1, 30))));
    escreveProtocoloAutorizacao(xml, {"protNFe", "chNFe", documento.chave, documento.protocolo,
                                      digest, recebimento, "Autorizado o uso da NF-e"});
    // Each fecha() closes the most recent open element, so these closes must mirror the abre()
    // calls above.
    xml.fecha();  // nfeProc

    documento.xml = xml.conclui();
    return documento;
}

}  // namespace fiscora::gerador
