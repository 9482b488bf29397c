/*
 * Produces a PDF in memory by handing a fresh QPdfWriter to a drawing callback, then puts the
 * bytes on disk through a temporary file in the target's folder that replaces the target only
 * after a complete write.
 */
#include "grava_pdf.h"

#include <QBuffer>
#include <QPdfWriter>
#include <fstream>
#include <system_error>

#include "erro_relatorio.h"

namespace fiscora::relatorio {

QByteArray geraPdf(const QString& titulo, const std::function<void(QPagedPaintDevice&)>& desenha) {
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter escritor(&buffer);
        // 600 dpi keeps the barcode's narrowest bar (about 0.3 mm) several
        // device units wide; the file itself is vectors either way.
        escritor.setResolution(600);
        escritor.setTitle(titulo);
        escritor.setCreator(QStringLiteral("Fiscora"));
        desenha(escritor);
    }
    if (bytes.isEmpty()) throw ErroRelatorio("O PDF não foi gerado.");
    return bytes;
}

void gravaArquivo(const QByteArray& bytes, const std::filesystem::path& arquivo) {
    namespace fs = std::filesystem;
    const fs::path temporario = arquivo.parent_path() / (arquivo.filename().string() + ".tmp");
    {
        std::ofstream saida(temporario, std::ios::binary | std::ios::trunc);
        saida.write(bytes.constData(), bytes.size());
        // Closing first lets a failed flush show in the stream state; the partial temporary file
        // is then removed.
        saida.close();
        if (!saida) {
            std::error_code ignorado;
            fs::remove(temporario, ignorado);
            throw ErroRelatorio("Não foi possível gravar " + arquivo.string());
        }
    }
    std::error_code erro;
    fs::rename(temporario, arquivo, erro);
    if (erro) {
        std::error_code ignorado;
        fs::remove(temporario, ignorado);
        throw ErroRelatorio("Não foi possível gravar " + arquivo.string() + ": " + erro.message());
    }
}

}  // namespace fiscora::relatorio
