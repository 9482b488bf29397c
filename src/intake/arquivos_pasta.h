#pragma once
// File and folder operations the folder run shares with mail recovery, the
// distribution query and the reorganisation of the XML store. Names match
// without regard to (ASCII) case, as the Windows folders these settings were
// written for did.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace fiscora {

// Whether `nome` matches a mask of '*' and '?' (case ignored); "*.*" matches
// every name, dotted or not.
bool casaMascara(std::string_view nome, std::string_view mascara);

// The plain files of `pasta` (no folders, no links, no hidden files) whose
// names match `mascara` ("" means "*.*"), in name order: upper-cased name
// first, then the name as written, so that runs are repeatable whatever the
// file system returns.
std::vector<std::filesystem::path> arquivosDaPasta(const std::filesystem::path& pasta,
                                                   std::string_view mascara);

// How many plain files of `pasta` match `mascara` ("" means "*.*").
int getQtdeArquivo(const std::filesystem::path& pasta, std::string_view mascara);

// Whether `pasta` exists and holds no entry at all.
bool pastaVazia(const std::filesystem::path& pasta);

// Removes `pasta` with everything in it; with `soSeVazia`, only when it is
// empty. Links inside are removed, never followed. Returns whether the
// folder is gone.
bool removePasta(const std::filesystem::path& pasta, bool soSeVazia);

int contaCaractere(char caractere, std::string_view texto);

}  // namespace fiscora
