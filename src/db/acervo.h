#pragma once
// Which document store a document lives in: entry notes (snfetne), exit
// notes (snfetns) or CT-e (snfetct), each with its files and items. One
// name for the importers, the deletions, the SEFAZ consultations and views
// and the grids that show them; what concerns notes alone (items, events,
// the manifestation) takes Entrada or Saida.

namespace fiscora {

enum class Acervo { Entrada, Saida, CTe };

}  // namespace fiscora
