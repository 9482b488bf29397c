#pragma once
// What the engines say about a prepared statement's parameters and columns.
// Firebird's and ODBC's headers define the same macro names with different
// values, so each engine's side lives in its own .cpp file and this header
// includes neither.

#include <cstddef>
#include <ctime>
#include <string>
#include <vector>

#include "db/soci_sem_boost.h"

namespace fiscora::banco {

// How a column is read: into which holder, and what it becomes.
enum class Leitura { Inteiro, Texto, TextoFixo, Decimal, Real, Data, Binario, BlobTexto };

struct Coluna {
    std::string nome;  // upper case
    Leitura leitura;
};

// A Firebird input parameter: scaled integers (NUMERIC, INTEGER, ...) take
// their value at the parameter's scale; text and blob parameters take text.
struct ParametroFirebird {
    enum class Tipo { Outro, Numero, Texto, Blob, Data };
    Tipo tipo = Tipo::Outro;
    int escala = 0;  // decimals
    int bits = 0;    // width of the scaled integer
};

std::size_t quantosParametrosFirebird(soci::statement& st);
// The parameters are described in the order they appear in the statement.
ParametroFirebird parametroFirebird(soci::statement& st, std::size_t posicao);
std::vector<Coluna> colunasFirebird(soci::statement& st);

// A kept statement outlives the row it last read and the transaction it
// ran in, so what it leaves open is closed by hand. None of these throw.
void fechaCursorFirebird(soci::statement& st) noexcept;
// Makes dropping the statement skip the engine, when the engine already
// refused to drop it (a lost connection): what is left belongs to a dead
// attachment.
void esqueceComandoFirebird(soci::statement& st) noexcept;

// SOCI's Firebird blob, once written to the engine, takes itself for a blob
// read from the database and would read it back before taking new bytes:
// this empties it for the next value instead.
void recomecaBlobFirebird(soci::blob& blob);
// Closes the engine's handle of a blob that was read, which must not
// outlive the transaction it was opened in.
void soltaBlobFirebird(soci::blob& blob);

std::vector<Coluna> colunasOdbc(soci::statement& st);

// A column's value as the ODBC driver hands it over. Nothing is bound to
// the columns: each is asked for in turn, whole, however long it is.
struct CampoOdbc {
    bool nulo = false;
    // Text as the driver writes it (integers and decimals too); the bytes
    // themselves for Leitura::Binario.
    std::string texto;
    std::tm data{};  // Leitura::Data
};
// Moves the executed statement to its next row; false past the last.
bool proximaLinhaOdbc(soci::statement& st);
// Reads column `coluna` (from 1) of the current row. The columns of a row
// must be read in increasing order, each once: the order every driver takes.
void leCampoOdbc(soci::statement& st, int coluna, Leitura leitura, CampoOdbc& campo);
// ODBC's length or NULL indicator of a bound value (SQLLEN).
using TamanhoOdbc = long;
// Binds `bytes`, or NULL when it is null, as long binary data at `posicao`
// (from 1, among the placeholders of the text as prepared): the driver sends
// it as a LOB whatever its size, and the statement's text stays the same on
// every engine. `bytes` and `tamanho` must stay in place until the statement
// has run. Throws soci::soci_error with the driver's words.
void vinculaBinarioOdbc(soci::statement& st, int posicao, const std::string* bytes,
                        TamanhoOdbc& tamanho);
void fechaCursorOdbc(soci::statement& st) noexcept;
// Whether the driver keeps prepared statements across commit and rollback.
bool preparadosSobrevivemOdbc(soci::session& sessao);

}  // namespace fiscora::banco
