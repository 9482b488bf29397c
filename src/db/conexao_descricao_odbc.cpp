// ODBC's description of a prepared statement's columns (SQL Server through
// FreeTDS, Oracle through the user's driver).

#include <soci/odbc/soci-odbc.h>
#include <sqlext.h>

#include <algorithm>

#include "db/conexao.h"
#include "db/conexao_descricao.h"
#include "core/texto.h"

namespace fiscora::banco {
namespace {

// Reaches the driver's statement handle. The cast holds only for a statement prepared on an ODBC
// session.
soci::odbc_statement_backend& backendOdbc(soci::statement& st) {
    return *static_cast<soci::odbc_statement_backend*>(st.get_backend());
}

// A failed SQLGetInfo counts as not preserving, just as SQL_CB_DELETE does.
bool preserva(SQLHDBC conexao, SQLUSMALLINT item) {
    SQLUSMALLINT comportamento = SQL_CB_DELETE;
    if (!SQL_SUCCEEDED(SQLGetInfo(conexao, item, &comportamento, sizeof comportamento, nullptr))) {
        return false;
    }
    // SQL_CB_CLOSE only closes cursors, and every read closes its own.
    return comportamento != SQL_CB_DELETE;
}

}  // namespace

void fechaCursorOdbc(soci::statement& st) noexcept {
    if (st.get_backend() == nullptr) return;
    (void)SQLFreeStmt(backendOdbc(st).hstmt_, SQL_CLOSE);
}

// Both commit and rollback must keep prepared statements. If either one deletes them, kept
// statements cannot be reused across transactions.
bool preparadosSobrevivemOdbc(soci::session& sessao) {
    auto& backend = *static_cast<soci::odbc_session_backend*>(sessao.get_backend());
    return preserva(backend.hdbc_, SQL_CURSOR_COMMIT_BEHAVIOR) &&
           preserva(backend.hdbc_, SQL_CURSOR_ROLLBACK_BEHAVIOR);
}

std::vector<Coluna> colunasOdbc(soci::statement& st) {
    SQLHSTMT h = backendOdbc(st).hstmt_;
    SQLSMALLINT quantas = 0;
    if (!SQL_SUCCEEDED(SQLNumResultCols(h, &quantas))) {
        throw ErroBanco("O driver ODBC não informou as colunas do resultado.");
    }
    std::vector<Coluna> colunas;
    // ODBC numbers columns from 1. A statement that returns no rows reports 0 columns and gives an
    // empty vector.
    for (SQLUSMALLINT i = 1; i <= static_cast<SQLUSMALLINT>(quantas); ++i) {
        // A name longer than this buffer comes truncated, while tamanhoNome still reports its full
        // length. The min below accounts for that.
        SQLCHAR nome[512];
        SQLSMALLINT tamanhoNome = 0, tipo = 0, casas = 0, anulavel = 0;
        SQLULEN tamanho = 0;
        if (!SQL_SUCCEEDED(SQLDescribeCol(h, i, nome, sizeof nome, &tamanhoNome, &tipo, &tamanho,
                                          &casas, &anulavel))) {
            throw ErroBanco("O driver ODBC não descreveu a coluna " + std::to_string(i) + ".");
        }
        Leitura leitura;
        switch (tipo) {
            case SQL_TINYINT:
            case SQL_SMALLINT:
            case SQL_INTEGER:
            case SQL_BIGINT:
            case SQL_BIT:
                leitura = Leitura::Inteiro;
                break;
            case SQL_DECIMAL:
            case SQL_NUMERIC:
                // NUMBER(9) on Oracle (the reading queries cast keys and
                // codes to it) is an integer.
                leitura = casas == 0 && tamanho <= 18 ? Leitura::Inteiro : Leitura::Decimal;
                break;
            case SQL_REAL:
            case SQL_FLOAT:
            case SQL_DOUBLE:
                // Floating-point columns are read as Decimal, which means as the driver's text,
                // never as Real.
                leitura = Leitura::Decimal;
                break;
            case SQL_CHAR:
            case SQL_WCHAR:
                // CHAR and NCHAR are fixed length and come padded, like Firebird's SQL_TEXT.
                leitura = Leitura::TextoFixo;
                break;
            case SQL_BINARY:
            case SQL_VARBINARY:
            case SQL_LONGVARBINARY:
                leitura = Leitura::Binario;
                break;
            case SQL_TYPE_DATE:
            case SQL_TYPE_TIME:
            case SQL_TYPE_TIMESTAMP:
            case SQL_DATETIME:
                leitura = Leitura::Data;
                break;
            default:
                // VARCHAR, long text and every type not listed above are read as text.
                leitura = Leitura::Texto;
                break;
        }
        // A negative length is clamped to 0. The min keeps the name within the bytes the buffer
        // holds before its terminating zero.
        const auto n = static_cast<std::size_t>(std::max<SQLSMALLINT>(tamanhoNome, 0));
        colunas.push_back({maiusculas(std::string(reinterpret_cast<const char*>(nome),
                                                  std::min(n, sizeof nome - 1))),
                           leitura});
    }
    return colunas;
}

}  // namespace fiscora::banco
