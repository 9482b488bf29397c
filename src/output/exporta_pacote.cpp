/*
 * Packs exported documents straight into a zip or 7z archive, and prepares the folder where
 * outgoing mail gathers its attachments. exportaEmPacote gives exportaDocumentosPara a writer
 * callback that appends each document to a PacoteEmEscrita, so nothing is staged on disk.
 * exportaParaEmail empties DirTemp/email first. It then either packs everything into one archive
 * there or exports loose files and attaches their deduplicated list. Once inside the try, each
 * exit hides the progress display.
 */
#include "output/exporta_pacote.h"

#include <algorithm>
#include <optional>
#include <system_error>

namespace fiscora {

namespace fs = std::filesystem;

fs::path pastaEmail(const Configuracao& config) {
    return fs::path(config.Processamento.DirTemp) / "email";
}

ResultadoExportacao exportaEmPacote(Conexao& conexao, const Configuracao& config, Acervo acervo,
                                    const std::vector<std::int64_t>& ids, const fs::path& arquivo,
                                    const TiposExportacao& tipos, const GeradorPdf& geraPdf,
                                    Progress* progresso) {
    // The archive's format comes only from the extension of `arquivo`; an empty result means it is
    // neither .zip nor .7z, and the export stops before anything is created.
    const auto formato = formatoPelaExtensao(arquivo);
    if (!formato) {
        throw ErroExportacao("Formato de arquivo não suportado (use .zip ou .7z): " +
                             arquivo.filename().string());
    }
    // The archive is one file: what breaks it ends the export, and no
    // archive is left.
    auto falhou = [&arquivo](const ErroGravacao& e) {
        return ErroExportacao("Falha ao gravar o arquivo compactado " + arquivo.string() + ": " +
                              e.motivo());
    };
    try {
        PacoteEmEscrita pacote(arquivo, *formato);
        std::optional<ErroGravacao> quebrado;
        // The base folder is empty because the names are entries inside the archive, not disk
        // paths; the callback returns whatever path the pacote reports for the entry.
        ResultadoExportacao resultado = exportaDocumentosPara(
            conexao, config.Exporta, acervo, ids, fs::path(), tipos, geraPdf,
            [&](const fs::path& nome, std::string_view bytes) -> fs::path {
                try {
                    // generic_string keeps the entry names separated by '/' whatever the
                    // platform's separator is.
                    return pacote.acrescenta(nome.generic_string(), bytes);
                } catch (const ErroGravacao& e) {
                    // An error whose repete() is true is remembered before it is rethrown, so the
                    // whole export fails below even if exportaDocumentosPara deals with that one
                    // document and carries on; other failures are left to exportaDocumentosPara.
                    if (e.repete()) quebrado = e;
                    throw;
                }
            },
            progresso);
        if (quebrado) throw falhou(*quebrado);
        if (progresso) progresso->exibe(1, "Gerando arquivo compactado...");
        // Closing can itself throw ErroGravacao, which the handler below turns into ErroExportacao
        // naming the archive.
        pacote.fecha();
        if (progresso) progresso->oculta();
        return resultado;
    } catch (const ErroGravacao& e) {
        if (progresso) progresso->oculta();
        throw falhou(e);
    } catch (...) {
        if (progresso) progresso->oculta();
        throw;
    }
}

AnexosEmail exportaParaEmail(Conexao& conexao, const Configuracao& config, Acervo acervo,
                             const std::vector<std::int64_t>& ids, const TiposExportacao& tipos,
                             bool compactar, const GeradorPdf& geraPdf, Progress* progresso) {
    // Without this check pastaEmail would be the relative path "email", and remove_all would empty
    // that folder under the current directory.
    if (config.Processamento.DirTemp.empty()) {
        throw ErroExportacao("Pasta temporária (DirTemp) não configurada.");
    }
    const fs::path pasta = pastaEmail(config);
    std::error_code ec;
    fs::remove_all(pasta, ec);
    // The error_code overloads clear ec on success, so only the folder's creation decides whether
    // the export goes on.
    fs::create_directories(pasta, ec);
    if (ec) throw ErroExportacao("Pasta de e-mail indisponível: " + pasta.string());
    AnexosEmail anexos;
    if (compactar) {
        const fs::path arquivo = pasta / "Fiscora.zip";
        anexos.exportacao =
            exportaEmPacote(conexao, config, acervo, ids, arquivo, tipos, geraPdf, progresso);
        anexos.arquivos.push_back(arquivo);
    } else {
        anexos.exportacao = exportaDocumentos(conexao, config.Exporta, acervo, ids, pasta, tipos,
                                              geraPdf, progresso);
        anexos.arquivos = anexos.exportacao.arquivos;
        // Sorting and then unique drop repeated paths, so a file that the export reports more than
        // once is attached once.
        std::sort(anexos.arquivos.begin(), anexos.arquivos.end());
        anexos.arquivos.erase(std::unique(anexos.arquivos.begin(), anexos.arquivos.end()),
                              anexos.arquivos.end());
    }
    return anexos;
}

}  // namespace fiscora
