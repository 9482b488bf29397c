#pragma once
// Ownership of the C libraries' objects (OpenSSL, xmlsec, zint): a
// unique_ptr that frees its object with the library's own function.

#include <memory>

namespace fiscora {

template <auto libera>
struct Liberador {
    template <class T>
    void operator()(T* p) const {
        libera(p);
    }
};

template <class T, auto libera>
using Posse = std::unique_ptr<T, Liberador<libera>>;

}  // namespace fiscora
