#pragma once
// The NF-e writer's items: one det element of layout 4.00, with its product
// and its taxes (the defaults are those listed in escritor_nfe.h).

#include <cstddef>

#include "fiscal/escritor_xml.h"
#include "fiscal/nfe.h"

namespace fiscora {

// `posicao` (1 is the first) numbers an item whose nItem is empty.
void escreveItemNFe(EscritorXml& x, const ItemNFe& item, std::size_t posicao);

}  // namespace fiscora
