#pragma once
// Unpacking the zip, rar and 7z archives found in a watched folder. Archives
// come from outside, so nothing in them is trusted: every entry lands flat in
// the extraction folder under its last name component only (no absolute
// path, no "..", no folder of its own; an entry whose name an earlier entry
// took gets a numbered one), only regular files are written (no
// links, devices or folders), and the caps below stop archive bombs before
// they fill the disk.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/configuracao.h"
#include "core/journal.h"
#include "core/nome_numerado.h"

namespace fiscora {

struct LimitesDescompactacao {
    std::uintmax_t maxEntradas = 10'000;
    std::uintmax_t maxBytesEntrada = 100ull << 20;
    std::uintmax_t maxBytesTotal = 1ull << 30;
    // Unpacked bytes allowed per byte of the archive file; fiscal XML packs
    // at about 10:1, deflate cannot exceed about 1000:1.
    std::uintmax_t maxRazao = 100;
    // Below this many unpacked bytes the ratio is not checked: tiny archives
    // of repetitive text legitimately pack very well.
    std::uintmax_t razaoIsentaAte = 1ull << 20;
};

struct ResultadoExtracao {
    bool ok = false;
    std::string motivo;                           // why the archive was refused
    std::vector<std::filesystem::path> arquivos;  // files written, in archive order
};

// The last name component of an archive entry (either separator), or empty
// when none is safe to write ("", ".", "..", control characters).
std::string nomeSeguro(const std::string& nomeEntrada);

// Extracts the regular files of `arquivo` flat into `destino` (created when
// missing). A refused archive leaves nothing of its own behind in `destino`.
ResultadoExtracao extraiArquivo(const std::filesystem::path& arquivo,
                                const std::filesystem::path& destino,
                                const LimitesDescompactacao& limites = {});

// The folder run's step for one archive: extract into DirTemp + "zip", copy
// the XML and PDF files found into `pastaRaiz` (the root of the run, not the
// archive's own folder), empty the extraction of them, delete the archive
// when handled files are being moved away (`DirMove`), and journal the
// outcome. Nothing in the root is overwritten: a file whose name is taken
// by other bytes (case ignored) comes in as "name (1).xml", "name (2).xml",
// ..., its PDF under the same name; a name that already holds the same
// bytes is not copied again. The archive is deleted only when all its
// documents reached the root. Returns the extraction: `ok` and, when the
// archive was not unpacked, `motivo`.
ResultadoExtracao descompactaArquivo(const Configuracao& config, Journal& journal,
                                     const std::filesystem::path& arquivo,
                                     const std::filesystem::path& pastaRaiz,
                                     const LimitesDescompactacao& limites = {});

}  // namespace fiscora
