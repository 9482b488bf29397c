#pragma once
// The det groups of an NF-e and the ICMSTot group that sums them. Every value
// is a whole number of cents, so the totals are the exact sums of the items.

#include <cstdint>
#include <string>
#include <string_view>

#include "aleatorio.h"
#include "escritor_xml.h"

namespace fiscora::gerador {

enum class GrupoIcms { k00, k10, k20, k40, k60, k90, kSN101, kSN102, kSN500, kSN900 };
enum class GrupoPisCofins { kAliq, kNT, kOutr };

struct Totais {
    std::int64_t vBC = 0, vICMS = 0, vBCST = 0, vST = 0, vProd = 0, vDesc = 0, vIPI = 0, vPIS = 0,
                 vCOFINS = 0, vOutro = 0;

    std::int64_t vNF() const { return vProd - vDesc + vST + vOutro + vIPI; }
};

class ItensNFe {
public:
    ItensNFe(Aleatorio& aleatorio, EscritorXml& xml, bool interestadual);

    // Item `numero` (from 1); `deslocamento` shifts the cycle of tax groups.
    void item(int numero, int deslocamento);
    // total/ICMSTot of the items written so far.
    void total();
    std::int64_t valorNota() const { return totais_.vNF(); }

private:
    void origem();
    void icmsProprio(std::int64_t base);
    void stRetido(std::int64_t base);
    void creditoSimples(std::int64_t base);
    void icms(GrupoIcms grupo, std::int64_t base);
    void ipi(bool tributado, std::int64_t base);
    void pisCofins(GrupoPisCofins grupo, std::int64_t base);
    void contribuicao(GrupoPisCofins grupo, std::int64_t base, const std::string& nome,
                      std::int64_t aliquota, std::int64_t aliquotaOutras, std::int64_t& total);

    Aleatorio& aleatorio_;
    EscritorXml& xml_;
    std::int64_t aliquota_;
    std::string_view cfop_;
    Totais totais_;
};

}  // namespace fiscora::gerador
