#pragma once
// Enter in a search filter's field runs the filter's "Pesquisar", as it
// would in a form: typing a value and pressing Enter is the usual search.

class QAction;
class QWidget;

namespace fiscora {

// Enter (either key) in `campo`, or in the text field of an editable list or
// a date field, triggers `pesquisar`.
void pesquisaComEnter(QWidget& campo, QAction& pesquisar);

}  // namespace fiscora
