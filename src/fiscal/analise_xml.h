#pragma once
// The XML analysis tool's work on a file that failed to import: the parse
// as the importers do it (no DTD, no entities, no network) with the
// parser's message, the word a message names, where that word occurs, the
// removal of stray control characters, and the save that keeps the
// original bytes beside the file before it is first replaced.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace fiscora {

// Empty when the bytes parse; otherwise the parser's message.
std::string erroAnaliseXml(std::string_view bytes);

// The word of a message selection: what stands between its first two
// apostrophes; without them, the selection itself when it is one word;
// otherwise nothing.
std::string palavraDaSelecao(std::string_view selecao);

// Every place `palavra` starts in `texto` (0-based, in characters of the
// caller's text), for a text held as UTF-16 by the editor.
std::vector<std::size_t> ocorrencias(std::u16string_view texto, std::u16string_view palavra);

// The text without the control characters 0 to 31 other than line feed and
// carriage return (a tab goes too). Every other character stays, whatever
// its code: a text is never cut to one code page.
std::string semCaracteresDeControle(std::string_view texto);

// Replaces `arquivo` whole with `conteudo`. Before the first replacement
// its bytes are copied to `arquivo` + ".orig", which is never overwritten.
// Throws std::runtime_error.
void gravaXmlCorrigido(const std::filesystem::path& arquivo, std::string_view conteudo);

}  // namespace fiscora
