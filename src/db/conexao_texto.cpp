// Connection strings per engine. Pure text: no driver is touched here.

#include <algorithm>
#include <string>
#include <string_view>

#include "db/conexao.h"

namespace fiscora {
namespace {

bool temControle(std::string_view valor) {
    return std::any_of(valor.begin(), valor.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

// SOCI's Firebird backend reads `name="value"` pairs and knows no escape
// inside the quotes, so a value holding a double quote cannot be passed.
std::string valorFirebird(std::string_view campo, std::string_view valor) {
    if (valor.find('"') != valor.npos || temControle(valor)) {
        throw ErroBanco(std::string("O campo ") + std::string(campo) +
                        " da conexão Firebird não pode conter aspas duplas nem quebras de linha.");
    }
    return std::string(campo) + "=\"" + std::string(valor) + "\"";
}

std::string textoFirebird(const ParametrosConexao& p) {
    std::string servico;
    if (!p.host.empty()) {
        servico = p.host;
        if (p.porta) servico += "/" + std::to_string(*p.porta);
        servico += ":";
    }
    servico += p.banco;
    std::string texto = valorFirebird("service", servico);
    if (!p.usuario.empty()) texto += " " + valorFirebird("user", p.usuario);
    if (!p.senha.empty()) texto += " " + valorFirebird("password", p.senha);
    return texto + " charset=UTF8";
}

// ODBC attribute values with separators are wrapped in braces, with a closing
// brace doubled inside them.
std::string valorOdbc(std::string_view campo, std::string_view valor) {
    if (temControle(valor)) {
        throw ErroBanco(std::string("O campo ") + std::string(campo) +
                        " da conexão ODBC não pode conter quebras de linha.");
    }
    const bool precisaChaves = valor.find_first_of(";{}=[](),?*!@") != valor.npos ||
                               (!valor.empty() && (valor.front() == ' ' || valor.back() == ' '));
    std::string texto = std::string(campo) + "=";
    if (!precisaChaves) return texto + std::string(valor) + ";";
    texto += "{";
    for (char c : valor) {
        texto += c;
        if (c == '}') texto += '}';
    }
    return texto + "};";
}

std::string textoSqlServer(const ParametrosConexao& p) {
    // No host in the settings means the server on this machine.
    std::string texto = "DRIVER={FreeTDS};";
    texto += valorOdbc("SERVER", p.host.empty() ? std::string("localhost") : p.host);
    if (p.porta) texto += "PORT=" + std::to_string(*p.porta) + ";";
    texto += valorOdbc("DATABASE", p.banco);
    texto += valorOdbc("UID", p.usuario);
    texto += valorOdbc("PWD", p.senha);
    return texto + "ClientCharset=UTF-8;";
}

std::string textoOracle(const ParametrosConexao& p) {
    return valorOdbc("DSN", p.banco) + valorOdbc("UID", p.usuario) + valorOdbc("PWD", p.senha);
}

}  // namespace

std::string textoConexao(const ParametrosConexao& parametros) {
    switch (parametros.tipo) {
        case TipoBanco::Firebird:
            return textoFirebird(parametros);
        case TipoBanco::SqlServer:
            return textoSqlServer(parametros);
        case TipoBanco::Oracle:
            return textoOracle(parametros);
    }
    throw ErroBanco("Tipo de banco de dados desconhecido.");
}

}  // namespace fiscora
