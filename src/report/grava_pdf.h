#pragma once
// PDF files of the printouts: drawn into memory by QPdfWriter and written
// under a temporary name that is renamed only when the file is complete.

#include <QByteArray>
#include <QPagedPaintDevice>
#include <filesystem>
#include <functional>

namespace fiscora::relatorio {

// Runs `desenha` on a fresh QPdfWriter and returns the file's bytes.
QByteArray geraPdf(const QString& titulo, const std::function<void(QPagedPaintDevice&)>& desenha);

// Writes the bytes to `arquivo` through a temporary file of the same folder.
void gravaArquivo(const QByteArray& bytes, const std::filesystem::path& arquivo);

}  // namespace fiscora::relatorio
