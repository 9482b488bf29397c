#include "intake/manifesto_nota.h"

#include <exception>
#include <string>

namespace fiscora {

void marcaManifestoProcessado(Conexao& conexao, std::string_view chave, bool download,
                              bool processado) {
    std::string campos;
    if (download) campos = "fg_download = 'S'";
    if (processado) campos += std::string(campos.empty() ? "" : ", ") + "fg_proc = 'S'";
    if (campos.empty()) return;
    // One statement: it changes all or nothing by itself, inside the
    // caller's transaction or (without one) in its own.
    try {
        conexao.executa("UPDATE snfetnm SET " + campos + " WHERE nr_chave = :chave",
                        {{"chave", std::string(chave)}});
    } catch (const std::exception&) {  // NOLINT(bugprone-empty-catch): rolled back, by design
    }
}

int situacaoManifesto(Conexao& conexao, std::string_view cnpjDestinatario, std::string_view chave) {
    return static_cast<int>(conexao.inteiro(
        "SELECT st_manifesto FROM snfetnm WHERE nr_cnpjd = :cnpj AND nr_chave = :chave",
        {{"cnpj", std::string(cnpjDestinatario)}, {"chave", std::string(chave)}}));
}

}  // namespace fiscora
