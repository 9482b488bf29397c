#pragma once
// The items of the portal page: the products section read item by item,
// with the product, the vehicle, ICMS, IPI, PIS and COFINS of each.

#include <string_view>
#include <vector>

#include "portal/campos_pagina_portal.h"
#include "fiscal/nfe.h"

namespace fiscora {

// `produtos` is the products section from its title on; `versao` the page's
// layout version. Pages of layouts 2.00 and 3.10 (and pages that do not say)
// list each item after a cell holding its number; other pages give a block
// per item that starts with the label "Num.". Items keep the page's order.
// Throws ErroPaginaPortal for a code the layout does not know.
std::vector<ItemNFe> leItensPagina(const TrechoPagina& produtos, std::string_view versao);

}  // namespace fiscora
