/*
 * Turns raw field texts into what the printouts show: decimals with Brazilian separators and
 * bounded decimal places, masked CNPJ, CPF, CEP and document numbers, and dd/mm/yyyy dates. Those
 * functions that check a text's shape hand it back unchanged when it does not fit.
 */
#include "formatos_impressao.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "core/digitos.h"

namespace fiscora::relatorio {

std::string decimalBr(std::string_view decimal, int casasMinimas, int casasMaximas) {
    std::string_view v = decimal;
    bool negativo = false;
    if (!v.empty() && v.front() == '-') {
        negativo = true;
        v.remove_prefix(1);
    }
    const auto ponto = v.find('.');
    std::string inteiro(v.substr(0, ponto));
    std::string fracao(ponto == std::string_view::npos ? std::string_view() : v.substr(ponto + 1));
    // Rejects anything but digits with an optional point and fraction; "12." fails too, since a
    // point needs digits after it.
    if (!soDigitos(inteiro) || (!fracao.empty() && !soDigitos(fracao)) ||
        (ponto != std::string_view::npos && fracao.empty()))
        return std::string(decimal);

    if (static_cast<int>(fracao.size()) > casasMaximas) {
        const bool sobe = fracao[static_cast<std::size_t>(casasMaximas)] >= '5';
        fracao.resize(static_cast<std::size_t>(casasMaximas));
        if (sobe) {
            // Integer and fraction are joined so that the added unit can carry from the fraction
            // into the integer part; the split is then taken from the right by the fraction's
            // length.
            std::string tudo = inteiro + fracao;
            somaUm(tudo);
            inteiro = tudo.substr(0, tudo.size() - fracao.size());
            fracao = tudo.substr(tudo.size() - fracao.size());
        }
    }
    // Trailing zeros go only down to casasMinimas, then padding fills up to it: "1234.5" with 2
    // gives the fraction "50".
    while (static_cast<int>(fracao.size()) > casasMinimas && fracao.back() == '0')
        fracao.pop_back();
    while (static_cast<int>(fracao.size()) < casasMinimas) fracao.push_back('0');
    // Leading zeros are dropped but the last digit stays: "007" becomes "7" and "000" becomes "0".
    inteiro.erase(0, std::min(inteiro.find_first_not_of('0'), inteiro.size() - 1));

    std::string agrupado;
    for (std::size_t i = 0; i < inteiro.size(); ++i) {
        // A dot goes before each digit that starts a group of three counted from the right:
        // "1234567" becomes "1.234.567".
        if (i > 0 && (inteiro.size() - i) % 3 == 0) agrupado.push_back('.');
        agrupado.push_back(inteiro[i]);
    }
    // A value that rounds to zero prints without a minus sign: "-0.001" with two places shows
    // "0,00".
    const bool zero = inteiro == "0" && fracao.find_first_not_of('0') == std::string::npos;
    std::string r = negativo && !zero ? "-" : "";
    r += agrupado;
    if (!fracao.empty()) r += "," + fracao;
    return r;
}

std::string chaveEmGrupos(std::string_view chave) {
    std::string r;
    for (std::size_t i = 0; i < chave.size(); ++i) {
        if (i > 0 && i % 4 == 0) r.push_back(' ');
        r.push_back(chave[i]);
    }
    return r;
}

std::string cnpjCpfFormatado(std::string_view d) {
    const std::string s(d);
    // Fourteen characters are masked without a digit check, so letters stay; eleven must all be
    // digits.
    if (s.size() == 14)
        return s.substr(0, 2) + "." + s.substr(2, 3) + "." + s.substr(5, 3) + "/" + s.substr(8, 4) +
               "-" + s.substr(12, 2);
    if (s.size() == 11 && soDigitos(s))
        return s.substr(0, 3) + "." + s.substr(3, 3) + "." + s.substr(6, 3) + "-" + s.substr(9, 2);
    return s;
}

std::string cepFormatado(std::string_view cep) {
    const std::string s(cep);
    if (s.size() == 8 && soDigitos(s)) return s.substr(0, 5) + "-" + s.substr(5);
    return s;
}

std::string numeroDocumento(std::string_view numero) {
    if (!soDigitos(numero) || numero.size() > 9) return std::string(numero);
    // Padded to nine digits: "1234" becomes "000001234", shown as "000.001.234".
    const std::string s = std::string(9 - numero.size(), '0') + std::string(numero);
    return s.substr(0, 3) + "." + s.substr(3, 3) + "." + s.substr(6, 3);
}

std::string serieDocumento(std::string_view serie) {
    if (!soDigitos(serie) || serie.size() >= 3) return std::string(serie);
    return std::string(3 - serie.size(), '0') + std::string(serie);
}

std::string dataBr(const DataHoraDocumento& data) {
    if (!data.lida) return {};
    char b[16];
    std::snprintf(b, sizeof b, "%02d/%02d/%04d", data.dia, data.mes, data.ano);
    return b;
}

std::string horaBr(const DataHoraDocumento& data) {
    // A text of ten characters or fewer holds a date only, so there is no time to show.
    if (!data.lida || data.texto.size() <= 10) return {};
    return doisDigitos(data.hora) + ":" + doisDigitos(data.minuto) + ":" +
           doisDigitos(data.segundo);
}

std::string dataBr(std::string_view texto) {
    const auto data = leDataHoraDocumento(texto);
    return data.lida ? dataBr(data) : std::string(texto);
}

std::string dataHoraBr(std::string_view texto) {
    const auto data = leDataHoraDocumento(texto);
    if (!data.lida) return std::string(texto);
    const std::string hora = horaBr(data);
    return hora.empty() ? dataBr(data) : dataBr(data) + " " + hora;
}

}  // namespace fiscora::relatorio
