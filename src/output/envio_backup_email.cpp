/*
 * Packs a backup into a zip with a single entry and mails it. enviaBackupEmail gets the zip's path
 * from arquivoCompactado. compactaBackup then streams the backup into a '.parcial' file, which is
 * renamed to the zip only after the archive closes without error. enviaEmail sends the zip as the
 * only attachment. A failure at any step becomes one red journal line, and on every path the zip
 * and its partial file are removed, with removal errors ignored.
 */
#include "output/envio_backup_email.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>

#include "core/datas.h"
#include "core/posse_c.h"
#include "mail/envio_email.h"

namespace fiscora {
namespace {

using ArquivoEscrita = Posse<archive, archive_write_free>;
using Entrada = Posse<archive_entry, archive_entry_free>;

// Compares the extension without regard to case, so 'a.BKP' and 'a.Bkp' both match; a name with no
// extension gives an empty string and no match.
bool extensaoBkp(const std::filesystem::path& p) {
    std::string ext = p.extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".bkp";
}

// Owns one file descriptor and closes it when it leaves scope; copying is deleted so the
// descriptor is not closed twice.
struct DescritorAberto {
    explicit DescritorAberto(int f) : fd(f) {}
    ~DescritorAberto() { ::close(fd); }
    int fd;
    DescritorAberto(const DescritorAberto&) = delete;
    DescritorAberto& operator=(const DescritorAberto&) = delete;
};

// ARCHIVE_OK and ARCHIVE_WARN pass; anything below them throws with the step's name and
// libarchive's own message, or a generic text when libarchive has none.
void confere(archive* a, int r, const char* passo) {
    if (r < ARCHIVE_WARN) {
        const char* texto = archive_error_string(a);
        throw std::runtime_error(std::string("não foi possível compactar o backup (") + passo +
                                 "): " + (texto != nullptr ? texto : "erro desconhecido"));
    }
}

}  // namespace

std::filesystem::path arquivoCompactado(const std::filesystem::path& backup) {
    std::filesystem::path zip = backup;
    // 'dia.bkp' becomes 'dia.zip'; any other name gets '.zip' appended, so 'dia.sql' gives
    // 'dia.sql.zip' and 'x.zip' gives 'x.zip.zip' rather than its own path.
    if (extensaoBkp(backup)) {
        zip.replace_extension(".zip");
    } else {
        zip += ".zip";
    }
    return zip;
}

void compactaBackup(const std::filesystem::path& backup, const std::filesystem::path& zip) {
    std::ifstream origem(backup, std::ios::binary);
    if (!origem) throw std::runtime_error("arquivo de backup não encontrado: " + backup.string());
    // The archive is built under this name and renamed only once closed, so a failure never leaves
    // a truncated zip under the final name.
    const std::filesystem::path provisorio = zip.string() + ".parcial";
    // The zip holds the whole database, as the backup does: it is no more
    // open than the backup, from its first byte.
    struct stat copia {};
    // Keeps the owner's bits and the group's read and write, drops all bits for others, and always
    // adds owner read and write: a 0664 backup gives 0660, a 0644 backup gives 0640, and a failed
    // stat gives 0600.
    const mode_t modo = ::stat(backup.c_str(), &copia) == 0
                            ? (copia.st_mode & (S_IRWXU | S_IRGRP | S_IWGRP)) | S_IRUSR | S_IWUSR
                            : S_IRUSR | S_IWUSR;
    // Created as 0600 and only then widened by fchmod to the mode above, so it is never open to
    // more users than that mode allows; O_NOFOLLOW refuses to open through a symbolic link at the
    // partial name.
    const int fd = ::open(provisorio.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW,
                          S_IRUSR | S_IWUSR);
    if (fd < 0) throw std::runtime_error("não foi possível criar " + zip.string());
    // Declared outside the archive block so the descriptor is still open while the archive writer
    // is closed and freed at the block's end.
    const DescritorAberto descritor(fd);
    ::fchmod(fd, modo);
    {
        const ArquivoEscrita a(archive_write_new());
        if (!a) throw std::runtime_error("sem memória");
        confere(a.get(), archive_write_set_format_zip(a.get()), "formato");
        confere(a.get(), archive_write_open_fd(a.get(), fd), "abrir");
        const Entrada e(archive_entry_new());
        archive_entry_set_pathname(e.get(), backup.filename().string().c_str());
        archive_entry_set_filetype(e.get(), AE_IFREG);
        archive_entry_set_perm(e.get(), 0644);
        archive_entry_set_size(e.get(),
                               static_cast<la_int64_t>(std::filesystem::file_size(backup)));
        // The entry's time is the moment of packing, not the backup's own modification time.
        archive_entry_set_mtime(e.get(), std::time(nullptr), 0);
        confere(a.get(), archive_write_header(a.get(), e.get()), "cabeçalho");
        // Copies in 64 KiB blocks: a 150000-byte backup goes as 65536, 65536 and 18928 bytes,
        // because the read that reaches end of file still reports its partial count through gcount
        // before the stream turns false and ends the loop.
        std::vector<char> bloco(1 << 16);
        while (origem) {
            origem.read(bloco.data(), static_cast<std::streamsize>(bloco.size()));
            const auto n = origem.gcount();
            // A short write is treated as fatal, so confere throws with libarchive's current
            // message.
            if (n > 0 &&
                archive_write_data(a.get(), bloco.data(), static_cast<std::size_t>(n)) != n) {
                confere(a.get(), ARCHIVE_FATAL, "gravar");
            }
        }
        // Only when closing succeeds does the rename below run.
        confere(a.get(), archive_write_close(a.get()), "fechar");
    }
    // Replaces any file already at the zip path while the descriptor is still open.
    std::filesystem::rename(provisorio, zip);
}

bool enviaBackupEmail(const ConfigSaidas& saidas, const std::filesystem::path& backup,
                      std::string_view endereco, Journal& journal, Prompt& prompt,
                      Progress& progresso) {
    const std::filesystem::path zip = arquivoCompactado(backup);
    // Cleared so the journal shows only this send's outcome.
    journal.limpa();
    bool enviado = false;
    std::error_code erro;
    try {
        // A zip left by an earlier run is removed first; the error_code overload keeps a missing
        // file from throwing.
        std::filesystem::remove(zip, erro);
        compactaBackup(backup, zip);
        progresso.exibe(0, "Enviando backup para: " + std::string(endereco));
        const std::string assunto = "Backup Fiscora [ " + formataData(hoje()) + " ]";
        // enviado becomes true only if enviaEmail returns without throwing.
        enviaEmail(saidas, endereco, assunto, {zip});
        enviado = true;
    } catch (const std::exception& e) {
        // In the journal, where the backup tab shows it; no box opens.
        journal.adiciona("Erro : " + std::string(e.what()), CorJornal::Vermelho);
    }
    // Runs after both success and failure: the progress display is hidden, and the zip and partial
    // file are removed even when packing or sending threw.
    progresso.oculta();
    std::filesystem::remove(zip, erro);
    std::filesystem::remove(zip.string() + ".parcial", erro);
    // Success is announced only after cleanup, in both the journal and an information box, whereas
    // errors go only to the journal.
    if (enviado) {
        journal.adiciona("Email enviado com sucesso !", CorJornal::Verde);
        prompt.informacao("Email enviado com sucesso !");
    }
    return enviado;
}

}  // namespace fiscora
