#pragma once
// The one owner of the C libraries' objects (libxml2, xmlsec, OpenSSL,
// libcurl, libarchive, zlib, zint): a unique_ptr that frees its object with the
// library's own function, so that nothing leaks when an exception passes.
// A library whose free function is a macro or takes more arguments gets a
// small named function that `libera` points at.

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
