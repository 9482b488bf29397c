#pragma once
// A fresh folder under the system's temporary folder, removed with the object.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace fiscora::teste {

class PastaTemporaria {
public:
    PastaTemporaria() {
        std::string modelo = (std::filesystem::temp_directory_path() / "fiscora-XXXXXX").string();
        if (::mkdtemp(modelo.data()) == nullptr) throw std::runtime_error("mkdtemp falhou");
        caminho_ = modelo;
    }
    ~PastaTemporaria() {
        std::error_code ec;
        std::filesystem::remove_all(caminho_, ec);
    }
    PastaTemporaria(const PastaTemporaria&) = delete;
    PastaTemporaria& operator=(const PastaTemporaria&) = delete;

    const std::filesystem::path& caminho() const { return caminho_; }
    std::filesystem::path operator/(const std::filesystem::path& p) const { return caminho_ / p; }

    // Writes `conteudo` to a file below the folder, creating its folders.
    std::filesystem::path escreve(const std::filesystem::path& relativo,
                                  std::string_view conteudo) const {
        const auto p = caminho_ / relativo;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << conteudo;
        return p;
    }

    std::string le(const std::filesystem::path& relativo) const {
        std::ifstream in(caminho_ / relativo, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

private:
    std::filesystem::path caminho_;
};

// An installation folder that passes the files check: the four programs,
// kvoDEdA.ini and one schema in each schema folder.
inline void preparaInstalacao(const PastaTemporaria& pasta, std::string_view ini = "") {
    for (const char* programa : {"FiscoraP", "FiscoraTA", "FiscoraT", "FiscoraCons"}) {
        pasta.escreve(programa, "");
    }
    pasta.escreve("kvoDEdA.ini", ini);
    for (const char* familia : {"NFe", "CTe", "MDFe"}) {
        pasta.escreve(std::filesystem::path(familia) / "schemas" / "a.xsd", "<xs:schema/>");
    }
}

}  // namespace fiscora::teste
