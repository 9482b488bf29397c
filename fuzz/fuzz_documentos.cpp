// Any bytes handed to the document readers: they either read a document or
// refuse with ErroXml; nothing else may happen (no crash, no other exception,
// no read outside the input).

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fiscal/cte.h"
#include "fiscal/evento.h"
#include "fiscal/nfe.h"
#include "fiscal/xml_seguro.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    const std::string_view bytes(reinterpret_cast<const char*>(dados), tamanho);
    try {
        (void)fiscora::leNFe(bytes);
    } catch (const fiscora::ErroXml&) {
    }
    try {
        (void)fiscora::leCTe(bytes);
    } catch (const fiscora::ErroXml&) {
    }
    try {
        (void)fiscora::leEvento(bytes);
    } catch (const fiscora::ErroXml&) {
    }
    return 0;
}
