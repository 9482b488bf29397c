/*
 * Checks the secret encoder and the INI form that stores its output. codifica turns each plain
 * byte into a pair: a mixed byte and a position byte. It then adds one such pair for each key
 * character as a check and ends with one digit giving the key length. decodifica reverses this and
 * throws ErroSegredo on each malformed or altered value listed here. segredoParaIni wraps the
 * encoded bytes as "hex:" text so they fit one INI line, and segredoDoIni unwraps it, passing
 * values without that prefix through as they are.
 */
#include "core/codificador_segredo.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/chave_segredo.h"
#include "core/segredo_no_ini.h"

namespace fiscora {
namespace {

using namespace std::string_literals;

// Every byte value from 0 to 255 once, so the round trip covers NUL and the high half that a
// signed char makes negative.
std::string todosOsBytes() {
    std::string s;
    for (int b = 0; b < 256; ++b) s.push_back(static_cast<char>(b));
    return s;
}

// Round-trip inputs: empty, blanks at the ends, two accent encodings, an embedded NUL kept by the
// s suffix, and a 10000-byte value.
std::vector<std::string> textosDeIda() {
    return {
        ""s,
        "senha123"s,
        " com espaços nas bordas "s,
        todosOsBytes(),
        "Ação, coração, pé, você, Ñandú"s,   // UTF-8
        "Ma\xE7\xE3 verde\r\nlinha\0nula"s,  // code-page accents, line end, NUL
        std::string(5000, '\xFF') + std::string(5000, 'a'),
    };
}

TEST(CodificadorSegredo, IdaEVoltaComVariasChaves) {
    // Key lengths 7, 2 and 9, so the size and trailer checks run for more than one length.
    const std::string chaves[] = {std::string(kChavePadrao), "ab", "~!Z9(x)_-"};
    for (const auto& chave : chaves) {
        for (const auto& texto : textosDeIda()) {
            const std::string codificado = codifica(texto, chave);
            // Two bytes per plain byte, two per key character for the check, one for the trailer:
            // "abc" under key "ab" gives 6 + 4 + 1 = 11.
            EXPECT_EQ(codificado.size(), 2 * texto.size() + 2 * chave.size() + 1);
            // The trailer is the key length as one ASCII digit, for example '2' for "ab".
            EXPECT_EQ(codificado.back(), static_cast<char>('0' + chave.size()));
            EXPECT_EQ(decodifica(codificado, chave), texto)
                << "chave " << chave << ", texto de " << texto.size() << " bytes";
        }
    }
}

TEST(CodificadorSegredo, TamanhoComAChavePadrao) {
    // 15 = 2·0 + 2·7 + 1, so the default key has 7 characters; an empty text still carries the
    // check pairs and the trailer, and "abc" adds 6 for 21.
    EXPECT_EQ(codifica("", kChavePadrao).size(), 15u);
    EXPECT_EQ(codifica("abc", kChavePadrao).size(), 21u);
    // An empty string decodes to empty instead of throwing, unlike the other too-short values
    // refused below.
    EXPECT_EQ(decodifica("", kChavePadrao), "");
}

// Decodes every pair by hand, so a wrong index offset, a position drawn out of
// range or a mixing byte from the wrong key character shows up here.
TEST(CodificadorSegredo, PosicoesSorteadasNuncaUsamOUltimoCaractere) {
    const std::string_view chave = kChavePadrao;
    std::array<int, 10> usos{};
    // 2000 one-byte texts cycle through every byte value about eight times; each gives 8 pairs,
    // 16000 draws in all.
    for (int k = 0; k < 2000; ++k) {
        const auto plano = static_cast<unsigned char>(k % 256);
        const std::string codificado = codifica(std::string(1, static_cast<char>(plano)), chave);
        // One plain pair, seven check pairs and the trailer make 17 bytes.
        ASSERT_EQ(codificado.size(), 17u);
        // The pairs encode the plain byte followed by the key itself, which is what the check
        // pairs carry.
        std::string esperado(1, static_cast<char>(plano));
        esperado += chave;
        for (std::size_t i = 0; i + 1 < codificado.size(); i += 2) {
            const auto indice = static_cast<unsigned char>(codificado[i + 1]);
            // A position byte is 30 plus a 1-based key position; 31 to 36 means positions 1 to 6,
            // so the seventh and last character is never drawn.
            ASSERT_GE(indice, 31);
            ASSERT_LE(indice, 36);
            const std::size_t p = indice - 30u;
            ++usos[p];
            const auto misturado = static_cast<unsigned char>(codificado[i]);
            // The mixing byte is the key character at that position; subtracting it mod 256 gives
            // back the encoded byte.
            const auto caractere = static_cast<unsigned char>(chave[p - 1]);
            EXPECT_EQ(static_cast<unsigned char>(misturado - caractere),
                      static_cast<unsigned char>(esperado[i / 2]));
        }
    }
    // A draw of 0 folds onto position 1: with 16000 draws its share (~2/7) is far
    // above any other (~1/7), and every other position comes up.
    for (std::size_t p = 2; p <= 6; ++p) {
        EXPECT_GT(usos[p], 0) << "posição " << p;
        // Position 1 must come up more than one and a half times as often as each other position.
        EXPECT_GT(usos[1], usos[p] * 3 / 2) << "posição " << p;
    }
}

// Positions are drawn at random, so two encodings of the same text differ, yet both decode.
TEST(CodificadorSegredo, DuasCodificacoesDoMesmoTextoDiferem) {
    const std::string a = codifica("mesma senha", kChavePadrao);
    const std::string b = codifica("mesma senha", kChavePadrao);
    EXPECT_NE(a, b);
    EXPECT_EQ(decodifica(a, kChavePadrao), "mesma senha");
    EXPECT_EQ(decodifica(b, kChavePadrao), "mesma senha");
}

// Key "abc" = 0x61 0x62 0x63. Built with fixed positions to pin the byte layout
// shared with the parameters program. Position 3 (the last) is never drawn by
// the encoder but is accepted when reading.
TEST(CodificadorSegredo, ValorMontadoAMaoDecodificaExato) {
    // With key "abc", 'H' 0x48 + 'a' 0x61 = 0xA9, paired with 0x1F, which is 31, position 1.
    const std::string codificado =
        "\xA9\x1F"  // 'H'  + 'a' (pos 1)
        "\x61\x20"  // 0xFF + 'b' (pos 2) wraps to 0x61
        "\x63\x21"  // 0x00 + 'c' (pos 3)
        "\xC3\x20"  // check 'a' + 'b'
        "\xC3\x1F"  // check 'b' + 'a'
        "\xC5\x20"  // check 'c' + 'b'
        "3"s;
    // The three plain bytes, NUL included, come back, and the check pairs decode to "abc", the key
    // itself.
    EXPECT_EQ(decodifica(codificado, "abc"), "H\xFF\0"s);
}

TEST(CodificadorSegredo, ValoresAdulteradosSaoRecusados) {
    const std::string_view chave = kChavePadrao;
    const std::string bom = codifica("segredo", chave);
    // The last 15 bytes are the seven check pairs and the trailer, so this is the first check
    // byte.
    const std::size_t inicioVerificacao = bom.size() - 15;
    auto comByte = [&](std::size_t pos, char valor) {
        std::string s = bom;
        s[pos] = valor;
        return s;
    };
    // Adds one mod 256, so the byte always differs from the original.
    auto somado = [&](std::size_t pos) {
        return comByte(pos, static_cast<char>(static_cast<unsigned char>(bom[pos]) + 1));
    };

    // Each case breaks one rule: a check that no longer decodes to the key, a position byte of 38
    // or 30 outside the accepted 31 to 37, a missing or wrong trailer digit, fewer than the 15
    // bytes a 7-character key needs, an odd body, another key, or plain text.
    const struct {
        const char* nome;
        std::string valor;
    } casos[] = {
        {"byte da verificação alterado", somado(inicioVerificacao)},
        {"último byte da verificação alterado", somado(bom.size() - 3)},
        {"índice da verificação fora da faixa", comByte(inicioVerificacao + 1, '\x26')},
        {"sem o trailer", bom.substr(0, bom.size() - 1)},
        {"cortado no meio da verificação", bom.substr(0, bom.size() - 4) + "7"},
        {"só o trailer", "7"},
        {"curto demais", std::string(13, '\x1F') + "7"},
        {"trailer não é dígito", comByte(bom.size() - 1, 'x')},
        {"trailer de outra chave", comByte(bom.size() - 1, '8')},
        {"trailer zero", comByte(bom.size() - 1, '0')},
        {"trailer um",
         "a\x1F"
         "1"},
        {"corpo ímpar", "\x41" + bom},
        {"índice abaixo da faixa", comByte(1, '\x1E')},
        {"índice acima da faixa", comByte(1, '\x26')},
        {"índice nulo", comByte(1, '\0')},
        {"codificado com outra chave", codifica("segredo", "Outra#1")},
        {"texto puro", "senha"},
        {"texto puro terminado em 7", "senha1234567"},
    };
    for (const auto& caso : casos) {
        // Each case must throw ErroSegredo, not return some text.
        EXPECT_THROW(decodifica(caso.valor, chave), ErroSegredo) << caso.nome;
    }
}

TEST(CodificadorSegredo, ErroTemMensagemEmPortugues) {
    try {
        // One byte is shorter than any valid value.
        decodifica("x", kChavePadrao);
        FAIL() << "deveria recusar";
    } catch (const ErroSegredo& e) {
        EXPECT_STREQ(e.what(), "valor codificado inválido");
    }
}

TEST(CodificadorSegredo, ValidadeDaChave) {
    const struct {
        std::string chave;
        bool valida;
    } casos[] = {
        {std::string(kChavePadrao), true},
        {"ab", true},
        {"!~abcdefg", true},
        {"", false},
        {"a", false},
        {"abcdefghij", false},
        {"abc def", false},
        {"abc\tdef", false},
        {"abc\x7F", false},
        {"abc\xE9", false},
        {"ab\0c"s, false},
    };
    // Keys need 2 to 9 characters, each printable ASCII other than blank; space, tab, DEL, a byte
    // above 0x7F and an inner NUL fail.
    for (const auto& caso : casos) {
        EXPECT_EQ(chaveValida(caso.chave), caso.valida) << caso.chave;
    }
    // A bad key throws std::invalid_argument, not ErroSegredo, so it is told apart from a bad
    // value; even an empty value is refused under a 10-character key.
    EXPECT_THROW(codifica("x", "a"), std::invalid_argument);
    EXPECT_THROW(decodifica("", "abcdefghij"), std::invalid_argument);
}

TEST(SegredoNoIni, FormaHexLevaQualquerByteNumaLinha) {
    std::vector<std::string> valores = textosDeIda();
    // Blanks, CR LF, NUL and tab are what a plain INI line would lose or split.
    valores.push_back(" \r\n\0\t "s);
    for (const auto& valor : valores) {
        const std::string ini = segredoParaIni(valor);
        // After the 4-byte prefix only lowercase hex digits appear.
        EXPECT_EQ(ini.find_first_not_of("0123456789abcdef", 4), std::string::npos);
        EXPECT_EQ(ini.substr(0, 4), "hex:");
        EXPECT_EQ(segredoDoIni(ini), valor);
    }
    // Two hex digits per byte, lowercase, high half first.
    EXPECT_EQ(segredoParaIni("\0\x0A\xFF "s), "hex:000aff20");
    // Reading also accepts uppercase digits.
    EXPECT_EQ(segredoDoIni("hex:0A0d"), "\n\r");
    // An empty hex body gives an empty value.
    EXPECT_EQ(segredoDoIni("hex:"), "");
}

TEST(SegredoNoIni, CaminhoCompletoPelaFormaHex) {
    const std::string codificado = codifica("senha do banco", kChavePadrao);
    // Encode, wrap as hex, unwrap, decode: the whole path a stored password takes.
    EXPECT_EQ(decodifica(segredoDoIni(segredoParaIni(codificado)), kChavePadrao), "senha do banco");
}

TEST(SegredoNoIni, ValorAntigoEmBytesPassaIntacto) {
    const std::string antigo = codifica("senha antiga", kChavePadrao);
    ASSERT_NE(antigo.substr(0, 4), "hex:");
    EXPECT_EQ(segredoDoIni(antigo), antigo);
    EXPECT_EQ(decodifica(segredoDoIni(antigo), kChavePadrao), "senha antiga");
    EXPECT_EQ(segredoDoIni(""), "");
    // The prefix match is case-sensitive, so "HEX:zz" passes through as an old-style value.
    EXPECT_EQ(segredoDoIni("HEX:zz"), "HEX:zz");
}

TEST(SegredoNoIni, FormaHexMalFormadaERecusada) {
    // Odd digit counts, non-hex characters, blanks and a sign throw ErroSegredo instead of passing
    // through.
    for (const char* valor :
         {"hex:0", "hex:abc", "hex:0g", "hex:g0", "hex: 00", "hex:00 ", "hex:-1"}) {
        EXPECT_THROW(segredoDoIni(valor), ErroSegredo) << valor;
    }
}

}  // namespace
}  // namespace fiscora
