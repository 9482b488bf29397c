// Savepoints and units of work: how a caller's work nests inside a
// transaction that someone else began (the folder run files many documents in
// one transaction, one savepoint each).

#include <string>
#include <string_view>

#include "db/conexao.h"

namespace fiscora {
namespace {

// Each engine's words for a savepoint, followed by its name.
struct PalavrasMarca {
    std::string_view cria;
    std::string_view libera;  // empty: the savepoint lasts until the transaction ends
    std::string_view desfaz;
};

constexpr PalavrasMarca palavrasMarca(TipoBanco tipo) {
    switch (tipo) {
        case TipoBanco::Firebird:
            return {"SAVEPOINT ", "RELEASE SAVEPOINT ", "ROLLBACK TO SAVEPOINT "};
        case TipoBanco::Oracle:
            return {"SAVEPOINT ", "", "ROLLBACK TO SAVEPOINT "};
        case TipoBanco::SqlServer:
            // A later SAVE TRANSACTION of the same name hides the earlier
            // one until the transaction ends, which is what reusing a name
            // at the same depth needs.
            return {"SAVE TRANSACTION ", "", "ROLLBACK TRANSACTION "};
    }
    return {"SAVEPOINT ", "", "ROLLBACK TO SAVEPOINT "};
}

}  // namespace

// Named by depth, so that the same few statements are prepared once and
// reused: units of work nest strictly, and a name used again at a depth
// replaces the savepoint that was released or rolled back there.
std::string Conexao::criaMarca() {
    std::string marca = "FSP_" + std::to_string(++marcas_);
    executa(std::string(palavrasMarca(tipo()).cria) + marca);
    return marca;
}

void Conexao::liberaMarca(const std::string& marca) {
    if (marcas_ > 0) --marcas_;
    const auto libera = palavrasMarca(tipo()).libera;
    if (!libera.empty()) executa(std::string(libera) + marca);
}

void Conexao::desfazAteMarca(const std::string& marca) noexcept {
    if (marcas_ > 0) --marcas_;
    try {
        executa(std::string(palavrasMarca(tipo()).desfaz) + marca);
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

UnidadeTrabalho::~UnidadeTrabalho() {
    desfaz();
}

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
