#include "intake/importa_evento.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <exception>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "core/nomes.h"
#include "db/conexao.h"
#include "fiscal/evento.h"
#include "fiscal/xml_seguro.h"

namespace fiscora {

namespace {

// The four importers differ only in the event types they take and where the
// event file goes; table and column names below are fixed identifiers of the
// schema, never data.
struct ImportadorEvento {
    std::array<std::string_view, 2> tipos;  // a single type repeats itself
    bool cancela;                           // marks the note (and its manifest candidate) cancelled
    std::string_view tabelaNota;
    std::string_view tabelaArquivo;
    std::string_view colunaArquivo;
    std::string_view lado;  // the direction code returned to the caller
};

constexpr ImportadorEvento kCancelamentoSaida{{"110111", "110112"}, true,        "snfetns",
                                              "snfetnsf",           "df_xmlcan", "S"};
constexpr ImportadorEvento kCancelamentoEntrada{{"110111", "110112"}, true,        "snfetne",
                                                "snfetnef",           "df_xmlcan", "E"};
constexpr ImportadorEvento kCCeSaida{{"110110", "110110"}, false,       "snfetns",
                                     "snfetnsf",           "df_xmlcce", "S"};
constexpr ImportadorEvento kCCeEntrada{{"110110", "110110"}, false,       "snfetne",
                                       "snfetnef",           "df_xmlcce", "E"};

std::string sql(std::initializer_list<std::string_view> partes) {
    std::string texto;
    for (std::string_view parte : partes) texto += parte;
    return texto;
}

struct EventoLido {
    std::string chave;
    std::string bytes;  // stored exactly as read
};

// The first event of the file when it is an NF-e event of one of `tipos`.
std::optional<EventoLido> leEventoDoArquivo(const std::filesystem::path& arquivo,
                                            const ImportadorEvento& importador) {
    if (maiusculas(arquivo.extension().string()) != ".XML") return std::nullopt;
    EventoLido lido;
    std::optional<EventoFiscal> evento;
    try {
        lido.bytes = leBytesXml(arquivo);
        evento = leEvento(lido.bytes);
    } catch (const ErroXml&) {
        return std::nullopt;  // missing, oversized or malformed: somebody else's file
    }
    // A CT-e event has no chNFe and shares the NF-e codes (110111 cancels a
    // CT-e too); it must not reach a note.
    if (!evento || evento->chNFe.empty()) return std::nullopt;
    if (std::find(importador.tipos.begin(), importador.tipos.end(), evento->tpEvento) ==
        importador.tipos.end()) {
        return std::nullopt;
    }
    lido.chave = evento->chNFe;
    return lido;
}

std::optional<std::int64_t> notaDaChave(Conexao& conexao, const ImportadorEvento& importador,
                                        const std::string& chave) {
    const Resultado r = conexao.consulta(sql({"SELECT id_nota FROM ", importador.tabelaNota,
                                              " WHERE nr_chave = :p_nr_chave ORDER BY id_nota"}),
                                         {{"p_nr_chave", chave}});
    if (r.linhas.empty()) return std::nullopt;
    const auto* id = std::get_if<std::int64_t>(&r.linhas.front().front());
    if (id == nullptr) return std::nullopt;
    return *id;
}

void guardaEvento(Conexao& conexao, const ImportadorEvento& importador, std::int64_t idNota,
                  const EventoLido& evento) {
    if (importador.cancela) {
        conexao.executa(
            sql({"UPDATE ", importador.tabelaNota, " SET st_nfe = 101 WHERE id_nota = :id_nota"}),
            {{"id_nota", idNota}});
    }
    const Parametros arquivo{{"id_nota", idNota}, {"xml", Binario{evento.bytes}}};
    const bool temLinha =
        conexao.inteiro(
            sql({"SELECT COUNT(*) FROM ", importador.tabelaArquivo, " WHERE id_nota = :id_nota"}),
            {{"id_nota", idNota}}) > 0;
    if (temLinha) {
        conexao.executa(sql({"UPDATE ", importador.tabelaArquivo, " SET ", importador.colunaArquivo,
                             " = :xml WHERE id_nota = :id_nota"}),
                        arquivo);
    } else {
        conexao.executa(sql({"INSERT INTO ", importador.tabelaArquivo, " (id_nota, ",
                             importador.colunaArquivo, ") VALUES (:id_nota, :xml)"}),
                        arquivo);
    }
    if (importador.cancela) {
        conexao.executa("UPDATE snfetnm SET st_nfe = 3 WHERE nr_chave = :nr_chave",
                        {{"nr_chave", evento.chave}});
    }
}

bool importaEvento(const ImportadorEvento& importador, AmbienteIntake& ambiente,
                   const std::filesystem::path& arquivo, std::string& direcao, bool deEmail) {
    const std::filesystem::path caminho =
        deEmail ? std::filesystem::path(ambiente.config.Processamento.DirTemp) / arquivo.filename()
                : arquivo;
    const std::optional<EventoLido> evento = leEventoDoArquivo(caminho, importador);
    if (!evento) return false;

    Conexao& conexao = ambiente.conexao;
    const std::optional<std::int64_t> idNota = notaDaChave(conexao, importador, evento->chave);
    if (!idNota) return false;

    // The note's mark and its event file are one change: both or neither.
    UnidadeTrabalho unidade(conexao);
    guardaEvento(conexao, importador, *idNota, *evento);
    try {
        unidade.confirma();
    } catch (const std::exception&) {
        return false;  // the engine has rolled the change back
    }
    direcao = importador.lado;
    return true;
}

}  // namespace

bool importaCancelamentoSaida(AmbienteIntake& ambiente, const std::filesystem::path& arquivo,
                              std::string& direcao, bool deEmail) {
    return importaEvento(kCancelamentoSaida, ambiente, arquivo, direcao, deEmail);
}

bool importaCancelamentoEntrada(AmbienteIntake& ambiente, const std::filesystem::path& arquivo,
                                std::string& direcao, bool deEmail) {
    return importaEvento(kCancelamentoEntrada, ambiente, arquivo, direcao, deEmail);
}

bool importaCCeSaida(AmbienteIntake& ambiente, const std::filesystem::path& arquivo,
                     std::string& direcao, bool deEmail) {
    return importaEvento(kCCeSaida, ambiente, arquivo, direcao, deEmail);
}

bool importaCCeEntrada(AmbienteIntake& ambiente, const std::filesystem::path& arquivo,
                       std::string& direcao, bool deEmail) {
    return importaEvento(kCCeEntrada, ambiente, arquivo, direcao, deEmail);
}

bool eventoDeNota(AmbienteIntake& ambiente, const std::filesystem::path& arquivo, bool deEmail) {
    const std::filesystem::path caminho =
        deEmail ? std::filesystem::path(ambiente.config.Processamento.DirTemp) / arquivo.filename()
                : arquivo;
    // Entry and exit importers take the same kinds.
    return leEventoDoArquivo(caminho, kCancelamentoSaida).has_value() ||
           leEventoDoArquivo(caminho, kCCeSaida).has_value();
}

}  // namespace fiscora
