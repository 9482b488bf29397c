#pragma once
// The ERP's queue of manifestation requests (SNFETNMQLV in the shared
// database): the ERP writes a request with CD_CSTAT 999; the program reads
// the pending ones, writes each outcome back and deletes the registered
// ones. The table is the ERP's: it may not exist.

#include <cstdint>
#include <string>
#include <vector>

#include "db/conexao.h"

namespace fiscora {

// One pending request as the ERP wrote it.
struct PedidoIntegracao {
    std::int64_t id = 0;
    std::string chave;
    std::string cnpj;  // the own company that sends the event
    int evento = 0;    // 1 confirmação, 2 desconhecimento, 3 não realizada, 4 ciência
    int orgao = 0;     // as the ERP gave it; not used
    std::string justificativa;
};

// The pending requests (CD_CSTAT 999), by id. Throws ErroBanco.
std::vector<PedidoIntegracao> pedidosPendentes(Conexao& conexao);

// The outcome of request `id`: its status and text, in a unit of work of
// its own. Throws ErroBanco, the request left as it was.
void respondePedido(Conexao& conexao, std::int64_t id, std::int64_t cStat,
                    const std::string& motivo);

// Deletes the requests whose event was registered (135, 136, 573) in a unit
// of work of its own; returns how many. Throws ErroBanco, nothing deleted.
long long removePedidosRegistrados(Conexao& conexao);

}  // namespace fiscora
