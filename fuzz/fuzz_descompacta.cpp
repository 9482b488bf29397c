// Any bytes as an archive: extraction either refuses it or writes regular
// files, all of them inside the extraction folder.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "intake/descompacta.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    static const fs::path base = [] {
        std::string modelo = (fs::temp_directory_path() / "fiscora-fuzz-XXXXXX").string();
        if (::mkdtemp(modelo.data()) == nullptr) std::abort();
        return fs::path(modelo);
    }();
    const fs::path arquivo = base / "entrada.zip";
    const fs::path destino = base / "zip";
    fs::remove_all(destino);
    fs::create_directories(destino);
    std::ofstream(arquivo, std::ios::binary)
        .write(reinterpret_cast<const char*>(dados), static_cast<std::streamsize>(tamanho));

    fiscora::LimitesDescompactacao limites;
    limites.maxBytesTotal = 16 * 1024 * 1024;
    limites.maxBytesEntrada = 8 * 1024 * 1024;
    const auto resultado = fiscora::extraiArquivo(arquivo, destino, limites);
    for (const auto& extraido : resultado.arquivos) {
        const auto canonico = fs::weakly_canonical(extraido);
        const auto raiz = fs::weakly_canonical(destino);
        if (canonico.parent_path() != raiz || !fs::is_regular_file(fs::symlink_status(extraido))) {
            std::abort();
        }
    }
    for (const auto& e : fs::recursive_directory_iterator(destino)) {
        if (!e.is_regular_file() || e.is_symlink()) std::abort();
    }
    return 0;
}
