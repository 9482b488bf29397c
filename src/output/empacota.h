#pragma once
// Packing an export into one archive. libarchive writes zip and 7z; no free
// library writes RAR, so a RAR name is refused rather than given a zip.

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/posse_c.h"

struct archive;

namespace fiscora {

enum class FormatoPacote { Zip, SeteZip };

// The format an archive name asks for by its extension (".zip", ".7z", any
// case); nothing for any other.
std::optional<FormatoPacote> formatoPelaExtensao(const std::filesystem::path& arquivo);

// One archive being written: entries go straight in, the file is written
// beside its name and renamed over it by `fecha`; dropped unfinished, it
// leaves nothing. Throws ErroGravacao.
class PacoteEmEscrita {
public:
    PacoteEmEscrita(const std::filesystem::path& arquivo, FormatoPacote formato);
    ~PacoteEmEscrita();
    PacoteEmEscrita(const PacoteEmEscrita&) = delete;
    PacoteEmEscrita& operator=(const PacoteEmEscrita&) = delete;

    // An entry ("/"-separated); a name already in the archive gets a
    // numbered one ("x (1).xml"), as no entry can replace another. Returns
    // the name given. Errors (ErroGravacao) name the archive as the user
    // named it.
    std::string acrescenta(const std::string& nome, std::string_view bytes);
    void fecha();

private:
    std::string motivo(archive* a) const;
    // archive_write_free, named here so that this header needs no libarchive.
    static void liberaEscritor(archive* escritor);

    std::filesystem::path arquivo_, provisorio_;
    Posse<archive, liberaEscritor> escritor_;
    std::set<std::string> nomes_;
    bool fechado_ = false;
};

// Packs every regular file below `pasta` (its sub-folders as the entries'
// folders, "/"-separated, in name order) into `arquivo`, written beside
// its name and renamed over it only when complete. Throws ErroExportacao.
void empacotaPasta(const std::filesystem::path& pasta, const std::filesystem::path& arquivo,
                   FormatoPacote formato);

// The entry names of an archive in order (for callers that check one).
// Throws ErroExportacao when it cannot be read.
std::vector<std::string> entradasDoPacote(const std::filesystem::path& arquivo);

}  // namespace fiscora
