#pragma once
// The Firebird server that the test run started on loopback (see
// scripts/start-firebird-server.sh): where it is and SYSDBA's password, and
// a database path on it inside a test's folder. Tests skip when the run has
// no server.

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "support/pasta_temporaria.h"

namespace fiscora::teste {

struct ServidorFirebirdTeste {
    std::string host;
    std::string senha;

    // "host:path" of a database named `nome` in `pasta`, which is opened to
    // the server process: it writes the file under its own user.
    std::string banco(const PastaTemporaria& pasta, const std::string& nome) const {
        std::filesystem::permissions(pasta.caminho(), std::filesystem::perms::all);
        return host + ":" + (pasta.caminho() / nome).string();
    }
};

// FISCORA_FB_SERVER names the host ("1" or empty: localhost) and
// FISCORA_FB_PASSWORD the password; nothing when the first is not set.
inline std::optional<ServidorFirebirdTeste> servidorFirebird() {
    const char* servidor = std::getenv("FISCORA_FB_SERVER");
    if (servidor == nullptr) return std::nullopt;
    const char* senha = std::getenv("FISCORA_FB_PASSWORD");
    const std::string host = std::string(servidor).empty() || std::string(servidor) == "1"
                                 ? std::string("localhost")
                                 : std::string(servidor);
    return ServidorFirebirdTeste{host, senha != nullptr ? senha : ""};
}

}  // namespace fiscora::teste
