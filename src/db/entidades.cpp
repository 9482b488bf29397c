// The statements of the parties' rows.

#include "db/entidades.h"

namespace fiscora {
namespace {

// An integer also reads as its digits, so a numeric NR_IE comes back as text; NULL and any other
// type read as empty.
std::string texto(const Valor& v) {
    if (const auto* s = std::get_if<std::string>(&v)) return *s;
    if (const auto* n = std::get_if<std::int64_t>(&v)) return std::to_string(*n);
    return {};
}

// The one parameter set serves both the UPDATE and the INSERT, so its names must match the
// placeholders in both statements.
Parametros colunas(const Entidade& e) {
    return {{"cnpj", e.cnpj},     {"nome", e.nome}, {"log", e.logradouro}, {"bairro", e.bairro},
            {"numero", e.numero}, {"cep", e.cep},   {"cidade", e.cidade},  {"uf", e.uf},
            {"papel", e.papel},   {"ie", e.ie}};
}

}  // namespace

// Only columns 1 and 2 are read, from the first row.
std::optional<EntidadeGravada> entidadeDoCnpj(Conexao& conexao, const std::string& cnpj) {
    const Resultado r = conexao.consulta(
        "SELECT nr_cnpj, nm_entidade, nr_ie FROM snfete WHERE nr_cnpj = :cnpj", {{"cnpj", cnpj}});
    if (r.linhas.empty()) return std::nullopt;
    const auto& linha = r.linhas.front();
    return EntidadeGravada{texto(linha[1]), texto(linha[2])};
}

// Several parties may share a name; with no ORDER BY, which row comes first is left to the engine.
std::optional<std::string> cnpjDaEntidadeDeNome(Conexao& conexao, const std::string& nome) {
    const Resultado r = conexao.consulta(
        "SELECT nm_entidade, nr_cnpj FROM snfete WHERE nm_entidade = :nome", {{"nome", nome}});
    if (r.linhas.empty()) return std::nullopt;
    return texto(r.linhas.front()[1]);
}

std::int64_t contaEntidadesDaUf(Conexao& conexao, const std::string& uf) {
    return conexao.inteiro("SELECT COUNT(*) FROM snfete WHERE cd_uf = :uf", {{"uf", uf}});
}

// Every column is overwritten, empty strings included, so the caller must pass the full row.
void atualizaEntidade(Conexao& conexao, const Entidade& entidade) {
    conexao.executa(
        "UPDATE snfete SET nm_entidade = :nome, ds_log = :log, "
        "ds_bairro = :bairro, ds_numero = :numero, nr_cep = :cep, "
        "ds_cidade = :cidade, cd_uf = :uf, tp_entidade = :papel, nr_ie = :ie "
        "WHERE nr_cnpj = :cnpj",
        colunas(entidade));
}

void insereEntidade(Conexao& conexao, const Entidade& entidade) {
    conexao.executa(
        "INSERT INTO snfete (nr_cnpj, nm_entidade, ds_log, ds_bairro, ds_numero, "
        "nr_cep, ds_cidade, cd_uf, tp_entidade, nr_ie) VALUES (:cnpj, :nome, :log, "
        ":bairro, :numero, :cep, :cidade, :uf, :papel, :ie)",
        colunas(entidade));
}

}  // namespace fiscora
