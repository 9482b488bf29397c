#include "db/manifesto_nota_entrada.h"

#include <cstdint>
#include <string>

namespace fiscora {

long long gravaManifestoNotaEntrada(Conexao& conexao, std::string_view chave, int codigo) {
    return emTransacao(conexao, [&] {
        return conexao.executa("UPDATE snfetne SET st_manifesto = :codigo WHERE nr_chave = :chave",
                               {{"codigo", std::int64_t{codigo}}, {"chave", std::string(chave)}});
    });
}

}  // namespace fiscora
