/*
 * Reads the items of a portal page's products section into ItemNFe records. leItensPagina picks
 * one of two readers by layout version: one cuts the text at cells that hold a bare item number,
 * the other at each "Num." label. Each item's text is then read label by label through
 * TrechoPagina::valor. Before short labels such as "Valor" or "Alíquota" are read, the text is
 * narrowed with aPartirDe so they match inside the right block. Every CST or CSOSN read is passed,
 * with the group derived from it, to confereCodigoPagina.
 */
#include "itens_pagina_portal.h"

#include <algorithm>
#include <map>
#include <string>
#include <utility>

#include "fiscal/grupos_impostos_nfe.h"

namespace fiscora {
namespace {

// Money, rate and quantity values differ only in the CasasDecimais they are rounded to.
DecimalTexto dinheiro(const TrechoPagina& t, std::string_view rotulo) {
    return numeroPagina(t.valor(rotulo), CasasDecimais::Moeda);
}

DecimalTexto taxa(const TrechoPagina& t, std::string_view rotulo) {
    return numeroPagina(t.valor(rotulo), CasasDecimais::Percentual);
}

DecimalTexto quantidade(std::string_view valor) {
    return numeroPagina(valor, CasasDecimais::Quantidade);
}

// Only the value's first character is taken, then checked against the list of codes valid for the
// label.
std::string codigo(const TrechoPagina& t, std::string_view rotulo, std::string_view validos) {
    return codigoPagina(t.valor(rotulo, 1), validos);
}

// The page's section titles of the taxes, each a cell of its own.
constexpr std::string_view kTituloIpi = "|&|IMPOSTO SOBRE PRODUTOS INDUSTRIALIZADOS|&|";
constexpr std::string_view kTituloPis = "|&|PIS|&|";
constexpr std::string_view kTituloCofins = "|&|COFINS|&|";

// The cells of a text, from its start: each trimmed, the HTML escapes read.
std::vector<std::string> celulas(std::string_view texto, std::size_t quantas) {
    std::vector<std::string> r;
    while (r.size() < quantas) {
        // npos here makes substr take the rest of the text as the last cell.
        const std::size_t fim = texto.find(kSeparadorCelulas);
        r.push_back(textoDaCelula(texto.substr(0, fim)));
        // A text with fewer separators than asked ends here rather than looping.
        if (fim == std::string_view::npos) break;
        texto.remove_prefix(fim + kSeparadorCelulas.size());
    }
    // Missing cells become empty strings, so callers may index every one of the `quantas` entries
    // without checking.
    r.resize(quantas);
    return r;
}

// The product's labels that every layout's page shows.
void leProduto(const TrechoPagina& t, ItemNFe& item) {
    item.cProd = t.valor("Código do Produto");
    item.NCM = t.valor("Código NCM");
    item.CFOP = t.valor("CFOP");
    item.vFrete = dinheiro(t, "Valor Total do Frete");
    item.cEAN = t.valor("Código EAN Comercial");
    // The quantity of the item's row is the same number, cut to fewer decimals.
    if (const std::string q = t.valor("Quantidade Comercial"); !q.empty()) {
        item.qCom = quantidade(q);
    }
    item.cEANTrib = t.valor("Código EAN Tributável");
    item.uTrib = t.valor("Unidade Tributável");
    // Unlike qCom, qTrib is assigned even when its label is absent.
    item.qTrib = quantidade(t.valor("Quantidade Tributável"));
    item.vUnCom =
        numeroPagina(t.valor("Valor unitário de comercialização"), CasasDecimais::ValorUnitario);
    item.vUnTrib =
        numeroPagina(t.valor("Valor unitário de tributação"), CasasDecimais::ValorUnitario);
}

// The vehicle's labels are read from the chassis on: "Cor" alone would be
// found in a description such as "CORSA".
void leVeiculo(const TrechoPagina& t, VeiculoNFe& v) {
    const std::string chassi = t.valor("Chassi do veículo ");
    // Without a chassis the vehicle is left untouched, so items that are not vehicles keep it
    // empty.
    if (chassi.empty()) return;
    const TrechoPagina bloco = t.aPartirDe("Chassi do veículo ");
    v.chassi = chassi;
    v.cCor = bloco.valor("Cor ");
    v.xCor = bloco.valor("Descrição da cor ");
    v.nSerie = bloco.valor("Serial (Série) ");
    v.tpComb = bloco.valor("Tipo de Combustível ");
    v.nMotor = bloco.valor("Número de Motor ");
    // The model year and the manufacturing year go through inteiroPagina, the other fields stay
    // text.
    v.anoMod = inteiroPagina(bloco.valor("Ano Modelo de Fabricação "));
    v.anoFab = inteiroPagina(bloco.valor("Ano de Fabricação "));
}

// The ICMS value under the bare label "Valor"; a page that shows "Valor do
// ICMS" there reads as zero by it, and then by that label.
DecimalTexto valorIcms(const TrechoPagina& t) {
    const DecimalTexto v = dinheiro(t, "Valor");
    return decimalZero(v) ? dinheiro(t, "Valor do ICMS") : v;
}

void leIcms70(const TrechoPagina& d, IcmsItem& c) {
    c.pRedBC = taxa(d, "Percentual Redução de BC do ICMS Normal");
    c.vBC = dinheiro(d, "Base de Cálculo");
    c.pICMS = taxa(d, "Alíquota");
    c.modBC = codigo(d, "Modalidade", codigos_nfe::modBC);
    // Labels after the rate are read from the rate on, so the bare "Valor" in valorIcms and the ST
    // labels match the cells that follow it rather than earlier ones.
    const TrechoPagina a = d.aPartirDe("Alíquota");
    c.vICMS = valorIcms(a);
    c.vBCST = dinheiro(a, "Valor da BC do ICMS ST");
    c.pICMSST = taxa(a, "Alíquota do Imposto do ICMS ST");
    c.vICMSST = dinheiro(a, "Valor do ICMS ST");
    c.pRedBCST = taxa(a, "Percentual da Redução de BC do ICMS ST");
    c.pMVAST = taxa(a, "Percentual da MVA do ICMS ST");
    c.modBCST = codigo(a, "ModalidadedeDeterminaçãodaBCdoICMSST", codigos_nfe::modBCST);
}

void leIcmsSimplesComSt(const TrechoPagina& d, IcmsItem& c) {
    c.pRedBC = taxa(d, "Percentual da Redução de BC do ICMS ST");
    // The page shows only the ST reduction, so it fills both the normal and the ST reduction
    // fields.
    c.pRedBCST = c.pRedBC;
    c.modBCST = codigo(d, "Modalidade de Determinação da BC do ICMS ST", codigos_nfe::modBCST);
    c.pMVAST = taxa(d, "Percentual da Margem de Valor Adicionado do ICMS ST");
    c.vBCST = dinheiro(d, "Valor da BC do ICMS ST");
    c.pICMSST = taxa(d, "Alíquota do Imposto do ICMS ST");
    c.vICMSST = dinheiro(d, "Valor do ICMS ST");
}

void leIcms10(const TrechoPagina& d, IcmsItem& c) {
    c.modBC = codigo(d, "Modalidade Definição da BC ICMS Normal", codigos_nfe::modBC);
    c.vBC = dinheiro(d, "Base de Cálculo do ICMS Normal");
    c.pICMS = taxa(d, "Alíquota do ICMS Normal");
    const TrechoPagina a = d.aPartirDe("Alíquota do ICMS Normal");
    c.vICMS = dinheiro(a, "Valor do ICMS Normal");
    c.vBCST = dinheiro(a, "Base de Cálculo do ICMS ST");
    c.pICMSST = taxa(a, "Alíquota do ICMS ST");
    c.vICMSST = dinheiro(a, "Valor do ICMS ST");
    c.pRedBC = taxa(a, "Percentual Redução de BC do ICMS Normal");
    c.pRedBCST = taxa(a, "Percentual Redução de BC do ICMS ST");
    c.pMVAST = taxa(a, "Percentual do MVA do ICMS ST");
    c.modBCST = codigo(a, "Modalidade Definição da BC ICMS ST", codigos_nfe::modBCST);
}

void leIcms20(const TrechoPagina& d, IcmsItem& c) {
    c.modBC = codigo(d, "Modalidade Definição da BC do ICMS", codigos_nfe::modBC);
    c.vBC = dinheiro(d, "Base de Cálculo");
    c.pICMS = taxa(d, "Alíquota");
    const TrechoPagina a = d.aPartirDe("Alíquota");
    c.vICMS = valorIcms(a);
    c.vBCST = dinheiro(a, "Base de Cálculo do ICMS ST");
    c.pICMSST = taxa(a, "Alíquota do ICMS ST");
    c.vICMSST = dinheiro(a, "Valor do ICMS ST");
    c.pRedBC = taxa(a, "Percentual Redução de BC do ICMS Normal");
}

void leIcmsOutros(const TrechoPagina& d, IcmsItem& c) {
    c.modBC = codigo(d, "Modalidade Definição da BC ICMS NORMAL", codigos_nfe::modBC);
    c.vBC = dinheiro(d, "Base de Cálculo do ICMS Normal");
    c.pICMS = taxa(d, "Alíquota do ICMS Normal");
    const TrechoPagina a = d.aPartirDe("Alíquota do ICMS Normal");
    c.vICMS = dinheiro(a, "Valor do ICMS Normal");
    c.pRedBC = taxa(a, "Percentual Redução de BC do ICMS Normal");
    c.vBCSTRet = dinheiro(a, "Valor da BC do ICMS ST retido");
    c.vICMSSTRet = dinheiro(a, "Valor do ICMS ST retido");
}

// The item's situation code says which labels its ICMS detail shows.
void leIcms(const TrechoPagina& t, IcmsItem& c) {
    c.orig = codigo(t, "Origem da Mercadoria", codigos_nfe::orig);
    // A CSOSN, cut to four characters, takes the place of the CST; with it, CST stays empty and
    // the CST branches below cannot match.
    if (const std::string csosn = t.valor("Código de Situação da Operação", 4); !csosn.empty()) {
        c.CSOSN = csosn;
    } else {
        c.CST = t.valor("Tributação do ICMS", 3);
    }
    c.grupo = grupoIcms(c.CST, c.CSOSN);
    // The code checked is whichever of the two was read.
    confereCodigoPagina(c.CSOSN.empty() ? c.CST : c.CSOSN, c.grupo);

    // Every detail reader starts from "Modalidade", so earlier labels of the item, such as its
    // products' "Valor", are not reached.
    const TrechoPagina detalhe = t.aPartirDe("Modalidade");
    const bool simplesComSt = c.CSOSN == "201" || c.CSOSN == "202" || c.CSOSN == "203";
    // The tests are substring searches made in this order. For example, CST "020" contains neither
    // "70" nor "10" and goes to leIcms20, while "070" goes to leIcms70. A CSOSN "101" is not 201
    // to 203, and CST is empty, so it falls to leIcmsOutros.
    if (c.CST.find("70") != std::string::npos) {
        leIcms70(detalhe, c);
    } else if (simplesComSt) {
        leIcmsSimplesComSt(detalhe, c);
    } else if (c.CST.find("10") != std::string::npos) {
        leIcms10(detalhe, c);
    } else if (c.CST.find("20") != std::string::npos) {
        leIcms20(detalhe, c);
    } else {
        leIcmsOutros(detalhe, c);
    }
}

void leIpi(const TrechoPagina& t, ItemNFe& item) {
    // An item without the IPI title keeps its IPI fields as they were.
    if (!t.contem(kTituloIpi)) return;
    const TrechoPagina ipi = t.aPartirDe(kTituloIpi);
    item.ipi.cEnq = ipi.valor("Código de Enquadramento");
    item.ipi.vBC = dinheiro(ipi, "Base de Cálculo");
    item.pIPI = taxa(ipi, "Alíquota");
    item.vIPI = dinheiro(ipi, "Valor IPI");
    // Cut to two characters.
    item.ipi.CST = ipi.valor("CST", 2);
    item.ipi.grupo = grupoIpi(item.ipi.CST);
    confereCodigoPagina(item.ipi.CST, item.ipi.grupo);
}

// PIS and COFINS show the same labels under their own title.
struct ContribuicaoPagina {
    std::string CST, grupo;
    DecimalTexto vBC, aliquota, valor;
};

ContribuicaoPagina leContribuicao(const TrechoPagina& t, std::string_view titulo,
                                  std::string (*grupoDoCst)(std::string_view)) {
    ContribuicaoPagina r;
    const TrechoPagina bloco = t.aPartirDe(titulo);
    r.CST = bloco.valor("CST", 2);
    r.grupo = grupoDoCst(r.CST);
    confereCodigoPagina(r.CST, r.grupo);
    // Starting at a cell that opens with "Base de Cálculo" keeps the bare "Valor" below on the
    // value that follows the base and rate.
    const TrechoPagina base = bloco.aPartirDe("|&|Base de Cálculo");
    r.vBC = dinheiro(base, "Base de Cálculo");
    r.aliquota = taxa(base, "Alíquota");
    r.valor = dinheiro(base, "Valor");
    return r;
}

void lePisCofins(const TrechoPagina& t, ItemNFe& item) {
    if (t.contem(kTituloPis)) {
        const ContribuicaoPagina c = leContribuicao(t, kTituloPis, grupoPis);
        // The last two members are left value-initialised.
        item.pis = {c.grupo, c.CST, c.vBC, c.aliquota, c.valor, {}, {}};
    }
    if (t.contem(kTituloCofins)) {
        const ContribuicaoPagina c = leContribuicao(t, kTituloCofins, grupoCofins);
        item.cofins = {c.grupo, c.CST, c.vBC, c.aliquota, c.valor, {}, {}};
    }
}

// Where each item number from 1 to 990 first stands alone in a cell
// ("|&|7|&|"), found in one pass over the text.
std::map<int, std::size_t> primeirasMarcas(std::string_view t) {
    // Numbers are checked up to 990; a cell with a larger number is not a mark.
    constexpr int kUltimoItem = 990;
    std::map<int, std::size_t> marcas;
    const std::size_t s = kSeparadorCelulas.size();
    for (std::size_t p = t.find(kSeparadorCelulas); p != std::string_view::npos;
         p = t.find(kSeparadorCelulas, p + 1)) {
        std::size_t fim = p + s;
        while (fim < t.size() && fim - (p + s) < 4 && t[fim] >= '0' && t[fim] <= '9') ++fim;
        const std::string_view numero = t.substr(p + s, fim - (p + s));
        // Trace: "|&|12|&|" gives "12" followed by a separator and is kept. "|&|0|&|" is rejected
        // by its leading zero, "|&|1234|&|" by its size, and "|&|12,5|&|" because no separator
        // follows the digits.
        if (numero.empty() || numero.size() > 3 || numero.front() == '0' ||
            t.substr(fim, s) != kSeparadorCelulas) {
            continue;
        }
        // The digits are one to three and do not start with zero, so n is in 1 to 999.
        const int n = std::stoi(std::string(numero));
        // try_emplace keeps the first position of a number; later cells with the same number are
        // ignored.
        if (n <= kUltimoItem) marcas.try_emplace(n, p);
    }
    return marcas;
}

// Layouts 2.00 and 3.10: past the table's header (the products text from its
// 88th character), each item begins with a cell holding its number; the
// item's text runs to the next number found, the last to the end. Each
// number counts at its first occurrence, and the items keep the page's
// order whatever their numbering.
std::vector<ItemNFe> itensPorNumero(const TrechoPagina& produtos) {
    const TrechoPagina t = produtos.aPartirDoCaractere(88);
    std::vector<std::pair<std::size_t, std::string>> marcas;
    // The map is ordered by number, so its entries are copied as (position, number) pairs.
    for (const auto& [numero, posicao] : primeirasMarcas(t.texto())) {
        marcas.emplace_back(posicao, std::to_string(numero));
    }
    // Sorting the pairs orders them by position, which restores the page's order. For example,
    // numbers 2 at 50 and 1 at 300 give item 2 first.
    std::sort(marcas.begin(), marcas.end());

    std::vector<ItemNFe> itens;
    for (std::size_t k = 0; k < marcas.size(); ++k) {
        const auto& [inicio, numero] = marcas[k];
        // The last item runs to the end of the products text.
        const std::size_t fim = k + 1 < marcas.size() ? marcas[k + 1].first : TrechoPagina::npos;
        const TrechoPagina texto = t.parte(inicio, fim);
        ItemNFe item;
        item.nItem = numero;
        // The row of the item: number, description, quantity, unit, value.
        const std::size_t tamanhoMarca = 2 * kSeparadorCelulas.size() + numero.size();
        const auto linha = celulas(std::string_view(texto.texto()).substr(tamanhoMarca), 4);
        item.xProd = linha[0];
        item.qCom = quantidade(linha[1]);
        item.uCom = linha[2];
        item.vProd = numeroPagina(linha[3], CasasDecimais::Moeda);
        leProduto(texto, item);
        item.vDesc = dinheiro(texto, "Valor do Desconto");
        item.vOutro = dinheiro(texto, "Outras despesas acessórias");
        item.vTotTrib = numeroPagina(
            pontoDecimalPagina(texto.valor("Valor Aproximado dos Tributos")), CasasDecimais::Moeda);
        leVeiculo(texto, item.veiculo);
        // ICMS, IPI and PIS/COFINS each narrow the item's text on their own, so their order here
        // does not matter.
        leIcms(texto, item.icms);
        leIpi(texto, item);
        lePisCofins(texto, item);
        itens.push_back(std::move(item));
    }
    return itens;
}

// Other layouts: past the title (the products text from its 33rd
// character), each item is a block that starts with the label "Num." and
// runs to the next one; a page without it lists no item.
std::vector<ItemNFe> itensPorBloco(const TrechoPagina& produtos) {
    const TrechoPagina t = produtos.aPartirDoCaractere(33);
    std::vector<std::size_t> inicios;
    // Every occurrence of "Num." starts a block, including one inside another cell's text.
    for (std::size_t p = t.posicao("Num."); p != TrechoPagina::npos; p = t.posicao("Num.", p + 1)) {
        inicios.push_back(p);
    }
    std::vector<ItemNFe> itens;
    for (std::size_t k = 0; k < inicios.size(); ++k) {
        // The last block runs to the end of the text.
        const std::size_t fim = k + 1 < inicios.size() ? inicios[k + 1] : TrechoPagina::npos;
        const TrechoPagina bloco = t.parte(inicios[k], fim);
        ItemNFe item;
        // nItem is taken from the block's own label rather than from its position.
        item.nItem = inteiroPagina(bloco.valor("Num."));
        item.xProd = bloco.valor("Descrição");
        item.qCom = quantidade(bloco.valor("Qtd."));
        item.uCom = bloco.valor("Unidade Comercial");
        item.vProd = dinheiro(bloco, "Valor(R$)");
        leProduto(bloco, item);

        IcmsItem& c = item.icms;
        c.orig = codigo(bloco, "Origem da Mercadoria", codigos_nfe::orig);
        // This layout reads no CSOSN: the CST is cut to two characters, and its group is derived
        // with an empty CSOSN.
        c.CST = bloco.valor("Tributação do ICMS", 2);
        c.grupo = grupoIcms(c.CST, "");
        confereCodigoPagina(c.CST, c.grupo);
        c.vBC = dinheiro(bloco, "Base de Cálculo do ICMS Normal");
        c.pICMS = taxa(bloco, "Alíquota do ICMS Normal");
        c.vICMS = dinheiro(bloco, "Valor do ICMS Normal");

        // IPI's labels are as plain as "Valor": read from its first one on.
        if (bloco.contem("Código de Enquadramento")) {
            const TrechoPagina ipi = bloco.aPartirDe("Código de Enquadramento");
            item.ipi.cEnq = ipi.valor("Código de Enquadramento");
            item.ipi.vBC = dinheiro(ipi, "Base de Cálculo");
            item.pIPI = taxa(ipi, "Alíquota");
            // Read from the block starting at the enquadramento, the bare "Valor" is the IPI's
            // value and not the product's.
            item.vIPI = dinheiro(ipi, "Valor");
            item.ipi.CST = ipi.valor("CST", 2);
            item.ipi.grupo = grupoIpi(item.ipi.CST);
            confereCodigoPagina(item.ipi.CST, item.ipi.grupo);
        }
        itens.push_back(std::move(item));
    }
    return itens;
}

}  // namespace

// The version string alone chooses the reader; the products text is passed to it unchanged.
std::vector<ItemNFe> leItensPagina(const TrechoPagina& produtos, std::string_view versao) {
    return paginaDeLayoutAntigo(versao) ? itensPorNumero(produtos) : itensPorBloco(produtos);
}

}  // namespace fiscora
