#include "intake/entidade.h"

#include <fmt/format.h>

#include <stdexcept>

#include "core/texto.h"
#include "db/entidades.h"
#include "intake/classifica_nota.h"

namespace fiscora {
namespace {

// Apostrophes never reach the entity rows: the names are searched and shown
// in places that used to paste them into SQL.
std::string semApostrofos(std::string_view texto) {
    std::string limpo;
    limpo.reserve(texto.size());
    for (char c : texto) {
        if (c != '\'') limpo += c;
    }
    return limpo;
}

// The write of the row is not worth failing the document for: the note's own
// insert reports a missing party. One statement changes all or nothing by
// itself, inside the caller's transaction or (without one) in its own.
template <typename Escrita>
void gravaSemFalhar(Escrita escrita) {
    try {
        escrita();
    } catch (const std::exception&) {  // NOLINT(bugprone-empty-catch): rolled back, by design
    }
}

}  // namespace

std::string cortaTexto(std::string_view texto, std::size_t limite) {
    std::size_t caracteres = 0;
    for (std::size_t i = 0; i < texto.size(); ++i) {
        const auto byte = static_cast<unsigned char>(texto[i]);
        if ((byte & 0xC0U) != 0x80U) {
            if (caracteres == limite) return std::string(texto.substr(0, i));
            ++caracteres;
        }
    }
    return std::string(texto);
}

std::string cepDaEntidade(std::string_view cep) {
    std::string digitos;
    for (char c : cep) {
        if (c >= '0' && c <= '9') digitos += c;
    }
    return digitos.substr(0, 10);
}

void gravaEntidade(AmbienteIntake& ambiente, std::string& cnpj, std::string_view ie,
                   std::string_view papel, std::string_view uf, std::string_view cidade,
                   std::string_view cep, std::string_view bairro, std::string_view numero,
                   std::string_view logradouro, std::string_view nome) {
    const std::string nomeMaiusculo = maiusculasAcentuadas(nome);
    if (nomeMaiusculo.empty()) return;
    const std::string nomeLimpo = semApostrofos(nomeMaiusculo);
    Conexao& conexao = ambiente.conexao;

    if (const auto existente = entidadeDoCnpj(conexao, cnpj)) {
        if (existente->nome == nomeLimpo && !existente->ie.empty()) return;
        const Entidade entidade{cnpj,
                                nomeLimpo,
                                semApostrofos(logradouro),
                                cortaTexto(semApostrofos(bairro), 50),
                                cortaTexto(semApostrofos(numero), 10),
                                cepDaEntidade(cep),
                                semApostrofos(cidade),
                                cortaTexto(semApostrofos(uf), 2),
                                semApostrofos(papel),
                                semApostrofos(ie)};
        gravaSemFalhar([&] { atualizaEntidade(conexao, entidade); });
        return;
    }

    if (!ufValida(uf)) throw std::runtime_error(fmt::format("UF inválido : '{}'", uf));
    if (cnpj.empty()) {
        if (auto mesmoNome = cnpjDaEntidadeDeNome(conexao, nomeLimpo)) {
            cnpj = std::move(*mesmoNome);
            return;
        }
        if (maiusculasAcentuadas(uf) != "EX") {
            throw std::runtime_error(
                fmt::format("CNPJ/CPF não informado. Emitente: '{}'", nomeMaiusculo));
        }
        // Foreign parties have no CNPJ: they are numbered among themselves.
        cnpj = std::to_string(contaEntidadesDaUf(conexao, std::string(uf)) + 1);
    }

    const Entidade entidade{cnpj,
                            nomeLimpo,
                            maiusculasAcentuadas(semApostrofos(logradouro)),
                            cortaTexto(maiusculasAcentuadas(semApostrofos(bairro)), 50),
                            cortaTexto(maiusculasAcentuadas(semApostrofos(numero)), 10),
                            cepDaEntidade(cep),
                            maiusculasAcentuadas(semApostrofos(cidade)),
                            cortaTexto(uf, 2),
                            std::string(papel),
                            std::string(ie)};
    gravaSemFalhar([&] { insereEntidade(conexao, entidade); });
}

}  // namespace fiscora
