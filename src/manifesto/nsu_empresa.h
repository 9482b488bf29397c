#pragma once
// The distribution cursor of each own company, in "nsu/<CNPJ>.nsu" beside the
// programs: on its first line the last NSU SEFAZ answered (digits, as the
// service sends them), on its second the moment before which no distribution
// query may be sent for the company. SEFAZ blocks a CNPJ for an hour when it
// is asked again within an hour of an answer that had nothing more, and every
// query during the block restarts the hour, so the moment is kept with the
// cursor and survives restarts. Before the file exists the NSU comes from
// the settings (section Manifesto, key <CNPJ>_UltNSU), which are never
// written. The moments of the single-document queries (by key or by one NSU)
// of the last hour are kept there too: SEFAZ allows only a few an hour.

#include <chrono>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/config_ini.h"

namespace fiscora {

class ErroNSU : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct CursorNSU {
    std::string nsu = "0";
    std::optional<std::chrono::sys_seconds> naoConsultarAntes;
    // When the recent single-document queries were sent, oldest first.
    std::vector<std::chrono::sys_seconds> consultasAvulsas;

    bool operator==(const CursorNSU&) const = default;
};

// "nsu/<CNPJ>.nsu" under the program folder. Throws ErroNSU for a CNPJ that
// is not 11 to 14 digits or upper-case letters: it becomes a file name.
std::filesystem::path arquivoNSU(const std::filesystem::path& pastaPrograma, std::string_view cnpj);

// The stored cursor. A file that cannot be read, or a first line that is not
// digits, gives NSU "0". Without the file, the settings' key (when
// `configuracao` is given). Throws ErroNSU only for a bad CNPJ.
CursorNSU leCursorNSU(const std::filesystem::path& pastaPrograma, std::string_view cnpj,
                      const ArquivoConfig* configuracao = nullptr);

// Stores the cursor whole (temporary file, flush, rename). The NSU never
// goes back: a lower one than stored keeps the stored one, unless
// `permiteRecuo` (the user chose another starting point). Throws ErroNSU
// when the file cannot be written; the old file is then intact.
void gravaCursorNSU(const std::filesystem::path& pastaPrograma, std::string_view cnpj,
                    const CursorNSU& cursor, bool permiteRecuo = false);

// Numeric order of two NSU texts (leading zeros ignored; anything that is not
// digits counts as 0).
int comparaNSU(std::string_view a, std::string_view b);
// The NSU without its leading zeros ("0" for zero).
std::string nsuSemZeros(std::string_view nsu);
// Whether the text is 1 to 15 digits.
bool nsuValido(std::string_view nsu);

}  // namespace fiscora
