#pragma once
// The portal pages of dados/portal: texts of the full-consultation page as
// the recovery window hands them over (tags and &nbsp; removed), written
// for these tests from the page's section titles and labels.
// nfe310_completa: layout 3.10, CR LF, every section, items 1, 2 and 10
//   (ICMS 00 with IPI, 10, 20), billing with instalments, volumes, notes.
// nfe200_simples: layout 2.00, bare LF, blanks after many labels, a Simples
//   Nacional issuer (CSOSN 201 and 203), a recipient with a CPF, no billing
//   section, no volumes, no protocol.
// nfe310_veiculo: layout 3.10, a vehicle with ICMS 70 and an exempt item
//   (ICMS 40), a recipient with both CNPJ and CPF, a carrier with a CPF.
// nfe400_blocos: layout 4.00, items as blocks that start with "Num.".

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace fiscora::teste {

inline std::string paginaPortal(const std::string& nome) {
    const auto caminho = std::filesystem::path(FISCORA_TEST_DATA) / "portal" / nome;
    std::ifstream in(caminho, std::ios::binary);
    if (!in) throw std::runtime_error("página ausente: " + caminho.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace fiscora::teste
