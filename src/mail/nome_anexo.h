#pragma once
// Names for the attachments saved into the temporary folder. A name comes
// from a stranger's mail, so whatever it holds ("../", "/", NUL, 300
// characters) the file lands directly inside the temporary folder, and two
// attachments of one message never take the same file.

#include <filesystem>
#include <set>
#include <string>
#include <string_view>

namespace fiscora {

// Each of |><*:/\%=~!@#$^&()€¬»«´ºª§¢£³²¹° and the double quote becomes "_"
// (one "_" per character, whatever its UTF-8 length).
std::string limpaNomeArquivo(std::string_view nome);

// `texto` padded with `preenchimento` to `largura` characters, or cut to
// it: `modo` 0 centred, 1 left-aligned, 2 right-aligned.
std::string alinhaTexto(std::string_view texto, std::size_t largura, char preenchimento, int modo);

// The names one message's attachments take in the temporary folder.
class NomesAnexos {
public:
    // The safe file name for a part: `nomeArquivo` made safe, else the
    // Content-Type name made safe, else "anexo"; control characters and
    // lone dots replaced, cut to a length every file system takes, ".xml"
    // added when it has no extension, numbered ("nota (2).xml") when an
    // earlier part of the same message took it. Never a path.
    std::string nomePara(std::string_view nomeArquivo, std::string_view nomeTipo);
    // Registers a name taken by other means (a file unpacked from an
    // archive) and returns the one to use.
    std::string reserva(const std::string& nome);
    void limpa() { usados_.clear(); }

private:
    std::set<std::string> usados_;  // upper-cased, as the folder run compares names
};

}  // namespace fiscora
