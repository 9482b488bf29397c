#pragma once
// The XML recovery's own rules, apart from its window: the key list and how
// its lines are marked, the downloads folder, the note rebuilt from the
// portal's page and the texts that warn the user. What comes out of here is
// a rebuilt file, never the document SEFAZ authorised; the warning says so
// before the window opens and the file's name says so after.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/configuracao.h"

namespace fiscora {

inline constexpr std::string_view kMarcaChaveInvalida = " - [Chave inválida]";
inline constexpr std::string_view kMarcaArquivoBaixado = " - [ Arquivo baixado  ]";
inline constexpr std::string_view kMarcaNaoEncontrada = " - [ NFe não encontrada no SEFAZ ]";

// Shown before the recovery window opens.
extern const char* const kAvisoRecuperacaoXml;
// The portal's answers that are not a note.
extern const char* const kNFeInexistentePortal;
extern const char* const kCodigoInvalidoPortal;  // + the address

// A line that carries a mark (" - ") has been worked on.
bool linhaProcessada(std::string_view linha);

// The line's key as the portal takes it: blanks and dots dropped.
std::string chaveDaLinha(std::string_view linha);

// The next key to work on: walks the lines from the first, skips blank and
// processed ones, marks every line that is not a valid NF-e access key and
// returns the index of the first that is; none when the list is done.
std::optional<std::size_t> proximaChave(std::vector<std::string>& linhas);

// DirTemp + "downloads", created when missing.
std::filesystem::path pastaDownloads(const Configuracao& config);

// What became of one key's page.
struct ResultadoRecuperacao {
    std::optional<std::filesystem::path> arquivo;  // the rebuilt file, when written
    std::string erro;                              // why not, for the user
};

// Rebuilds the note of the page text into `pasta` and marks the key's line
// " - [ Arquivo baixado  ]", or " - [ NFe não encontrada no SEFAZ ]" when
// the page gives no note.
ResultadoRecuperacao recuperaXmlDaPagina(std::vector<std::string>& linhas, std::size_t indice,
                                         const std::filesystem::path& pasta,
                                         std::string_view textoPagina);

// The question after the window when the downloads folder holds XML files.
std::string perguntaXmlBaixados(int quantidade);

}  // namespace fiscora
