/*
 * Maps manifest codes to event types and labels through one table, and builds the destination row
 * from a distribution summary. It also routes a manifest update either to the cancellation write
 * or to the flag write of db/notas_destinadas_banco.
 */
#include "intake/notas_destinadas.h"

#include <charconv>
#include <optional>
#include <string>

namespace fiscora {
namespace {

struct CodigoEvento {
    int codigo;
    std::string_view tpEvento;
    std::string_view texto;
};

// One table for the three directions the code is read in.
constexpr CodigoEvento kCodigos[] = {
    {kConfirmacao, "210200", "Confirmação da operação"},
    {kDesconhecimento, "210220", "Desconhecimento da operação"},
    {kNaoRealizada, "210240", "Operação não realizada"},
    {kCiencia, "210210", "Ciência da emissão"},
};

// Only a string that parses wholly as a number counts: "000123" gives 123, while "12a" or " 12"
// gives 0.
std::int64_t numeroDe(std::string_view texto) {
    std::int64_t n = 0;
    const auto [fim, erro] = std::from_chars(texto.data(), texto.data() + texto.size(), n);
    return erro == std::errc() && fim == texto.data() + texto.size() ? n : 0;
}

std::optional<DataHora> dataOuNada(const DataHoraDocumento& d) {
    if (!d.lida) return std::nullopt;
    // Only the date is kept; the time is set to midnight.
    return DataHora{d.ano, d.mes, d.dia, 0, 0, 0};
}

// The row a distribution summary makes.
LinhaNotaDestinada linhaDaNota(std::string_view cnpjDestinatario, const NotaDistribuida& nota,
                               std::int64_t nsu, std::chrono::year_month_day hoje, bool baixada) {
    // Number and series come from the key (positions 26-34 and 23-25).
    const std::string& chave = nota.chave;
    LinhaNotaDestinada l;
    l.nsu = nsu;
    // For a 44-digit key, substr(25, 9) takes the nine-digit number; a key shorter than this slice
    // needs gives 0.
    l.numero =
        chave.size() >= 34 ? numeroDe(std::string_view(chave).substr(25, 9)) : std::int64_t{0};
    // The series goes through numeroDe and back to text, so "001" is stored as "1" and a
    // non-numeric series as "0".
    l.serie = chave.size() >= 25 ? std::to_string(numeroDe(chave.substr(22, 3))) : std::string();
    l.emissao = dataOuNada(nota.emissao);
    l.processamento = hoje;
    l.valorTotal = nota.vNF;
    l.cnpjEmitente = nota.cnpjEmitente;
    l.cnpjDestinatario = std::string(cnpjDestinatario);
    l.nomeEmitente = nota.nomeEmitente;
    l.ieEmitente = nota.ieEmitente;
    l.chave = chave;
    l.baixada = baixada;
    // Any tpNF other than "0", including an absent one, is stored as an exit.
    l.tipoOperacao = nota.tpNF == "0" ? "E" : "S";
    l.situacao = nota.situacao;
    return l;
}

}  // namespace

int codigoDoTipoEvento(std::string_view tpEvento) {
    // Cancellation has no row in the table, so it is matched before the loop.
    if (tpEvento == "110111") return kCancelada;
    for (const CodigoEvento& c : kCodigos) {
        if (c.tpEvento == tpEvento) return c.codigo;
    }
    return kSemManifestacao;
}

std::string_view tipoEventoDoCodigo(int codigo) {
    for (const CodigoEvento& c : kCodigos) {
        if (c.codigo == codigo) return c.tpEvento;
    }
    return {};
}

std::string_view textoManifesto(int codigo) {
    // The no-manifest code is outside the table, so its text is given here.
    if (codigo == kSemManifestacao) return "Sem manifestação";
    for (const CodigoEvento& c : kCodigos) {
        if (c.codigo == codigo) return c.texto;
    }
    return {};
}

ResultadoGravacaoDestinada gravaNotaDestinada(Conexao& conexao, std::string_view cnpjDestinatario,
                                              const NotaDistribuida& nota, std::string_view nsu,
                                              std::chrono::year_month_day hoje, bool baixada) {
    // A non-numeric NSU is stored as 0.
    return gravaLinhaDestinada(conexao,
                               linhaDaNota(cnpjDestinatario, nota, numeroDe(nsu), hoje, baixada));
}

void atualizaManifesto(Conexao& conexao, std::int64_t idNota, std::string_view status, int codigo) {
    // A cancellation code is turned into status 101, so it takes the cancellation branch whatever
    // status was passed in.
    if (codigo == kCancelada) status = "101";
    if (status == "101" || status == "650" || status == "651") {
        gravaManifestoCancelado(conexao, idNota);
    } else {
        gravaManifestacao(conexao, idNota, codigo);
    }
}

}  // namespace fiscora
