#include "parametros_leitura.h"

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>

#include "core/arquivos_programa.h"
#include "core/ini_documento.h"

namespace fiscora {
namespace {

namespace fs = std::filesystem;

// A private folder (0700) for the copy without the bad secrets, removed
// with the object.
class PastaPrivada {
public:
    PastaPrivada() {
        std::string modelo = (fs::temp_directory_path() / "fiscorap-XXXXXX").string();
        if (::mkdtemp(modelo.data()) == nullptr) {
            throw std::runtime_error("não foi possível criar uma pasta temporária em " +
                                     fs::temp_directory_path().string());
        }
        caminho_ = modelo;
    }
    ~PastaPrivada() {
        std::error_code ec;
        fs::remove_all(caminho_, ec);
    }
    PastaPrivada(const PastaPrivada&) = delete;
    PastaPrivada& operator=(const PastaPrivada&) = delete;
    const fs::path& caminho() const { return caminho_; }

private:
    fs::path caminho_;
};

}  // namespace

Configuracao leConfiguracaoParaEdicao(const ArquivoConfig& arquivo, const ModosExecucao& modos,
                                      std::vector<std::string>& ilegiveis) {
    try {
        return arquivo.ler(modos);
    } catch (const ErroConfiguracao& erro) {
        ilegiveis.push_back("[" + erro.secao() + "] " + erro.chave());
        IniDocumento doc = IniDocumento::carrega(arquivo.arquivo());
        doc.apagaChave(erro.secao(), erro.chave());
        // The reader reads only whole files; it gets a copy without the
        // key, as encoded as the original (never the secrets in clear).
        const PastaPrivada pasta;
        const ArquivoConfig copia(pasta.caminho(), arquivo.chaveSegredo());
        for (;;) {
            doc.salva(copia.arquivo());
            try {
                Configuracao c = copia.ler(modos);
                // The default of the copy names the copy's folder, not the program's.
                if (!doc.existe("Processamento", "DirTemp")) {
                    c.Processamento.DirTemp = (arquivo.pastaPrograma() / "tmp" / "").string();
                }
                return c;
            } catch (const ErroConfiguracao& outro) {
                ilegiveis.push_back("[" + outro.secao() + "] " + outro.chave());
                if (!doc.existe(outro.secao(), outro.chave())) throw;
                doc.apagaChave(outro.secao(), outro.chave());
            }
        }
    }
}

}  // namespace fiscora
