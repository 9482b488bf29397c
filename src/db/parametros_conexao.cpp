#include "db/parametros_conexao.h"

#include <charconv>
#include <stdexcept>
#include <string>

namespace fiscora {
namespace {

// The port the settings fall back to when the text between slash and colon is
// not a number. It is not Firebird's default (3050): existing installations
// were configured against this value and keep working with it.
constexpr int portaFirebirdPadrao = 3520;

int portaDe(std::string_view texto) {
    int porta = 0;
    const char* fim = texto.data() + texto.size();
    const bool soDigitos = !texto.empty() && texto.find_first_not_of("0123456789") == texto.npos;
    if (!soDigitos) return portaFirebirdPadrao;
    const auto [ptr, erro] = std::from_chars(texto.data(), fim, porta);
    if (erro != std::errc() || ptr != fim) return portaFirebirdPadrao;
    return porta;
}

// Splits at the first colon: a drive letter is therefore taken as a host name,
// exactly as the settings have always been read.
void separaHost(std::string_view database, ParametrosConexao& p) {
    const auto doisPontos = database.find(':');
    if (doisPontos == database.npos) {
        p.banco = std::string(database);
        return;
    }
    p.host = std::string(database.substr(0, doisPontos));
    p.banco = std::string(database.substr(doisPontos + 1));
}

}  // namespace

ParametrosConexao configuraConexao(std::int16_t dbType, std::string_view database,
                                   std::string_view usuario, std::string_view senha) {
    ParametrosConexao p;
    p.usuario = std::string(usuario);
    p.senha = std::string(senha);
    switch (dbType) {
        case static_cast<std::int16_t>(TipoBanco::Firebird): {
            p.tipo = TipoBanco::Firebird;
            p.protocolo = "firebird-2.1";
            separaHost(database, p);
            const auto barra = p.host.find('/');
            if (barra != std::string::npos) {
                p.porta = portaDe(std::string_view(p.host).substr(barra + 1));
                p.host.erase(barra);
            }
            p.autoCommit = false;
            break;
        }
        case static_cast<std::int16_t>(TipoBanco::SqlServer):
            p.tipo = TipoBanco::SqlServer;
            p.protocolo = "mssql";
            separaHost(database, p);
            p.autoCommit = true;
            break;
        case static_cast<std::int16_t>(TipoBanco::Oracle):
            p.tipo = TipoBanco::Oracle;
            p.protocolo = "oracle";
            p.banco = std::string(database);
            p.autoCommit = false;
            break;
        default:
            throw std::invalid_argument("Tipo de banco de dados desconhecido: " +
                                        std::to_string(dbType));
    }
    return p;
}

}  // namespace fiscora
