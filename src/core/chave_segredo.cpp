#include "chave_segredo.h"

#include <fmt/format.h>

#include <fstream>
#include <stdexcept>
#include <system_error>

#include "codificador_segredo.h"

namespace fiscora {

namespace {

[[noreturn]] void falhaArquivoChave(const std::filesystem::path& arquivo, std::string_view motivo) {
    throw std::runtime_error(fmt::format("Arquivo de chave \"{}\": {}", arquivo.string(), motivo));
}

}  // namespace

std::string carregaChaveSegredo(const std::filesystem::path& pastaPrograma) {
    const std::filesystem::path arquivo = pastaPrograma / kArquivoChave;

    std::error_code erro;
    const auto estado = std::filesystem::status(arquivo, erro);
    if (estado.type() == std::filesystem::file_type::not_found) return std::string(kChavePadrao);
    if (erro || !std::filesystem::is_regular_file(estado)) {
        falhaArquivoChave(arquivo, "não foi possível ler o arquivo");
    }

    std::ifstream entrada(arquivo, std::ios::binary);
    std::string linha;
    if (!entrada || (!std::getline(entrada, linha) && !entrada.eof())) {
        falhaArquivoChave(arquivo, "não foi possível ler o arquivo");
    }

    // Editors on Windows may save with a byte-order mark and CR LF line ends;
    // neither can be part of a key, so both are dropped rather than rejected.
    constexpr std::string_view kBom = "\xEF\xBB\xBF";
    if (linha.starts_with(kBom)) linha.erase(0, kBom.size());
    while (!linha.empty() && (linha.back() == '\r' || linha.back() == '\n')) linha.pop_back();

    if (!chaveValida(linha)) {
        falhaArquivoChave(arquivo,
                          "a primeira linha não é uma chave válida (de 2 a 9 caracteres ASCII "
                          "visíveis, sem espaços)");
    }
    return linha;
}

}  // namespace fiscora
