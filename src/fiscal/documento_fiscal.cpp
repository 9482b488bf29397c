/*
 * Shared readers for fiscal documents: a tolerant parser of the layouts' date-time texts, and a
 * reader of a party block with its address. leDataHoraDocumento validates through digitos and
 * diaValido. It keeps the original text on every path and sets lida only when the date and any
 * time parse. leParticipante copies fixed tags from a party element, plus the address child whose
 * name the caller gives.
 */
#include "documento_fiscal.h"

#include <array>
#include <optional>

namespace fiscora {
namespace {

// Reads `tamanho` digits at `pos`; nullopt when any is not a digit.
std::optional<int> digitos(std::string_view s, std::size_t pos, std::size_t tamanho) {
    // A text too short for the field fails here, which also keeps the later index reads in bounds.
    if (pos + tamanho > s.size()) return std::nullopt;
    int valor = 0;
    for (std::size_t i = pos; i < pos + tamanho; ++i) {
        if (s[i] < '0' || s[i] > '9') return std::nullopt;
        valor = valor * 10 + (s[i] - '0');
    }
    return valor;
}

bool diaValido(int ano, int mes, int dia) {
    if (mes < 1 || mes > 12 || dia < 1) return false;
    static constexpr std::array<int, 12> dias = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool bissexto = (ano % 4 == 0 && ano % 100 != 0) || ano % 400 == 0;
    // mes is already between 1 and 12 here, so at() stays in range. A century year not divisible
    // by 400 gets 28 days in month 2.
    const int maximo = mes == 2 && bissexto ? 29 : dias.at(static_cast<std::size_t>(mes - 1));
    return dia <= maximo;
}

}  // namespace

DataHoraDocumento leDataHoraDocumento(std::string_view texto) {
    DataHoraDocumento data;
    data.texto = std::string(texto);
    // yyyy-mm-dd, then optionally Thh:mm[:ss][fraction][offset].
    const auto ano = digitos(texto, 0, 4);
    const auto mes = digitos(texto, 5, 2);
    const auto dia = digitos(texto, 8, 2);
    // The three digit reads succeed only when the text has at least 10 characters, and
    // short-circuiting reads texto[4] and texto[7] only after them. Year 0000, or day 30 in month
    // 2, leaves lida false.
    if (!ano || !mes || !dia || texto[4] != '-' || texto[7] != '-' || *ano < 1 ||
        !diaValido(*ano, *mes, *dia)) {
        return data;
    }
    int hora = 0;
    int minuto = 0;
    int segundo = 0;
    // Exactly 10 characters is a plain date, read as midnight.
    if (texto.size() > 10) {
        if (texto[10] != 'T' && texto[10] != ' ') {
            // "2013-10-18-03:00" (a date with an offset) is still a date.
            if (texto[10] != '-' && texto[10] != '+' && texto[10] != 'Z') return data;
        } else {
            const auto h = digitos(texto, 11, 2);
            const auto m = digitos(texto, 14, 2);
            // texto[13] is read only after digitos reached index 15, so the text is long enough. A
            // time with no seconds, such as Thh:mm, leaves segundo 0.
            if (!h || !m || texto[13] != ':' || *h > 23 || *m > 59) return data;
            hora = *h;
            minuto = *m;
            // Whatever follows the minutes or seconds, such as a fraction or an offset, is ignored
            // and not applied to the time.
            if (texto.size() > 16 && texto[16] == ':') {
                const auto s = digitos(texto, 17, 2);
                if (!s || *s > 59) return data;
                segundo = *s;
            }
        }
    }
    data.lida = true;
    data.ano = *ano;
    data.mes = *mes;
    data.dia = *dia;
    data.hora = hora;
    data.minuto = minuto;
    data.segundo = segundo;
    return data;
}

Participante leParticipante(NoXml elemento, std::string_view tagEndereco) {
    Participante p;
    // An absent element gives an empty party with presente false, which CTe::tomador relies on.
    if (!elemento) return p;
    p.presente = true;
    p.CNPJ = elemento.texto("CNPJ");
    p.CPF = elemento.texto("CPF");
    p.idEstrangeiro = elemento.texto("idEstrangeiro");
    p.xNome = elemento.texto("xNome");
    p.IE = elemento.texto("IE");
    p.IEST = elemento.texto("IEST");
    p.IM = elemento.texto("IM");
    const NoXml ender = elemento.filho(tagEndereco);
    p.endereco.xLgr = ender.texto("xLgr");
    p.endereco.nro = ender.texto("nro");
    p.endereco.xBairro = ender.texto("xBairro");
    p.endereco.xMun = ender.texto("xMun");
    p.endereco.UF = ender.texto("UF");
    p.endereco.CEP = ender.texto("CEP");
    p.endereco.cMun = ender.texto("cMun");
    p.endereco.cPais = ender.texto("cPais");
    p.endereco.xPais = ender.texto("xPais");
    p.xCpl = ender.texto("xCpl");
    // The CT-e writes the party's phone beside its address, the NF-e inside it.
    p.fone = ender.filho("fone") ? ender.texto("fone") : elemento.texto("fone");
    p.xFant = elemento.texto("xFant");
    return p;
}

}  // namespace fiscora
