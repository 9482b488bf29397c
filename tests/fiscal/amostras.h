#pragma once
// The real sample documents of ../shared/data/samples (INVENTORY.md says
// what each exercises). The project never copies them in: tests read them
// from there and skip when the folder is absent.

#include <filesystem>
#include <string>

#include "fiscal/xml_seguro.h"

namespace fiscora::teste {

inline std::filesystem::path pastaAmostras() {
    return std::filesystem::path(FISCORA_SHARED_DATA) / "samples";
}

inline bool temAmostras() {
    return std::filesystem::is_directory(pastaAmostras());
}

// The bytes of samples/<relativo>, read as the importers read files.
inline std::string amostra(const std::string& relativo) {
    return leBytesXml(pastaAmostras() / relativo);
}

// Replaces the first occurrence of `de` by `para`; the text must hold it.
inline std::string troca(std::string texto, const std::string& de, const std::string& para) {
    const auto pos = texto.find(de);
    if (pos == std::string::npos) throw std::runtime_error("trecho ausente: " + de);
    texto.replace(pos, de.size(), para);
    return texto;
}

}  // namespace fiscora::teste

#define FISCORA_PULA_SEM_AMOSTRAS()                                                     \
    do {                                                                                \
        if (!::fiscora::teste::temAmostras())                                           \
            GTEST_SKIP() << "amostras ausentes: " << ::fiscora::teste::pastaAmostras(); \
    } while (0)
