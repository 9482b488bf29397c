// Result rows over ODBC, column after column with SQLGetData and nothing
// bound. SOCI's ODBC backend binds each column to a buffer sized from what
// the driver says of the column, which for a LOB is either too small (the
// value comes truncated) or its cap of 100 MB per column, and it reads
// binary values only through the driver's own text form of them, which
// drivers write differently. Asked for in pieces, a value of any size comes
// whole, and binary values come as bytes. Reading every column this way
// keeps to the order all drivers accept (increasing, none bound).

#include <soci/odbc/soci-odbc.h>
#include <sqlext.h>

#include <algorithm>
#include <string>

#include "db/conexao_descricao.h"

namespace fiscora::banco {
namespace {

// What the first request for a value asks; a longer value whose length the
// driver tells is then fetched in one more request.
constexpr std::size_t kPrimeiroPedaco = 64 * 1024;

SQLHSTMT comandoOdbc(soci::statement& st) {
    return static_cast<soci::odbc_statement_backend*>(st.get_backend())->hstmt_;
}

[[noreturn]] void falhaOdbc(SQLHSTMT h, const char* onde) {
    throw soci::odbc_soci_error(SQL_HANDLE_STMT, h, onde);
}

// Character or binary data in as many requests as it takes. Character
// pieces end in a terminating zero that is not part of the value.
void lePedacos(SQLHSTMT h, SQLUSMALLINT coluna, SQLSMALLINT tipoC, CampoOdbc& campo) {
    const std::size_t terminador = tipoC == SQL_C_CHAR ? 1 : 0;
    std::string& dados = campo.texto;
    dados.clear();
    std::size_t lidos = 0;
    std::size_t pedido = kPrimeiroPedaco;
    for (;;) {
        dados.resize(lidos + pedido + terminador);
        SQLLEN restante = 0;
        const SQLRETURN r = SQLGetData(h, coluna, tipoC, dados.data() + lidos,
                                       static_cast<SQLLEN>(pedido + terminador), &restante);
        if (r == SQL_NO_DATA) break;  // the previous piece was the last
        if (!SQL_SUCCEEDED(r)) falhaOdbc(h, "lendo uma coluna");
        if (restante == SQL_NULL_DATA) {
            campo.nulo = true;
            dados.clear();
            return;
        }
        const bool tamanhoConhecido = restante != SQL_NO_TOTAL;
        const auto veio = tamanhoConhecido && static_cast<std::size_t>(restante) < pedido
                              ? static_cast<std::size_t>(restante)
                              : pedido;
        lidos += veio;
        // SQL_SUCCESS: that was all. With information, more may follow
        // (or it was a warning and the next request says there is no more).
        if (r == SQL_SUCCESS) break;
        if (tamanhoConhecido && static_cast<std::size_t>(restante) > veio) {
            pedido = static_cast<std::size_t>(restante) - veio;
        } else if (!tamanhoConhecido) {
            pedido = std::max(pedido, lidos);
        }
    }
    dados.resize(lidos);
}

void leData(SQLHSTMT h, SQLUSMALLINT coluna, CampoOdbc& campo) {
    SQL_TIMESTAMP_STRUCT ts{};
    SQLLEN indicador = 0;
    if (!SQL_SUCCEEDED(SQLGetData(h, coluna, SQL_C_TYPE_TIMESTAMP, &ts, sizeof ts, &indicador))) {
        falhaOdbc(h, "lendo uma data");
    }
    if (indicador == SQL_NULL_DATA) {
        campo.nulo = true;
        return;
    }
    campo.data = std::tm{};
    campo.data.tm_year = ts.year - 1900;
    campo.data.tm_mon = ts.month - 1;
    campo.data.tm_mday = ts.day;
    campo.data.tm_hour = ts.hour;
    campo.data.tm_min = ts.minute;
    campo.data.tm_sec = ts.second;
}

}  // namespace

bool proximaLinhaOdbc(soci::statement& st) {
    SQLHSTMT h = comandoOdbc(st);
    const SQLRETURN r = SQLFetch(h);
    if (r == SQL_NO_DATA) return false;
    if (!SQL_SUCCEEDED(r)) falhaOdbc(h, "lendo uma linha");
    return true;
}

void leCampoOdbc(soci::statement& st, int coluna, Leitura leitura, CampoOdbc& campo) {
    SQLHSTMT h = comandoOdbc(st);
    const auto numero = static_cast<SQLUSMALLINT>(coluna);
    campo.nulo = false;
    switch (leitura) {
        case Leitura::Data:
            leData(h, numero, campo);
            break;
        case Leitura::Binario:
            lePedacos(h, numero, SQL_C_BINARY, campo);
            break;
        default:
            // Integers too: the Oracle driver has no 64-bit integer type for
            // the program's side, and every driver writes them as digits.
            lePedacos(h, numero, SQL_C_CHAR, campo);
            break;
    }
}

}  // namespace fiscora::banco
