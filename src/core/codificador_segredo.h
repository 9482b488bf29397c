#pragma once
// Reversible encoder for the secrets kept in kvoDEdA.ini (passwords and
// control values). It hides values from casual reading; it is not a cipher.
//
// Encoded form, as bytes: for each plain byte the pair (plain + key[p]) mod 256,
// p + 30; then the same pairs built from the key itself (the check block);
// then the key length as one decimal digit. p is a 1-based key position drawn
// at random from 1 .. n-1 (position 1 twice as often as the others).

#include <stdexcept>
#include <string>
#include <string_view>

namespace fiscora {

// A stored value that does not decode with our key: edited by hand, written
// with another key, cut short or not in the encoded form at all.
class ErroSegredo : public std::runtime_error {
public:
    ErroSegredo();
};

// The key must have 2 to 9 printable ASCII characters (the trailer is one digit).
bool chaveValida(std::string_view chave);

std::string codifica(std::string_view plano, std::string_view chave);

// Empty input gives empty output; anything that fails the check throws ErroSegredo.
std::string decodifica(std::string_view codificado, std::string_view chave);

}  // namespace fiscora
