// Savepoints and units of work: how a caller's work nests inside a
// transaction that someone else began (the folder run files many documents in
// one transaction, one savepoint each).

#include <string>

#include "db/conexao.h"

namespace fiscora {

// Named by depth, so that the same few statements are prepared once and
// reused: units of work nest strictly, and a name used again at a depth
// replaces the savepoint that was released or rolled back there.
std::string Conexao::criaMarca() {
    std::string marca = "FSP_" + std::to_string(++marcas_);
    if (tipo() != TipoBanco::SqlServer) executa("SAVEPOINT " + marca);
    return marca;
}

void Conexao::liberaMarca(const std::string& marca) {
    if (marcas_ > 0) --marcas_;
    // Oracle has no release: its savepoints end with the transaction.
    if (tipo() == TipoBanco::Firebird) executa("RELEASE SAVEPOINT " + marca);
}

void Conexao::desfazAteMarca(const std::string& marca) noexcept {
    if (marcas_ > 0) --marcas_;
    if (tipo() == TipoBanco::SqlServer) return;
    try {
        executa("ROLLBACK TO SAVEPOINT " + marca);
    } catch (...) {
        // The savepoint cannot be reached (a lost connection): nothing of
        // this unit can be kept apart from the rest, so drop the transaction.
        desfaz();
    }
}

UnidadeTrabalho::UnidadeTrabalho(Conexao& conexao)
    : conexao_(conexao), propria_(!conexao.emTransacao()) {
    if (propria_) {
        conexao_.inicia();
    } else {
        marca_ = conexao_.criaMarca();
    }
    geracao_ = conexao_.geracao();
}

UnidadeTrabalho::~UnidadeTrabalho() { desfaz(); }

void UnidadeTrabalho::confirma() {
    if (encerrada_) return;
    encerrada_ = true;
    if (!viva()) return;
    if (propria_) {
        conexao_.confirma();
    } else {
        conexao_.liberaMarca(marca_);
    }
}

void UnidadeTrabalho::desfaz() noexcept {
    if (encerrada_) return;
    encerrada_ = true;
    if (!viva()) return;
    if (propria_) {
        conexao_.desfaz();
    } else {
        conexao_.desfazAteMarca(marca_);
    }
}

}  // namespace fiscora
