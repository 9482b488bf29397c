// Any text as kvoDEdA.ini, and any stored value as a secret: the INI layer
// must read and write it without failing, the secret decoder must decode or
// refuse with ErroSegredo, and every text must survive encoding.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/chave_segredo.h"
#include "core/codificador_segredo.h"
#include "core/ini_documento.h"
#include "core/segredo_no_ini.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    const std::string_view texto(reinterpret_cast<const char*>(dados), tamanho);

    // Reading any text and writing it back must not fail, and a key written
    // into it must read back as written.
    auto doc = fiscora::IniDocumento::deTexto(texto);
    doc.grava("Fuzz", "Chave", "valor=com=iguais");
    const auto relido = fiscora::IniDocumento::deTexto(doc.texto());
    if (relido.le("Fuzz", "Chave") != "valor=com=iguais") std::abort();

    try {
        (void)fiscora::decodifica(fiscora::segredoDoIni(texto), fiscora::kChavePadrao);
    } catch (const fiscora::ErroSegredo&) {
    }
    const std::string codificado = fiscora::codifica(texto, fiscora::kChavePadrao);
    if (fiscora::decodifica(fiscora::segredoDoIni(fiscora::segredoParaIni(codificado)),
                            fiscora::kChavePadrao) != texto) {
        std::abort();
    }
    return 0;
}
