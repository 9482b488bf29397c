/*
 * Takes the user's locale for every category, then puts numbers back in the C form.
 */
#include "localidade.h"

#include <clocale>

namespace fiscora {

void preparaLocalidade() {
    std::setlocale(LC_ALL, "");
    // Must come after the LC_ALL call, which would otherwise replace it.
    std::setlocale(LC_NUMERIC, "C");
}

}  // namespace fiscora
