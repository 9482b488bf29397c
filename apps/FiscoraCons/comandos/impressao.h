#pragma once
// What the danfe and dacte commands share: their arguments, and the writing
// of the PDFs of stored documents into a folder, one per key.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "banco_cons.h"
#include "comando.h"

namespace fiscora::cons {

struct ArgumentosImpressao {
    std::vector<std::string> chaves;
    std::filesystem::path xml, saida, pasta;
};

// The options both commands declare.
extern const std::vector<Opcao> kOpcoesImpressao;
extern const std::vector<Posicional> kPosicionaisImpressao;
inline constexpr std::string_view kFormaImpressao =
    "--xml ARQUIVO --saida ARQUIVO.pdf | CHAVE... --pasta PASTA";

// --xml FILE --saida FILE.pdf, or keys with --pasta DIR. Throws ErroUso.
ArgumentosImpressao interpretaImpressao(const Argumentos& args);

// The PDF's bytes of the stored document with this key; nullopt when no
// document has it.
using PdfGuardado =
    std::function<std::optional<std::string>(BancoAberto&, const std::string& chave)>;

// Writes DIR/KEY.pdf for every key; a key not on file or a failure is told
// on the error stream (`naoEncontrado` names the kind of document) and makes
// the result a failure, without stopping the others.
int gravaPdfsGuardados(Contexto& ctx, const ArgumentosImpressao& a, const char* naoEncontrado,
                       const PdfGuardado& pdfGuardado);

}  // namespace fiscora::cons
