#include "intake/entidade.h"

#include <fmt/format.h>

#include <stdexcept>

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

std::string texto(const Valor& v) {
    if (const auto* s = std::get_if<std::string>(&v)) return *s;
    if (const auto* n = std::get_if<std::int64_t>(&v)) return std::to_string(*n);
    return {};
}

// The write of the row is not worth failing the document for: the note's own
// insert reports a missing party. One statement changes all or nothing by
// itself, inside the caller's transaction or (without one) in its own.
void gravaSemFalhar(Conexao& conexao, std::string_view sql, const Parametros& parametros) {
    try {
        conexao.executa(sql, parametros);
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

std::string maiusculasTexto(std::string_view texto) {
    std::string r(texto);
    for (std::size_t i = 0; i < r.size(); ++i) {
        const auto byte = static_cast<unsigned char>(r[i]);
        if (byte >= 'a' && byte <= 'z') {
            r[i] = static_cast<char>(byte - ('a' - 'A'));
        } else if (byte == 0xC3U && i + 1 < r.size()) {
            // U+00E0..U+00FE map to U+00C0..U+00DE, except the division sign.
            const auto segundo = static_cast<unsigned char>(r[i + 1]);
            if (segundo >= 0xA0U && segundo <= 0xBEU && segundo != 0xB7U) {
                r[i + 1] = static_cast<char>(segundo - 0x20U);
            }
            ++i;
        }
    }
    return r;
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
    const std::string nomeMaiusculo = maiusculasTexto(nome);
    if (nomeMaiusculo.empty()) return;
    const std::string nomeLimpo = semApostrofos(nomeMaiusculo);
    Conexao& conexao = ambiente.conexao;

    const Resultado existente = conexao.consulta(
        "SELECT nr_cnpj, nm_entidade, nr_ie FROM snfete WHERE nr_cnpj = :cnpj", {{"cnpj", cnpj}});
    if (!existente.linhas.empty()) {
        const auto& linha = existente.linhas.front();
        if (texto(linha[1]) == nomeLimpo && !texto(linha[2]).empty()) return;
        gravaSemFalhar(conexao,
                       "UPDATE snfete SET nm_entidade = :nome, ds_log = :log, "
                       "ds_bairro = :bairro, ds_numero = :numero, nr_cep = :cep, "
                       "ds_cidade = :cidade, cd_uf = :uf, tp_entidade = :papel, nr_ie = :ie "
                       "WHERE nr_cnpj = :cnpj",
                       {{"nome", nomeLimpo},
                        {"log", semApostrofos(logradouro)},
                        {"bairro", cortaTexto(semApostrofos(bairro), 50)},
                        {"numero", cortaTexto(semApostrofos(numero), 10)},
                        {"cep", cepDaEntidade(cep)},
                        {"cidade", semApostrofos(cidade)},
                        {"uf", cortaTexto(semApostrofos(uf), 2)},
                        {"papel", semApostrofos(papel)},
                        {"ie", semApostrofos(ie)},
                        {"cnpj", cnpj}});
        return;
    }

    if (!ufValida(uf)) throw std::runtime_error(fmt::format("UF inválido : '{}'", uf));
    if (cnpj.empty()) {
        const Resultado mesmoNome =
            conexao.consulta("SELECT nm_entidade, nr_cnpj FROM snfete WHERE nm_entidade = :nome",
                             {{"nome", nomeLimpo}});
        if (!mesmoNome.linhas.empty()) {
            cnpj = texto(mesmoNome.linhas.front()[1]);
            return;
        }
        if (maiusculasTexto(uf) != "EX") {
            throw std::runtime_error(
                fmt::format("CNPJ/CPF não informado. Emitente: '{}'", nomeMaiusculo));
        }
        // Foreign parties have no CNPJ: they are numbered among themselves.
        const auto estrangeiras = conexao.inteiro("SELECT COUNT(*) FROM snfete WHERE cd_uf = :uf",
                                                  {{"uf", std::string(uf)}});
        cnpj = std::to_string(estrangeiras + 1);
    }

    gravaSemFalhar(conexao,
                   "INSERT INTO snfete (nr_cnpj, nm_entidade, ds_log, ds_bairro, ds_numero, "
                   "nr_cep, ds_cidade, cd_uf, tp_entidade, nr_ie) VALUES (:cnpj, :nome, :log, "
                   ":bairro, :numero, :cep, :cidade, :uf, :papel, :ie)",
                   {{"cnpj", cnpj},
                    {"nome", nomeLimpo},
                    {"log", maiusculasTexto(semApostrofos(logradouro))},
                    {"bairro", cortaTexto(maiusculasTexto(semApostrofos(bairro)), 50)},
                    {"numero", cortaTexto(maiusculasTexto(semApostrofos(numero)), 10)},
                    {"cep", cepDaEntidade(cep)},
                    {"cidade", maiusculasTexto(semApostrofos(cidade))},
                    {"uf", cortaTexto(uf, 2)},
                    {"papel", std::string(papel)},
                    {"ie", std::string(ie)}});
}

}  // namespace fiscora
