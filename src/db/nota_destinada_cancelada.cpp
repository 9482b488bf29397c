// The cancelled mark of the manifest rows of a key.

#include "db/nota_destinada_cancelada.h"

namespace fiscora {

void marcaNotaDestinadaCancelada(Conexao& conexao, const std::string& chave) {
    conexao.executa("UPDATE snfetnm SET st_nfe = 3 WHERE nr_chave = :chave", {{"chave", chave}});
}

}  // namespace fiscora
