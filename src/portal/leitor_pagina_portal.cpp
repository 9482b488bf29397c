#include "leitor_pagina_portal.h"

#include <algorithm>
#include <array>
#include <tuple>
#include <utility>

#include "core/arquivo_inteiro.h"
#include "core/digitos.h"
#include "fiscal/analise_xml.h"
#include "portal/campos_pagina_portal.h"
#include "fiscal/chave_acesso.h"
#include "fiscal/escritor_nfe.h"
#include "portal/itens_pagina_portal.h"

namespace fiscora {
namespace {

DecimalTexto dinheiro(const TrechoPagina& t, std::string_view rotulo) {
    return numeroPagina(t.valor(rotulo), CasasDecimais::Moeda);
}

std::string codigo(const TrechoPagina& t, std::string_view rotulo, std::string_view validos) {
    return codigoPagina(t.valor(rotulo, 1), validos);
}

// The page's sections follow one another in a fixed order. Each cut gives
// the text from the current title up to the next one, which becomes the
// current title; a title that does not follow gives nothing and the
// position stays.
class Secoes {
public:
    explicit Secoes(const TrechoPagina& pagina) : pagina_(pagina) {}

    TrechoPagina ate(std::string_view titulo, bool avanca = true) {
        const std::size_t p = pagina_.posicao(titulo, posicao_);
        if (p == TrechoPagina::npos) return {};
        TrechoPagina trecho = pagina_.parte(posicao_, p);
        if (avanca) posicao_ = p;
        return trecho;
    }

