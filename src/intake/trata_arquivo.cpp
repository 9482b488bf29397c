/*
 * Decides what happens to a handled watched-folder file: trataArquivo finds its companion PDF and
 * target folder, then applies the settings' move and delete rules in a fixed order, with every
 * file-system error swallowed by the helpers.
 */
#include "intake/trata_arquivo.h"

#include <system_error>

#include "core/nomes.h"

namespace fs = std::filesystem;

namespace fiscora {

namespace {

bool existe(const fs::path& p) {
    std::error_code ec;
    // symlink_status reports the link itself, so a dangling link counts as present; an empty path
    // never does.
    return !p.empty() && fs::exists(fs::symlink_status(p, ec));
}

void apaga(const fs::path& p) {
    std::error_code ec;
    if (!p.empty()) fs::remove(p, ec);
}

bool copia(const fs::path& origem, const fs::path& pasta) {
    std::error_code ec;
    const auto destino = pasta / origem.filename();
    // Copying a file onto itself would truncate it on some systems.
    if (fs::equivalent(origem, destino, ec)) return false;
    // When the destination does not exist, equivalent fails through ec and returns false, so the
    // copy goes ahead.
    return fs::copy_file(origem, destino, fs::copy_options::overwrite_existing, ec) && !ec;
}

void move(const fs::path& origem, const fs::path& pasta) {
    // The source is deleted only after a successful copy, so a failed move leaves it in place and
    // repeating a finished move does nothing.
    if (existe(origem) && copia(origem, pasta)) apaga(origem);
}

}  // namespace

fs::path pdfCompanheiro(const fs::path& arquivo) {
    if (maiusculas(arquivo.extension().string()) != ".XML") return {};
    const auto pasta = arquivo.parent_path();
    const auto nome = arquivo.stem().string();
    // For "nota.xml" the tries are nota.PDF, nota.pdf, then the maiusculas form of the name with
    // .PDF; the first regular file found wins.
    for (const auto& candidato : {nome + ".PDF", nome + ".pdf", maiusculas(nome) + ".PDF"}) {
        const auto p = pasta / candidato;
        std::error_code ec;
        if (fs::is_regular_file(fs::symlink_status(p, ec))) return p;
    }
    return {};
}

fs::path pastaDestino(const ConfigProcessamento& processamento, const fs::path& pastaRaiz,
                      const fs::path& arquivo) {
    if (processamento.DirMove.empty()) return {};
    const fs::path mover(processamento.DirMove);
    std::error_code ec;
    fs::create_directories(mover, ec);
    if (!processamento.MoveEstru) return mover;
    const auto relativa =
        arquivo.parent_path().lexically_normal().lexically_relative(pastaRaiz.lexically_normal());
    // Empty, or beginning with "..", means the file is not below pastaRaiz, so it goes to the move
    // folder itself; root /in, file /in/a/b/x.xml and DirMove /out give /out/a/b.
    if (relativa.empty() || *relativa.begin() == "..") return mover;
    const auto destino = (mover / relativa).lexically_normal();
    ec.clear();
    fs::create_directories(destino, ec);
    return fs::is_directory(destino, ec) ? destino : mover;
}

void trataArquivo(const Configuracao& config, const fs::path& pastaRaiz, const fs::path& arquivo,
                  const SituacaoArquivo& situacao) {
    // The XML analysis window of interactive runs (Opcoes.Analise) will take
    // the file here and leave it in place; it belongs to the desktop.
    const auto& processamento = config.Processamento;
    const auto pdf = pdfCompanheiro(arquivo);
    const bool movendo = !processamento.DirMove.empty();
    const auto destino = pastaDestino(processamento, pastaRaiz, arquivo);

    // Every file is moved first, whatever its outcome; the later rules act only on what is still
    // at the original path.
    if (movendo) {
        move(arquivo, destino);
        move(pdf, destino);
    }
    if (config.Saidas.DelArq) {
        if (movendo) move(arquivo, destino);
        apaga(arquivo);
        apaga(pdf);
    }
    if (situacao.jaExistia && config.Saidas.DelArqEx) {
        apaga(arquivo);
        apaga(pdf);
    }
    if (situacao.naoReconhecido) {
        if (processamento.MoveNRec) {
            if (movendo) move(arquivo, destino);
        } else if (processamento.DelArqNRec) {
            apaga(arquivo);
        }
    }
    if (situacao.falhou && processamento.DelArqErro) {
        if (movendo && existe(arquivo)) copia(arquivo, destino);
        apaga(arquivo);
    }
}

}  // namespace fiscora
