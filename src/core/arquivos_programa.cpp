#include "arquivos_programa.h"

#include <system_error>

namespace fiscora {

namespace fs = std::filesystem;

namespace {

// The schema files are copied from Windows installations, where the case of
// the extension is whatever the publisher chose.
bool terminaEmXsd(const std::string& nome) {
    constexpr std::string_view kExtensao = ".xsd";
    if (nome.size() < kExtensao.size()) {
        return false;
    }
    const std::string_view fim = std::string_view(nome).substr(nome.size() - kExtensao.size());
    for (std::size_t i = 0; i < kExtensao.size(); ++i) {
        char c = fim[i];
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        if (c != kExtensao[i]) {
            return false;
        }
    }
    return true;
}

// A folder named "x.xsd" or a dangling link must not pass for a schema:
// validation would fail much later with a far less helpful message.
bool temAlgumXsd(const fs::path& pasta) {
    std::error_code erro;
    fs::directory_iterator it(pasta, erro);
    if (erro) {
        return false;
    }
    for (; it != fs::directory_iterator(); it.increment(erro)) {
        if (erro) {
            return false;
        }
        if (!terminaEmXsd(it->path().filename().string())) {
            continue;
        }
        std::error_code erroTipo;
        if (fs::is_regular_file(it->path(), erroTipo)) {
            return true;
        }
    }
    return false;
}

bool existeArquivo(const fs::path& caminho) {
    std::error_code erro;
    return fs::is_regular_file(caminho, erro);
}

}  // namespace

bool verificaArquivos(const fs::path& pastaPrograma, const std::string& schema,
                      std::string& faltando) {
    // Cleared so that a reused text never names an item from an earlier check.
    faltando.clear();
    bool completo = true;
    const auto falta = [&](const fs::path& item) {
        completo = false;
        faltando = item.string();
    };

    for (const char* programa : kProgramas) {
        const fs::path caminho = pastaPrograma / programa;
        if (!existeArquivo(caminho)) {
            falta(caminho);
        }
    }

    const fs::path ini = pastaPrograma / kArquivoIni;
    if (!existeArquivo(ini)) {
        falta(ini);
    }

    for (const char* modelo : {"NFe", "CTe", "MDFe"}) {
        const fs::path pasta =
            schema.empty() ? pastaPrograma / modelo / "schemas" : fs::path(schema) / modelo;
        if (!temAlgumXsd(pasta)) {
            falta(pasta / "*.xsd");
        }
    }
    return completo;
}

}  // namespace fiscora
