/*
 * Turns the connection's parameters into each engine's backup call and gbak's restore call.
 * Firebird and SQL Server get their credentials through the environment, and Oracle through the
 * text of a parameter file that the caller writes. Names placed in T-SQL or in exp's file are
 * quoted so that their contents cannot end the quoting.
 */
#include "output/comando_backup.h"

#include "core/troca_texto.h"

namespace fiscora {
namespace {

// The default port is left out of the database name.
constexpr int kPortaPadraoFirebird = 3050;

// The names go into T-SQL text (the BACKUP statement takes no parameters):
// quoted so that a quote in them ends nothing.
std::string identificadorSql(const std::string& nome) {
    // A closing bracket is doubled, so "a]b" becomes "[a]]b]".
    return "[" + trocaTodos(nome, "]", "]]") + "]";
}
std::string literalSql(const std::string& texto) {
    // A quote is doubled, so "O'Neil" becomes N'O''Neil'.
    return "N'" + trocaTodos(texto, "'", "''") + "'";
}

// exp's parameter file takes a value in double quotes whole.
std::string valorOracle(const std::string& texto) {
    // Double quotes are removed, not escaped, so a"b becomes "ab".
    return "\"" + trocaTodos(texto, "\"", "") + "\"";
}

std::vector<std::pair<std::string, std::string>> ambienteFirebird(const ParametrosConexao& p) {
    // Used by both the backup and the restore call, so both run as the same user.
    return {{"ISC_USER", p.usuario}, {"ISC_PASSWORD", p.senha}};
}

}  // namespace

std::string bancoFirebird(const ParametrosConexao& p) {
    if (p.host.empty()) return p.banco;
    // Host "db" and path "/d/f.fdb" give "db:/d/f.fdb" with no port or port 3050,
    // "db/3051:/d/f.fdb" with port 3051, and "/d/f.fdb" with no host.
    if (!p.porta || *p.porta == kPortaPadraoFirebird) return p.host + ":" + p.banco;
    return p.host + "/" + std::to_string(*p.porta) + ":" + p.banco;
}

ComandoBackup comandoBackup(const ParametrosConexao& p, const std::filesystem::path& ferramenta,
                            const std::filesystem::path& arquivo,
                            const std::filesystem::path& arquivoParametros) {
    ComandoBackup c;
    c.chamada.programa = ferramenta;
    switch (p.tipo) {
        case TipoBanco::Firebird:
            // -b asks gbak for a backup, and -v makes it report each step, which reaches the
            // journal line by line.
            c.chamada.argumentos = {"-b", "-v", bancoFirebird(p), arquivo.string()};
            c.chamada.ambiente = ambienteFirebird(p);
            break;
        case TipoBanco::SqlServer:
            // -b makes an error of the statement the tool's exit status.
            c.chamada.argumentos = {"-S",
                                    p.host,
                                    "-U",
                                    p.usuario,
                                    "-d",
                                    p.banco,
                                    "-b",
                                    "-p",
                                    "-Q",
                                    "BACKUP DATABASE " + identificadorSql(p.banco) + " TO DISK=" +
                                        literalSql(arquivo.string()) + " WITH INIT, STATS=1"};
            c.chamada.ambiente = {{"OSQLPASSWORD", p.senha}};
            break;
        case TipoBanco::Oracle:
            // exp's only argument names the parameter file; user, password and database travel as
            // one userid value inside it.
            c.chamada.argumentos = {"parfile=" + arquivoParametros.string()};
            c.textoParametros = "userid=" + valorOracle(p.usuario + "/" + p.senha + "@" + p.banco) +
                                "\nfile=" + valorOracle(arquivo.string()) +
                                "\nowner=" + valorOracle(p.usuario) + "\n";
            c.marcaFalha = "IMP-00015";
            break;
    }
    return c;
}

ChamadaFerramenta comandoRestauracaoFirebird(const ParametrosConexao& p,
                                             const std::filesystem::path& ferramenta,
                                             const std::filesystem::path& backup,
                                             const std::filesystem::path& bancoNovo) {
    ChamadaFerramenta c;
    c.programa = ferramenta;
    c.argumentos = {"-c", backup.string(), bancoNovo.string()};
    c.ambiente = ambienteFirebird(p);
    return c;
}

}  // namespace fiscora
