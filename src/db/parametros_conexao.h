#pragma once
// How the DB settings turn into connection parameters per engine.

#include <optional>
#include <string>
#include <string_view>

#include "db/tipo_banco.h"

namespace fiscora {

struct ParametrosConexao {
    TipoBanco tipo = TipoBanco::Firebird;
    std::string protocolo;  // "firebird-2.1", "mssql", "oracle"
    std::string host;       // empty: local (Firebird embedded)
    std::optional<int> porta;
    std::string banco;
    std::string usuario;
    std::string senha;
    bool autoCommit = false;

    bool operator==(const ParametrosConexao&) const = default;
};

// Throws std::invalid_argument for an engine code other than 0, 1 or 2.
ParametrosConexao configuraConexao(std::int16_t dbType, std::string_view database,
                                   std::string_view usuario, std::string_view senha);

}  // namespace fiscora
