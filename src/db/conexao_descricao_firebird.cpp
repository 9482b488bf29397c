// Firebird's description of a prepared statement, from the XSQLDA that SOCI's
// backend keeps.

#include <ibase.h>
#include <soci/firebird/soci-firebird.h>

#include "db/conexao.h"
#include "db/conexao_descricao.h"
#include "core/texto.h"

namespace fiscora::banco {
namespace {

// Reaches the engine's own descriptors and handles through SOCI's backend. The cast holds only for
// a statement prepared on a Firebird session, and the statement must already have a backend.
soci::firebird_statement_backend& backendFirebird(soci::statement& st) {
    return *static_cast<soci::firebird_statement_backend*>(st.get_backend());
}

// Gives the width of a scaled integer type, and 0 for every other type. parametroFirebird uses
// this to tell numbers from the rest.
int bitsFirebird(int tipo) {
    switch (tipo) {
        case SQL_SHORT:
            return 16;
        case SQL_LONG:
            return 32;
        case SQL_INT64:
            return 64;
        default:
            return 0;
    }
}

}  // namespace

// Counts from sqlda2p_, the input descriptor that holds the parameters. colunasFirebird reads
// sqldap_ instead, which describes the result columns.
std::size_t quantosParametrosFirebird(soci::statement& st) {
    return static_cast<std::size_t>(backendFirebird(st).sqlda2p_->sqld);
}

ParametroFirebird parametroFirebird(soci::statement& st, std::size_t posicao) {
    const XSQLDA* da = backendFirebird(st).sqlda2p_;
    // A position past the last parameter gets the default value: Tipo::Outro, scale 0 and 0 bits.
    if (posicao >= static_cast<std::size_t>(da->sqld)) return {};
    const XSQLVAR& var = da->sqlvar[posicao];
    // The low bit of sqltype only marks a value that may be null, so clearing it leaves the type
    // itself. For example, SQL_LONG + 1 becomes SQL_LONG.
    const int tipo = var.sqltype & ~1;
    ParametroFirebird p;
    // Firebird keeps the scale as a negative exponent. NUMERIC(15,2) has sqlscale -2, so escala
    // becomes 2 decimals.
    p.escala = -var.sqlscale;
    if (const int bits = bitsFirebird(tipo); bits > 0) {
        p.tipo = ParametroFirebird::Tipo::Numero;
        p.bits = bits;
    } else if (tipo == SQL_TEXT || tipo == SQL_VARYING) {
        p.tipo = ParametroFirebird::Tipo::Texto;
    } else if (tipo == SQL_BLOB) {
        p.tipo = ParametroFirebird::Tipo::Blob;
    } else if (tipo == SQL_TIMESTAMP || tipo == SQL_TYPE_DATE || tipo == SQL_TYPE_TIME) {
        p.tipo = ParametroFirebird::Tipo::Data;
    }
    return p;
}

void fechaCursorFirebird(soci::statement& st) noexcept {
    auto& backend = backendFirebird(st);
    // A zero handle means the engine holds no statement, for example after esqueceComandoFirebird,
    // so there is nothing to close.
    if (backend.stmtp_ == 0) return;
    ISC_STATUS_ARRAY status;
    // A statement without a cursor, or one the end of its transaction already
    // closed, answers with an error that says just that.
    (void)isc_dsql_free_statement(status, &backend.stmtp_, DSQL_close);
}

void esqueceComandoFirebird(soci::statement& st) noexcept {
    // With the handle zeroed, fechaCursorFirebird returns early and the backend has no engine
    // handle left to free.
    if (st.get_backend() != nullptr) backendFirebird(st).stmtp_ = 0;
}

void recomecaBlobFirebird(soci::blob& blob) {
    auto& backend = *static_cast<soci::firebird_blob_backend*>(blob.get_backend());
    // Clearing from_db_ first keeps trim(0) from reading the old value back; it then only empties
    // the bytes.
    backend.from_db_ = false;
    blob.trim(0);
}

void soltaBlobFirebird(soci::blob& blob) {
    auto& backend = *static_cast<soci::firebird_blob_backend*>(blob.get_backend());
    // Replaces the id read from the database with a value-initialized one and clears from_db_, so
    // later use of the blob does not go back to the engine.
    backend.assign(ISC_QUAD{});
    backend.from_db_ = false;
}

std::vector<Coluna> colunasFirebird(soci::statement& st) {
    const XSQLDA* da = backendFirebird(st).sqldap_;
    std::vector<Coluna> colunas;
    // Walks sqldap_, the output descriptor, in column order. A statement without a result set has
    // sqld 0 and gives an empty vector.
    for (short i = 0; i < da->sqld; ++i) {
        const XSQLVAR& var = da->sqlvar[i];
        // aliasname is not zero-terminated, so its length comes from aliasname_length.
        std::string nome(var.aliasname, static_cast<std::size_t>(var.aliasname_length));
        Leitura leitura;
        switch (var.sqltype & ~1) {
            case SQL_SHORT:
            case SQL_LONG:
            case SQL_INT64:
                // A scaled integer with a negative sqlscale, such as NUMERIC(9,2) with sqlscale
                // -2, reads as Decimal. With scale 0 it reads as Inteiro.
                leitura = var.sqlscale < 0 ? Leitura::Decimal : Leitura::Inteiro;
                break;
            case SQL_TEXT:
                // SQL_TEXT is fixed-length CHAR, which the engine pads; SQL_VARYING is
                // variable-length.
                leitura = Leitura::TextoFixo;
                break;
            case SQL_VARYING:
                leitura = Leitura::Texto;
                break;
            case SQL_TIMESTAMP:
            case SQL_TYPE_DATE:
            case SQL_TYPE_TIME:
                leitura = Leitura::Data;
                break;
            case SQL_BLOB:
                // Sub-type 1 is text; everything else (the schema's BIN and
                // TEXT columns are untyped blobs) comes back as bytes.
                leitura = var.sqlsubtype == 1 ? Leitura::BlobTexto : Leitura::Binario;
                break;
            case SQL_FLOAT:
            case SQL_DOUBLE:
            case SQL_D_FLOAT:
                leitura = Leitura::Real;
                break;
            default:
                // Any other type aborts the whole description, and the message gives the column
                // and its type number.
                throw ErroBanco("A coluna " + nome + " tem um tipo que o programa não lê (" +
                                std::to_string(var.sqltype & ~1) + ").");
        }
        // Names are stored in upper case, as Coluna::nome requires.
        colunas.push_back({maiusculas(std::move(nome)), leitura});
    }
    return colunas;
}

}  // namespace fiscora::banco
