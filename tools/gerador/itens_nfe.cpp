/*
 * Writes the det groups of an NF-e and then the ICMSTot group that sums them, keeping every amount
 * as integer cents in totais_. item draws a product, quantity and price, writes prod, and then
 * picks the ICMS, IPI and PIS/COFINS groups from the item number plus deslocamento, so consecutive
 * items cycle through the groups. Each tax helper writes its elements and adds its amounts to
 * totais_ in the same step. total only reads those sums, so it belongs after the last item. The
 * writer and the random source belong to the caller and must outlive this object.
 */
#include "itens_nfe.h"

#include <algorithm>
#include <array>

#include "comum.h"
#include "valores.h"

namespace fiscora::gerador {
namespace {

// A catalogue entry. Its position in kProdutos also gives the cProd code.
struct Produto {
    std::string_view descricao;
    std::string_view ncm;
    std::string_view unidade;
};

// Quotes, "&" and accents on purpose, as in the names of the parties.
constexpr std::array<Produto, 8> kProdutos{{
    {"Café torrado e moído 500 g", "09012100", "PC"},
    {"Arroz agulhinha tipo 1 5 kg", "10063021", "FD"},
    {"Parafuso sextavado M8 & porca", "73181500", "CX"},
    {"Cimento Portland CP-II 50 kg", "25232910", "SC"},
    {"Caderno universitário 200 fls", "48202000", "UN"},
    {"Filtro de óleo \"premium\" <linha pesada>", "84212300", "UN"},
    {"Tecido de algodão cru", "52081100", "M"},
    {"Água mineral sem gás 1,5 L", "22011000", "FD"},
}};

// Every item takes the next group of the cycle, so that a note of ten items
// or more carries all of them. Real issuers use either CST or CSOSN groups,
// according to their tax regime; readers must cope with both.
constexpr std::array<GrupoIcms, 10> kGruposIcms{
    GrupoIcms::k00, GrupoIcms::k10,    GrupoIcms::k20,    GrupoIcms::k40,    GrupoIcms::k60,
    GrupoIcms::k90, GrupoIcms::kSN101, GrupoIcms::kSN102, GrupoIcms::kSN500, GrupoIcms::kSN900};

// Rates in hundredths of a percent.
constexpr std::int64_t kAliquotaInterna = 1800;
// Used instead of the internal rate when the note is interstate, together with CFOP 6102.
constexpr std::int64_t kAliquotaInterestadual = 1200;
// Added to the base to form the ST base in ICMS10: 4000 is 40%.
constexpr std::int64_t kMargemSt = 4000;
// Taken off the base in ICMS20: 3333 is 33.33%.
constexpr std::int64_t kReducaoBase = 3333;
// The Simples Nacional credit rate: 256 is 2.56%.
constexpr std::int64_t kCreditoSimples = 256;

}  // namespace

// The rate and the CFOP are fixed for the whole note by the interestadual flag.
ItensNFe::ItensNFe(Aleatorio& aleatorio, EscritorXml& xml, bool interestadual)
    : aleatorio_(aleatorio),
      xml_(xml),
      aliquota_(interestadual ? kAliquotaInterestadual : kAliquotaInterna),
      cfop_(interestadual ? "6102" : "5102") {}

void ItensNFe::item(int numero, int deslocamento) {
    // The drawn index also names the product, so index 2 yields cProd "P0003".
    const auto indice = static_cast<std::size_t>(
        aleatorio_.entre(0, static_cast<std::int64_t>(kProdutos.size()) - 1));
    const Produto& produto = kProdutos[indice];
    // Quantities in thousandths, unit prices in ten-thousandths of a real;
    // the smallest of both still make a product worth some cents.
    const std::int64_t quantidade =
        aleatorio_.umEm(4) ? aleatorio_.entre(500, 99'999) : aleatorio_.entre(1, 40) * 1000;
    const std::int64_t unitario = aleatorio_.entre(1'000, 25'000'000);
    // Thousandths times ten-thousandths are units of 10^-7 reais, and dividing by 100000 gives
    // cents. For example, 2000 (2.000) × 125000 (12.5000) / 100000 = 2500 cents, which is 25.00.
    const std::int64_t vProd = proporcao(quantidade, unitario, 100'000);
    // The discount, when present, is 5% of vProd: 2500 cents gives 125.
    const std::int64_t vDesc = aleatorio_.umEm(4) ? proporcao(vProd, 5, 100) : 0;
    // An extra charge of 0.01 to 50.00, when present.
    const std::int64_t vOutro = aleatorio_.umEm(6) ? aleatorio_.entre(1, 5'000) : 0;
    // One base feeds every tax of the item. With vProd 2500, vDesc 125 and vOutro 0, the base is
    // 2375.
    const std::int64_t base = vProd - vDesc + vOutro;

    xml_.abre("det").atributo("nItem", std::to_string(numero));
    xml_.abre("prod");
    xml_.elemento("cProd", "P" + comZeros(indice + 1, 4));
    xml_.elemento("cEAN", "SEM GTIN");
    xml_.elemento("xProd", produto.descricao);
    xml_.elemento("NCM", produto.ncm);
    xml_.elemento("CFOP", cfop_);
    xml_.elemento("uCom", produto.unidade);
    xml_.elemento("qCom", decimal(quantidade, 3));
    xml_.elemento("vUnCom", decimal(unitario, 4));
    xml_.elemento("vProd", decimal(vProd, 2));
    xml_.elemento("cEANTrib", "SEM GTIN");
    xml_.elemento("uTrib", produto.unidade);
    xml_.elemento("qTrib", decimal(quantidade, 3));
    xml_.elemento("vUnTrib", decimal(unitario, 4));
    if (vDesc > 0) xml_.elemento("vDesc", decimal(vDesc, 2));
    if (vOutro > 0) xml_.elemento("vOutro", decimal(vOutro, 2));
    xml_.elemento("indTot", "1");
    xml_.fecha();  // prod

    xml_.abre("imposto");
    // The index is (numero + deslocamento) % 10. Item 1 with deslocamento 0 gets k10, and items 1
    // to 10 together cover all ten groups.
    icms(kGruposIcms[static_cast<std::size_t>(numero + deslocamento) % kGruposIcms.size()], base);
    // IPI is taxed on every other item, when numero + deslocamento is even.
    ipi((numero + deslocamento) % 2 == 0, base);
    // The division halves the shift's effect on this cycle. The values 0, 1 and 2 map to kAliq,
    // kNT and kOutr.
    pisCofins(static_cast<GrupoPisCofins>((numero + deslocamento / 2) % 3), base);
    xml_.fecha();  // imposto
    xml_.fecha();  // det

    // Only the product figures are added here; the tax helpers add their own totals as they write.
    totais_.vProd += vProd;
    totais_.vDesc += vDesc;
    totais_.vOutro += vOutro;
}

void ItensNFe::total() {
    xml_.abre("total").abre("ICMSTot");
    xml_.elemento("vBC", decimal(totais_.vBC, 2));
    xml_.elemento("vICMS", decimal(totais_.vICMS, 2));
    // Amounts this generator never produces are written as fixed zeros.
    xml_.elemento("vICMSDeson", "0.00");
    xml_.elemento("vFCP", "0.00");
    xml_.elemento("vBCST", decimal(totais_.vBCST, 2));
    xml_.elemento("vST", decimal(totais_.vST, 2));
    xml_.elemento("vFCPST", "0.00");
    xml_.elemento("vFCPSTRet", "0.00");
    xml_.elemento("vProd", decimal(totais_.vProd, 2));
    xml_.elemento("vFrete", "0.00");
    xml_.elemento("vSeg", "0.00");
    xml_.elemento("vDesc", decimal(totais_.vDesc, 2));
    xml_.elemento("vII", "0.00");
    xml_.elemento("vIPI", decimal(totais_.vIPI, 2));
    xml_.elemento("vIPIDevol", "0.00");
    xml_.elemento("vPIS", decimal(totais_.vPIS, 2));
    xml_.elemento("vCOFINS", decimal(totais_.vCOFINS, 2));
    xml_.elemento("vOutro", decimal(totais_.vOutro, 2));
    // vNF adds ST, the extra charges and IPI to products less discount. Own ICMS and PIS/COFINS
    // are not added, because they sit inside the price.
    xml_.elemento("vNF", decimal(totais_.vNF(), 2));
    // Closes ICMSTot and then total.
    xml_.fecha().fecha();
}

void ItensNFe::origem() {
    // Writes origin "1" or "0" as drawn.
    xml_.elemento("orig", aleatorio_.umEm(5) ? "1" : "0");
}

// vBC, pICMS and vICMS, counted in the note's ICMS totals.
void ItensNFe::icmsProprio(std::int64_t base) {
    // The rate is in hundredths of a percent, so 1800 is 18% and the tax on 2375 cents is about
    // 427 cents. Rounding is left to aplicaAliquota.
    const std::int64_t valor = aplicaAliquota(base, aliquota_);
    xml_.elemento("vBC", decimal(base, 2));
    // decimal(1800, 2) prints "18.00", because rates are kept in hundredths of a percent.
    xml_.elemento("pICMS", decimal(aliquota_, 2));
    xml_.elemento("vICMS", decimal(valor, 2));
    totais_.vBC += base;
    totais_.vICMS += valor;
}

// ICMS withheld earlier in the chain; informative, outside the totals.
void ItensNFe::stRetido(std::int64_t base) {
    xml_.elemento("vBCSTRet", decimal(base, 2));
    xml_.elemento("pST", decimal(kAliquotaInterna, 2));
    // The internal rate is used even on interstate notes.
    xml_.elemento("vICMSSTRet", decimal(aplicaAliquota(base, kAliquotaInterna), 2));
}

void ItensNFe::creditoSimples(std::int64_t base) {
    xml_.elemento("pCredSN", decimal(kCreditoSimples, 2));
    xml_.elemento("vCredICMSSN", decimal(aplicaAliquota(base, kCreditoSimples), 2));
}

void ItensNFe::icms(GrupoIcms grupo, std::int64_t base) {
    xml_.abre("ICMS");
    switch (grupo) {
        case GrupoIcms::k00:
            xml_.abre("ICMS00");
            origem();
            xml_.elemento("CST", "00").elemento("modBC", "3");
            icmsProprio(base);
            break;
        case GrupoIcms::k10: {
            xml_.abre("ICMS10");
            origem();
            xml_.elemento("CST", "10").elemento("modBC", "3");
            // Computed exactly as icmsProprio does, so the ST subtracted below matches the vICMS
            // that is written.
            const std::int64_t proprio = aplicaAliquota(base, aliquota_);
            icmsProprio(base);
            // For example, a base of 10000 gives baseSt 14000, and ST at 18% is 2520 minus the own
            // ICMS: 2520 − 1800 = 720 internally, or 2520 − 1200 = 1320 interstate. The max keeps
            // ST from going negative.
            const std::int64_t baseSt = base + aplicaAliquota(base, kMargemSt);
            const std::int64_t st =
                std::max<std::int64_t>(0, aplicaAliquota(baseSt, kAliquotaInterna) - proprio);
            xml_.elemento("modBCST", "4");
            xml_.elemento("pMVAST", decimal(kMargemSt, 2));
            xml_.elemento("vBCST", decimal(baseSt, 2));
            xml_.elemento("pICMSST", decimal(kAliquotaInterna, 2));
            xml_.elemento("vICMSST", decimal(st, 2));
            totais_.vBCST += baseSt;
            totais_.vST += st;
            break;
        }
        case GrupoIcms::k20:
            xml_.abre("ICMS20");
            origem();
            xml_.elemento("CST", "20").elemento("modBC", "3");
            xml_.elemento("pRedBC", decimal(kReducaoBase, 2));
            {
                // A base of 10000 is reduced by 33.33% to about 6667, and only that reduced base
                // enters the totals.
                const std::int64_t reduzida = base - aplicaAliquota(base, kReducaoBase);
                const std::int64_t valor = aplicaAliquota(reduzida, aliquota_);
                xml_.elemento("vBC", decimal(reduzida, 2));
                xml_.elemento("pICMS", decimal(aliquota_, 2));
                xml_.elemento("vICMS", decimal(valor, 2));
                totais_.vBC += reduzida;
                totais_.vICMS += valor;
            }
            break;
        case GrupoIcms::k40:
            xml_.abre("ICMS40");
            origem();
            // CST 40 or 41 is drawn. The group carries no values and adds nothing to the totals.
            xml_.elemento("CST", aleatorio_.umEm(2) ? "40" : "41");
            break;
        case GrupoIcms::k60:
            xml_.abre("ICMS60");
            origem();
            xml_.elemento("CST", "60");
            stRetido(base);
            break;
        case GrupoIcms::k90:
            xml_.abre("ICMS90");
            origem();
            xml_.elemento("CST", "90").elemento("modBC", "3");
            icmsProprio(base);
            break;
        case GrupoIcms::kSN101:
            xml_.abre("ICMSSN101");
            origem();
            xml_.elemento("CSOSN", "101");
            creditoSimples(base);
            break;
        case GrupoIcms::kSN102:
            xml_.abre("ICMSSN102");
            origem();
            xml_.elemento("CSOSN", "102");
            break;
        case GrupoIcms::kSN500:
            xml_.abre("ICMSSN500");
            origem();
            xml_.elemento("CSOSN", "500");
            stRetido(base);
            break;
        case GrupoIcms::kSN900:
            xml_.abre("ICMSSN900");
            origem();
            xml_.elemento("CSOSN", "900").elemento("modBC", "3");
            icmsProprio(base);
            creditoSimples(base);
            break;
    }
    // Closes the chosen inner group and then ICMS.
    xml_.fecha().fecha();
}

void ItensNFe::ipi(bool tributado, std::int64_t base) {
    xml_.abre("IPI").elemento("cEnq", "999");
    if (tributado) {
        // The IPI rate is either 5% or 10%, as drawn.
        const std::int64_t aliquota = aleatorio_.umEm(2) ? 500 : 1000;
        const std::int64_t valor = aplicaAliquota(base, aliquota);
        xml_.abre("IPITrib").elemento("CST", "50");
        xml_.elemento("vBC", decimal(base, 2));
        xml_.elemento("pIPI", decimal(aliquota, 2));
        xml_.elemento("vIPI", decimal(valor, 2));
        totais_.vIPI += valor;
    } else {
        // The non-taxed group carries only its CST and adds nothing.
        xml_.abre("IPINT").elemento("CST", "53");
    }
    xml_.fecha().fecha();
}

void ItensNFe::pisCofins(GrupoPisCofins grupo, std::int64_t base) {
    // PIS uses 1.65% in Aliq and 0.65% in Outr, and COFINS uses 7.60% and 3.00%. Each writes into
    // its own total by reference.
    contribuicao(grupo, base, "PIS", 165, 65, totais_.vPIS);
    contribuicao(grupo, base, "COFINS", 760, 300, totais_.vCOFINS);
}

// PIS and COFINS groups differ only in their names.
void ItensNFe::contribuicao(GrupoPisCofins grupo, std::int64_t base, const std::string& nome,
                            std::int64_t aliquota, std::int64_t aliquotaOutras,
                            std::int64_t& total) {
    xml_.abre(nome);
    if (grupo == GrupoPisCofins::kNT) {
        // A non-taxed item gets CST 07 and no values.
        xml_.abre(nome + "NT").elemento("CST", "07");
    } else {
        const bool aliq = grupo == GrupoPisCofins::kAliq;
        const std::int64_t taxa = aliq ? aliquota : aliquotaOutras;
        const std::int64_t valor = aplicaAliquota(base, taxa);
        // Builds group names such as PISAliq with CST 01 or COFINSOutr with CST 99.
        xml_.abre(nome + (aliq ? "Aliq" : "Outr")).elemento("CST", aliq ? "01" : "99");
        xml_.elemento("vBC", decimal(base, 2));
        // Element names are derived from the tax name, such as pPIS/vPIS or pCOFINS/vCOFINS.
        xml_.elemento("p" + nome, decimal(taxa, 2));
        xml_.elemento("v" + nome, decimal(valor, 2));
        total += valor;
    }
    xml_.fecha().fecha();
}

}  // namespace fiscora::gerador
