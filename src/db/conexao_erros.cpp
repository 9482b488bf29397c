// The engines' failures turned into the layer's typed errors. The importers
// must tell a document another program filed a moment ago (a duplicate
// key) and another program's work still in progress (a conflict) from every
// other failure: the first is "already on file", the second is worth trying
// again, neither is a broken document.

#include <soci/firebird/soci-firebird.h>
#include <soci/odbc/soci-odbc.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "db/conexao_interno.h"

namespace fiscora::banco {
namespace {

enum class Natureza { Outra, Duplicidade, Conflito };

// The error codes of a Firebird status vector: clusters of an argument type
// and its value (two values for a counted string), ended by isc_arg_end.
std::vector<ISC_STATUS> codigosFirebird(const std::vector<ISC_STATUS>& status) {
    std::vector<ISC_STATUS> codigos;
    std::size_t i = 0;
    while (i + 1 < status.size() && status[i] != isc_arg_end) {
        if (status[i] == isc_arg_gds) codigos.push_back(status[i + 1]);
        i += status[i] == isc_arg_cstring ? 3U : 2U;
    }
    return codigos;
}

Natureza naturezaFirebird(const soci::firebird_soci_error& erro) {
    const auto codigos = codigosFirebird(erro.status_);
    auto tem = [&codigos](ISC_STATUS codigo) {
        return std::find(codigos.begin(), codigos.end(), codigo) != codigos.end();
    };
    // A wait that timed out on another transaction's insert of the same key
    // also names the duplicate: that transaction may still roll back, so the
    // conflict is what is known.
    if (tem(isc_deadlock) || tem(isc_lock_conflict) || tem(isc_update_conflict) ||
        tem(isc_lock_timeout)) {
        return Natureza::Conflito;
    }
    if (tem(isc_unique_key_violation) || tem(isc_no_dup)) return Natureza::Duplicidade;
    return Natureza::Outra;
}

// SQL Server (through FreeTDS) and Oracle report their own error numbers as
// the native code.
Natureza naturezaOdbc(TipoBanco tipo, const soci::odbc_soci_error& erro) {
    const long codigo = erro.native_error_code();
    const char* estado = reinterpret_cast<const char*>(erro.odbc_error_code());
    if (tipo == TipoBanco::SqlServer) {
        // 2601/2627: duplicate key in a unique index or constraint; 1205:
        // deadlock victim; 1222: lock request time out.
        if (codigo == 2601 || codigo == 2627) return Natureza::Duplicidade;
        if (codigo == 1205 || codigo == 1222) return Natureza::Conflito;
    } else if (tipo == TipoBanco::Oracle) {
        // ORA-00001 unique constraint; ORA-00060 deadlock; ORA-00054 and
        // ORA-30006 resource busy; ORA-08177 serialisation failure.
        if (codigo == 1) return Natureza::Duplicidade;
        if (codigo == 60 || codigo == 54 || codigo == 30006 || codigo == 8177) {
            return Natureza::Conflito;
        }
    }
    if (std::strcmp(estado, "40001") == 0) return Natureza::Conflito;
    return Natureza::Outra;
}

Natureza natureza(TipoBanco tipo, const soci::soci_error& erro) {
    if (const auto* fb = dynamic_cast<const soci::firebird_soci_error*>(&erro)) {
        return naturezaFirebird(*fb);
    }
    if (const auto* odbc = dynamic_cast<const soci::odbc_soci_error*>(&erro)) {
        return naturezaOdbc(tipo, *odbc);
    }
    return Natureza::Outra;
}

}  // namespace

void relancaErro(TipoBanco tipo, const soci::soci_error& erro) {
    std::string texto = erro.get_error_message();
    switch (natureza(tipo, erro)) {
        case Natureza::Duplicidade:
            throw ErroDuplicidade(std::move(texto));
        case Natureza::Conflito:
            throw ErroConflito(std::move(texto));
        case Natureza::Outra:
            break;
    }
    throw ErroBanco(std::move(texto));
}

}  // namespace fiscora::banco
