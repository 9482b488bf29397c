/*
 * Writes the stored XML of each access key into a folder as mail attachments, sorting keys into
 * written files and absent ones and noting whether only CT-e files were written.
 */
#include "mail/anexos_envio.h"

#include <cctype>
#include <fstream>
#include <stdexcept>

#include "db/xml_documento.h"

namespace fiscora {

AnexosEnvio escreveAnexosDasChaves(Conexao& conexao, const std::vector<std::string>& chaves,
                                   const std::filesystem::path& pasta) {
    AnexosEnvio anexos;
    std::filesystem::create_directories(pasta);
    bool algumNFe = false;
    for (const auto& chave : chaves) {
        // A key is digits and letters only; anything else never names a file.
        bool valida = !chave.empty() && chave.size() <= 44;
        for (char c : chave) valida = valida && std::isalnum(static_cast<unsigned char>(c));
        // A malformed key is never looked up and lands in ausentes, like a key with no stored
        // file.
        const auto xml = valida ? xmlDoDocumento(conexao, chave) : std::nullopt;
        if (!xml) {
            anexos.ausentes.push_back(chave);
            continue;
        }
        algumNFe = algumNFe || !xml->cte;
        const auto caminho = pasta / (chave + (xml->cte ? "-cte.xml" : "-nfe.xml"));
        std::ofstream saida(caminho, std::ios::binary | std::ios::trunc);
        saida.write(xml->bytes.data(), static_cast<std::streamsize>(xml->bytes.size()));
        saida.close();
        // Checking after close also catches flush failures; files already written earlier in this
        // call remain in pasta.
        if (!saida) throw std::runtime_error("não foi possível gravar " + caminho.string());
        anexos.arquivos.push_back(caminho);
    }
    anexos.todosCTe = !anexos.arquivos.empty() && !algumNFe;
    return anexos;
}

}  // namespace fiscora
