// Binary parameters over ODBC. SOCI's ODBC backend carries no blob, and
// passing bytes as hex text through the engine's decoding caps them at what a
// text parameter holds (about 2,000 bytes on Oracle): an XML file does not
// fit. Bound as long binary data, the driver streams them as a LOB.

#include <soci/odbc/soci-odbc.h>
#include <sqlext.h>

#include <algorithm>
#include <type_traits>

#include "db/conexao_descricao.h"

namespace fiscora::banco {

static_assert(std::is_same_v<SQLLEN, TamanhoOdbc>);

void vinculaBinarioOdbc(soci::statement& st, int posicao, const std::string* bytes,
                        TamanhoOdbc& tamanho) {
    SQLHSTMT h = static_cast<soci::odbc_statement_backend*>(st.get_backend())->hstmt_;
    tamanho = bytes ? static_cast<SQLLEN>(bytes->size()) : SQL_NULL_DATA;
    // Drivers refuse a column size of 0, which an empty value would give.
    const SQLULEN tamanhoColuna = bytes ? std::max<SQLULEN>(bytes->size(), 1) : 1;
    auto* dados = bytes ? const_cast<char*>(bytes->data()) : nullptr;
    const SQLRETURN r = SQLBindParameter(h, static_cast<SQLUSMALLINT>(posicao), SQL_PARAM_INPUT,
                                         SQL_C_BINARY, SQL_LONGVARBINARY, tamanhoColuna, 0, dados,
                                         tamanho == SQL_NULL_DATA ? 0 : tamanho, &tamanho);
    if (!SQL_SUCCEEDED(r)) {
        throw soci::odbc_soci_error(SQL_HANDLE_STMT, h, "vinculando um valor binário");
    }
}

}  // namespace fiscora::banco
