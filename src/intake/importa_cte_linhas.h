#pragma once
// The rows of one CT-e (header, file, carried notes), written together.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/conexao.h"
#include "db/conhecimentos_cte.h"
#include "db/valor.h"
#include "intake/ambiente_intake.h"

namespace fiscora {

struct CabecalhoCTe {
    std::string chave;
    std::int64_t numero = 0;
    std::string serie;
    std::optional<DataHora> emissao;  // date part only
    std::string valorTotal;           // exact decimal text; empty gives 0
    std::string formaPagamento;       // empty: left null
    // The parties' CNPJ/CPF as the entity rows hold them; empty ones stay null.
    std::string cnpjEmitente, cnpjDestinatario, cnpjRemetente, cnpjExpedidor, cnpjRecebedor,
        cnpjTomador;
    std::string versao;
    std::string protocolo;
    std::string respostaConsulta;  // empty when no consultation was made
    std::int64_t status = 999;
    const MensagemOrigem* mensagem = nullptr;  // the mail message it came in
};

// Inserts the header, the file's bytes and one row per carried NF-e key, and
// commits them together; on any failure rolls back and rethrows. Returns the
// new ID_CT, or nothing when the store's unique key refused the key (another
// program's copy, committed or not yet) and nothing was written.
std::optional<std::int64_t> gravaCTe(Conexao& conexao, const CabecalhoCTe& cabecalho,
                                     const std::string& bytes,
                                     const std::vector<std::string>& chavesNFe);

}  // namespace fiscora
