#pragma once
// Which group of layout 4.00 holds an item's tax by its situation code: the
// NF-e writer names the group it writes from it, and the portal page reader,
// which sees only the codes, fills the model's `grupo` the same way. An
// empty answer means the layout knows no such code.

#include <string>
#include <string_view>

namespace fiscora {

// "ICMS00" ... "ICMS90" for a CST, "ICMSSN101" ... "ICMSSN900" for a CSOSN
// (the CSOSN wins when both are given). ICMSPart and ICMSST share their
// CSTs with other groups and are never the answer.
std::string grupoIcms(std::string_view CST, std::string_view CSOSN);

// "IPITrib" or "IPINT".
std::string grupoIpi(std::string_view CST);

// "PISAliq", "PISQtde", "PISNT" or "PISOutr"; grupoCofins the same with "COFINS".
std::string grupoPis(std::string_view CST);
std::string grupoCofins(std::string_view CST);

}  // namespace fiscora
