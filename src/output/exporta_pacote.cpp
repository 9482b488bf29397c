#include "output/exporta_pacote.h"

namespace fiscora {

namespace fs = std::filesystem;

fs::path pastaEmail(const Configuracao& config) {
    return fs::path(config.Processamento.DirTemp) / "email";
}

ResultadoExportacao exportaEmPacote(Conexao& conexao, const Configuracao& config, Acervo acervo,
                                    const std::vector<std::int64_t>& ids, const fs::path& arquivo,
                                    const TiposExportacao& tipos, const GeradorPdf& geraPdf,
                                    Progress* progresso) {
    const auto formato = formatoPelaExtensao(arquivo);
    if (!formato) {
        throw ErroExportacao("Formato de arquivo não suportado (use .zip ou .7z): " +
                             arquivo.filename().string());
    }
    PacoteEmEscrita pacote(arquivo, *formato);
    ResultadoExportacao resultado = exportaDocumentosPara(
        conexao, config.Exporta, acervo, ids, fs::path(), tipos, geraPdf,
        [&pacote](const fs::path& nome, std::string_view bytes) {
            pacote.acrescenta(nome.generic_string(), bytes);
        },
        progresso);
    if (progresso) progresso->Exibir(1, "Gerando arquivo compactado...");
    try {
        pacote.fecha();
    } catch (...) {
        if (progresso) progresso->Ocultar();
        throw;
    }
    if (progresso) progresso->Ocultar();
    return resultado;
}

}  // namespace fiscora