    TrechoPagina resto() const { return pagina_.parte(posicao_); }

private:
    const TrechoPagina& pagina_;
    std::size_t posicao_ = 0;
};

// A clock time "hh:mm:ss" whose first digit is the `inicio`th character of
// the value, and the UTC offset written right after it; empty when there is
// none there.
std::string horaEm(std::string_view valor, std::size_t inicio) {
    const auto parte = [valor](std::size_t de, std::size_t quantos) {
        return caracteresPagina(valor, de, quantos);
    };
    const std::string h = parte(inicio, 2);
    const std::string m = parte(inicio + 3, 2);
    const std::string s = parte(inicio + 6, 2);
    if (h.size() != 2 || m.size() != 2 || s.size() != 2 || !soDigitos(h) || !soDigitos(m) ||
        !soDigitos(s) || std::stoi(h) > 23 || std::stoi(m) > 59 || std::stoi(s) > 59) {
        return {};
    }
    std::string hora = h + ":" + m + ":" + s;
    const std::string fuso = parte(inicio + 8, 6);
    if (fuso.size() == 6 && (fuso[0] == '-' || fuso[0] == '+') && fuso[3] == ':' &&
        soDigitos(fuso.substr(1, 2)) && soDigitos(fuso.substr(4, 2))) {
        hora += fuso;
    }
    return hora;
}

// A date "dd/mm/yyyy", and with `comHora` the time the page writes after
// it: at the 12th character ("01/02/2020 10:11:12"), else the 14th, else
// the 15th ("01/02/2020 às 10:11:12"), the first that reads; without one
// the date alone. Throws ErroPaginaPortal for a date that does not convert.
DataHoraDocumento dataHoraPagina(std::string_view valor, bool comHora) {
    std::string texto = dataPagina(valor);
    if (texto.empty()) return {};
    if (comHora) {
        for (const std::size_t inicio : std::array<std::size_t, 3>{12, 14, 15}) {
            if (const std::string hora = horaEm(valor, inicio); !hora.empty()) {
                texto += "T" + hora;
                break;
            }
        }
    }
    return leDataHoraDocumento(texto);
}

// The receipt of the authorisation ("04/02/2021 às 13:31:05-03:00"): only
// the digits, "/" and ":" kept, a blank put after the date, then read as a
// date and time. Throws ErroPaginaPortal when they do not convert.
std::string recebimentoPagina(std::string_view valor) {
    std::string t;
    for (const char c : valor) {
        if ((c >= '0' && c <= '9') || c == '/' || c == ':') t += c;
    }
    const auto invalida = [valor] {
        return ErroPaginaPortal("Data inválida. " + std::string(valor));
    };
    if (t.size() < 10) throw invalida();
    t.insert(10, " ");
    std::string data;
    try {
        data = dataPagina(t);
    } catch (const ErroPaginaPortal&) {
        throw invalida();
    }
    const std::string hora = horaEm(t, 12);
    if (hora.empty()) throw invalida();
    // The offset's sign went with the other characters: take it as written.
    std::string fuso;
    const std::string_view aparado = aparaPagina(valor);
    if (aparado.size() >= 6) {
        const std::string_view fim = aparado.substr(aparado.size() - 6);
        if ((fim[0] == '-' || fim[0] == '+') && fim[3] == ':') fuso = fim;
    }
    return data + "T" + hora.substr(0, 8) + fuso;
}

// "RUA DAS FLORES, 123,": the street before the first comma; the number in
// the 30 characters after it, trimmed, a final comma removed. An address
// without a comma is all street.
std::pair<std::string, std::string> divideEndereco(std::string_view endereco) {
    const std::size_t virgula = endereco.find(',');
    if (virgula == std::string_view::npos) return {std::string(aparaPagina(endereco)), ""};
    std::string numero(aparaPagina(caracteresPagina(endereco.substr(virgula + 1), 1, 30)));
    if (!numero.empty() && numero.back() == ',') numero.pop_back();
    return {std::string(aparaPagina(endereco.substr(0, virgula))),
            std::string(aparaPagina(numero))};
}

// A CEP read as a number and written back with its eight digits.
std::string cepPagina(std::string_view valor) {
    std::string cep = inteiroPagina(valor);
    if (cep.empty() || cep == "0") return {};
    if (cep.size() < 8) cep.insert(0, 8 - cep.size(), '0');
    return cep;
}

// Issuer and recipient: the same labels, the UF's aside. A party takes its
// CNPJ, or its CPF when it shows none.
Participante leParte(const TrechoPagina& t, std::string_view rotuloUf) {
    Participante p;
    p.CNPJ = digitosELetrasPagina(t.valor("CNPJ"));
    if (p.CNPJ.empty()) p.CPF = digitosPagina(t.valor("CPF"));
    p.xNome = t.valor("Nome / Razão Social");
    p.IE = t.valor("Inscrição Estadual");
    std::tie(p.endereco.xLgr, p.endereco.nro) = divideEndereco(t.valor("Endereço"));
    p.endereco.xBairro = t.valor("Bairro / Distrito");
    p.endereco.CEP = cepPagina(t.valor("CEP"));
    // "3550308 - SAO PAULO": the code, then the name from the 10th character.
    p.endereco.cMun = t.valor("Município", 7);
    p.endereco.xMun = aparaPagina(caracteresPagina(t.valor("Município"), 10, 60));
    p.endereco.UF = t.valor(rotuloUf);
    p.fone = digitosPagina(t.valor("Telefone"));
    // "1058 - BRASIL".
    const std::string pais = t.valor("País", 4);
    p.endereco.cPais = soDigitos(pais) ? inteiroPagina(pais) : "1058";
    p.endereco.xPais = aparaPagina(caracteresPagina(t.valor("País"), 8, 60));
    p.presente = !p.CNPJ.empty() || !p.CPF.empty() || !p.xNome.empty() || !p.endereco.xLgr.empty();
    return p.presente ? p : Participante{};
}

void leCabecalho(const TrechoPagina& cabecalho, NFe& nfe) {
    nfe.chave = digitosELetrasPagina(cabecalho.valor("Chave de acesso"));
    nfe.Id = nfe.chave.empty() ? "" : "NFe" + nfe.chave;
    nfe.nNF = inteiroPagina(cabecalho.valor("Número"));
    nfe.versao = cabecalho.valor("Versão XML");
    // Key: cUF(2) AAMM(4) CNPJ(14) mod(2) serie(3) nNF(9) tpEmis(1) cNF(8) cDV(1).
    if (nfe.chave.size() == kTamanhoChave) {
        nfe.mod = nfe.chave.substr(20, 2);
        nfe.serie = inteiroPagina(nfe.chave.substr(22, 3));
        const std::string cNF = nfe.chave.substr(35, 8);
        nfe.cNF = soDigitos(cNF) ? cNF : "00000000";
    }
}

void leDadosNFe(const TrechoPagina& dados, const TrechoPagina& desdeDados, NFe& nfe) {
    if (const std::string n = inteiroPagina(dados.valor("Número")); !n.empty()) nfe.nNF = n;
    nfe.emissao = dataHoraPagina(dados.valor("Data de emissão"), true);
    nfe.saidaEntrada = nfe.versao == "2.00" || nfe.versao.empty()
                           ? dataHoraPagina(dados.valor("Data Saída/Entrada"), false)
                           : dataHoraPagina(dados.valor("Data/Hora Saída/Entrada"), true);
    nfe.vNF = dinheiro(dados, "ValorTotaldaNotaFiscal");
    nfe.procEmi = codigo(dados, "Processo", codigos_nfe::procEmi);
    nfe.verProc = dados.valor("Versão do Processo");
    nfe.tpImp = codigo(desdeDados, "Formato de Impressão DANFE", codigos_nfe::tpImp);
    nfe.tpEmis = codigo(dados, "Tipo de Emissão", codigos_nfe::tpEmis);
    nfe.finNFe = codigo(dados, "Finalidade", codigos_nfe::finNFe);
    nfe.natOp = dados.valor("Natureza da Operação");
    nfe.tpNF = codigo(dados, "Tipo da Operação", codigos_nfe::tpNF);
    nfe.indPag = codigo(dados, "Forma de Pagamento", codigos_nfe::indPag);

    // The authorisation event's row: "Autorização de Uso (Cód.: 110100) ",
    // its protocol, the moment of its receipt.
    nfe.digVal = dados.valor("Digest Value da NF-e");
    nfe.nProt = dados.valor("(Cód.: 110100) |&|");
    if (!nfe.nProt.empty()) {
        nfe.dhRecbto = recebimentoPagina(dados.valor(nfe.nProt + std::string(kSeparadorCelulas)));
    }
    if (caracteresPagina(dados.valor("Autorização de Uso "), 1, 14) == "(Cód.: 110100)") {
        nfe.cStat = "100";
        nfe.xMotivo = "Autorizado o uso da NF-e";
    }
    // The portal consults the production environment; the page names no
    // application for the protocol, so it is named after the page.
    nfe.tpAmb = "1";
    if (nfe.temProtocolo()) nfe.verAplic = "PORTAL";
}

void leEmitente(const TrechoPagina& t, NFe& nfe) {
    nfe.emit = leParte(t, "|UF");
    nfe.emit.xFant = t.valor("Nome Fantasia");
    nfe.emit.IEST = t.valor("Inscrição Estadual do Substituto Tributário");
    nfe.cUF = t.valor("Município", 2);
    nfe.cMunFG = t.valor("Município da Ocorrência do Fato Gerador do ICMS");
}

void leTotais(const TrechoPagina& t, NFe& nfe) {
    TotaisNFe& tot = nfe.totais;
    const bool antigo = paginaDeLayoutAntigo(nfe.versao);
    tot.vBC = dinheiro(t, "Base de Cálculo ICMS");
    tot.vICMS = dinheiro(t, "Valor do ICMS");
    tot.vBCST = dinheiro(t, "Base de Cálculo ICMS ST");
    tot.vST = dinheiro(t, "Valor ICMS Substituição");
    tot.vProd = dinheiro(t, antigo ? "Valor Total dos Produtos" : "Valor dos Produtos");
    tot.vFrete = dinheiro(t, "Valor do Frete");
    tot.vSeg = dinheiro(t, "Valor do Seguro");
    tot.vOutro = dinheiro(t, "Outras Despesas Acessórias");
    tot.vIPI = dinheiro(t, "Valor Total do IPI");
    if (const std::string vNF = t.valor("Valor Total da NFe"); !vNF.empty()) {
        nfe.vNF = numeroPagina(vNF, CasasDecimais::Moeda);
    }
    tot.vDesc = dinheiro(t, antigo ? "Valor Total dos Descontos" : "Valor dos Descontos");
    tot.vII = dinheiro(t, "Valor do II");
    tot.vPIS = dinheiro(t, "Valor do PIS");
    tot.vCOFINS = dinheiro(t, "Valor da COFINS");
    tot.vTotTrib = numeroPagina(pontoDecimalPagina(t.valor("Valor Aproximado dos Tributos")),
                                CasasDecimais::Moeda);
}

// `secao` runs from the totals to the billing; the transport's labels are
// read from its own title on, past the totals' "UF"s.
void leTransporte(const TrechoPagina& secao, NFe& nfe) {
    const TrechoPagina t = secao.aPartirDe("Dados do Transporte");
    TransporteNFe& tr = nfe.transporte;
    tr.modFrete = codigo(t, "Modalidade do Frete", codigos_nfe::modFrete);
    Participante& c = tr.transportadora;
    c.CNPJ = digitosELetrasPagina(t.valor("CNPJ"));
    if (c.CNPJ.empty()) c.CPF = digitosPagina(t.valor("CPF"));
    c.xNome = t.valor("Razão Social / Nome");
    c.IE = t.valor("Inscrição Estadual");
    c.endereco.xLgr = t.valor("Endereço Completo");
    c.endereco.xMun = t.valor("Município");
    c.endereco.UF = t.valor("UF");
    c.presente = !c.CNPJ.empty() || !c.CPF.empty() || !c.xNome.empty();
    nfe.placa = t.valor("Placa");
    if (!nfe.placa.empty()) tr.ufVeiculo = c.endereco.UF;

    // One volume; an empty one when the page lists none.
    VolumeNFe vol;
    if (t.contem("VOLUMES")) {
        const TrechoPagina v = t.aPartirDe("VOLUMES");
        vol.qVol = inteiroPagina(v.valor("Quantidade"));
        vol.esp = v.valor("Espécie");
        vol.marca = v.valor("Marca dos Volumes");
        vol.nVol = v.valor("Numeração");
        vol.pesoL = numeroPagina(v.valor("Peso Líquido"), CasasDecimais::Peso);
        vol.pesoB = numeroPagina(v.valor("Peso Bruto"), CasasDecimais::Peso);
    }
    tr.volumes = {vol};
}

// Rows of `colunas` cells after the header of a table: from the cell
// after `titulo`, past the header cell that holds `ultimaColuna`, up to the
// end of the text (while more than 4 characters remain).
std::vector<std::vector<std::string>> linhasDaTabela(const TrechoPagina& t, std::string_view titulo,
                                                     std::string_view ultimaColuna,
                                                     std::size_t colunas) {
    std::vector<std::vector<std::string>> linhas;
    const std::string_view texto = t.texto();
    std::size_t p = t.posicao(titulo);
    if (p == TrechoPagina::npos) return linhas;
    p = t.posicao(ultimaColuna, p + aparaPagina(titulo).size());
    if (p == TrechoPagina::npos) return linhas;
    p = texto.find(kSeparadorCelulas, p);
    std::string_view resto = p == std::string_view::npos
                                 ? std::string_view()
                                 : texto.substr(p + kSeparadorCelulas.size());
    while (resto.size() > 4) {
        std::vector<std::string> linha;
        for (std::size_t c = 0; c < colunas; ++c) {
            const std::size_t fim = resto.find(kSeparadorCelulas);
            linha.push_back(textoDaCelula(resto.substr(0, fim)));
            resto = fim == std::string_view::npos ? std::string_view()
                                                  : resto.substr(fim + kSeparadorCelulas.size());
        }
        linhas.push_back(std::move(linha));
    }
    return linhas;
}

void leCobranca(const TrechoPagina& t, NFe& nfe) {
    CobrancaNFe& c = nfe.cobranca;
    c.nFat = t.valor("Número");
    c.vOrig = dinheiro(t, "Valor Original");
    c.vDesc = dinheiro(t, "Valor Desconto");
    c.vLiq = dinheiro(t, "Valor Líquido");
    // DUPLICATAS | Número | Vencimento | Valor, then number, due date, value.
    for (const auto& linha : linhasDaTabela(t, "DUPLICATAS", "VALOR", 3)) {
        c.duplicatas.push_back(
            {linha[0], dataPagina(linha[1]), numeroPagina(linha[2], CasasDecimais::Moeda)});
    }
}

void leInformacoesAdicionais(const TrechoPagina& t, NFe& nfe) {
    if (t.contem("Interesse do Fisco")) nfe.infAdFisco = t.valor("Fisco|&|Descrição");
    if (t.contem("Interesse do Contribuinte")) {
        nfe.infCpl = t.valor("Contribuinte|&|Descrição|&|");
    }
}

void leObservacoes(const TrechoPagina& produtos, NFe& nfe) {
    // OBSERVAÇÕES DO CONTRIBUINTE | Campo | Texto, then field and text.
    for (const auto& linha : linhasDaTabela(produtos, "OBSERVAÇÕES DO CONTRIBUINTE", "TEXTO", 2)) {
        nfe.observacoes.push_back({linha[0], linha[1]});
    }
}

}  // namespace

NFe lePaginaPortal(std::string_view textoPagina) {
    const TrechoPagina pagina(celulasDaPagina(textoPagina));
    Secoes secoes(pagina);
    NFe nfe;

    leCabecalho(secoes.ate("Dados da NF-e"), nfe);
    const TrechoPagina desdeDados = secoes.resto();
    leDadosNFe(secoes.ate("Dados do Emitente"), desdeDados, nfe);
    leEmitente(secoes.ate("Dados do Destinatário"), nfe);
    nfe.dest = leParte(secoes.ate("Totais"), "UF");

    const TrechoPagina totais = secoes.ate("Dados do Transporte", false);
    TrechoPagina totaisETransporte = secoes.ate("Dados de Cobrança");
    TrechoPagina cobranca;
    if (totaisETransporte.vazio()) {
        // No billing section: the transport runs to the additional information.
        totaisETransporte = secoes.ate("Informações Adicionais");
    } else {
        cobranca = secoes.ate("Informações Adicionais");
    }
    leTotais(totais.vazio() ? totaisETransporte : totais, nfe);
    leTransporte(totaisETransporte, nfe);
    if (!cobranca.vazio()) leCobranca(cobranca, nfe);
    leInformacoesAdicionais(secoes.ate("Dados dos Produtos e Serviços"), nfe);

    TrechoPagina produtos = secoes.ate("Dados de Nota Fiscal Avulsa");
    if (produtos.vazio()) produtos = secoes.resto();
    leObservacoes(produtos, nfe);
    nfe.itens = leItensPagina(produtos, nfe.versao);
    for (const ItemNFe& item : nfe.itens) {
        // A CSOSN is the Simples Nacional's code: the issuer is in it.
        if (!item.icms.CSOSN.empty()) nfe.CRT = "1";
    }
    return nfe;
}

std::string nomeArquivoReconstruido(std::string_view chave) {
    return std::string(chave) + "-nfe-reconstruida.xml";
}

std::filesystem::path gravaNFeDaPagina(const std::filesystem::path& pasta,
                                       std::string_view textoPagina) {
    const NFe nfe = lePaginaPortal(textoPagina);
    if (nfe.chave.empty()) throw ErroPaginaPortal("A página não traz a chave de acesso da NF-e.");
    if (!chaveAcessoValida(nfe.chave)) throw ErroPaginaPortal("Conteúdo inválido. " + nfe.chave);
    std::filesystem::path arquivo = pasta / nomeArquivoReconstruido(nfe.chave);
    gravaArquivoInteiro(arquivo, escreveNFe(nfe, kAvisoReconstruido));
    return arquivo;
}

bool escapaEComercialSolto(const std::filesystem::path& arquivo) {
    const std::string bytes = leBytesXml(arquivo);
    if (erroAnaliseXml(bytes).empty()) return false;
    const std::string escapado = escapaEComercialSolto(std::string_view(bytes));
    if (escapado == bytes) return false;
    gravaArquivoInteiro(arquivo, escapado);
    return true;
}

}  // namespace fiscora
