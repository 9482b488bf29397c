#pragma once
// What the connection's .cpp files share behind the public header: SOCI and
// the engines' client headers stay here, out of every header that other
// folders include.

#include <ibase.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "db/conexao.h"
#include "db/soci_sem_boost.h"

namespace fiscora {

namespace banco {
struct SaidaComando;

// The statements a connection keeps prepared, by their text (defined with
// the statements themselves, in conexao_comando.cpp).
class Preparados;
struct ApagaPreparados {
    void operator()(Preparados* preparados) const noexcept;
};
using PreparadosDaConexao = std::unique_ptr<Preparados, ApagaPreparados>;
// `capacidade` 0 keeps nothing: every statement is prepared for one run.
PreparadosDaConexao criaPreparados(soci::session& sessao, TipoBanco tipo, std::size_t capacidade);
}  // namespace banco

struct Conexao::Interno {
    // SOCI's Firebird backend keeps the transaction handle itself and starts
    // a snapshot transaction whenever it needs one. Holding the address of
    // that handle lets us start our read-committed transaction in its place.
    isc_tr_handle* transacaoFirebird = nullptr;
    // Preparing and describing a statement costs the engine more than
    // running it, and the importer runs the same few statements for every
    // row. Emptied before the session closes.
    banco::PreparadosDaConexao preparados;

    static void iniciaFirebird(Conexao& conexao);
    static void confirmaFirebird(Conexao& conexao);
    static void desfazFirebird(Conexao& conexao) noexcept;
    static banco::SaidaComando roda(Conexao& conexao, std::string_view sql,
                                    const Parametros& parametros, std::size_t limite);
};

namespace banco {

// A ":name" placeholder of a statement: where it stands and the name without
// the colon. Text in quotes and comments holds none.
struct Marcador {
    std::size_t inicio = 0;
    std::size_t fim = 0;
    std::string nome;
};
std::vector<Marcador> marcadores(std::string_view sql);

// Optional '-', digits, optional '.' and digits.
bool decimalValido(std::string_view texto);

// `texto` (a valid decimal) rounded half away from zero to `escala` decimals,
// written with exactly that many; throws std::out_of_range when the value
// scaled to an integer does not fit in `bits` signed bits.
std::string decimalNaEscala(std::string_view texto, int escala, int bits);

// A decimal as drivers write it (".5", "+3", "-.25") in the form above.
std::string normalizaDecimal(std::string texto);

struct SaidaComando {
    Resultado resultado;
    long long afetadas = 0;
};

// Runs one statement with its ":name" placeholders bound from `parametros`,
// reusing the prepared statement kept for the same text. Reads at most
// `limite` rows (0: all). Throws soci::soci_error for the engine's failures
// and ErroBanco for values that cannot be bound.
SaidaComando rodaComando(Preparados& preparados, std::string_view sql, const Parametros& parametros,
                         std::size_t limite);

// Throws the engine's failure as ErroDuplicidade, ErroConflito or ErroBanco,
// with the engine's own text.
[[noreturn]] void relancaErro(TipoBanco tipo, const soci::soci_error& erro);

// The engine's own words from a Firebird status vector.
std::string textoStatus(const ISC_STATUS* status);

}  // namespace banco
}  // namespace fiscora
