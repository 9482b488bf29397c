#pragma once
// The two stores of NF-e: entry notes (snfetne) and exit notes (snfetns),
// each with its file row (snfetnef/snfetnsf: the document, its DANFE and the
// cancellation and CC-e events) and its item rows (snfetnei/snfetnsi). What
// the importers, the event importers and the deletions read and write there.
// Every function takes Acervo::Entrada or Acervo::Saida.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/acervo.h"
#include "db/conexao.h"

namespace fiscora {

// The identifier of the first note (by ID_NOTA) with the key; none when no
// note has it. Throws ErroBanco.
std::optional<std::int64_t> notaDaChave(Conexao& conexao, Acervo lado, const std::string& chave);

// A committed note with the key (the connection reads committed rows only).
bool chaveNotaNoArquivo(Conexao& conexao, Acervo lado, const std::string& chave);

struct NotaNumerada {
    std::int64_t id = 0;      // ID_NOTA
    std::int64_t status = 0;  // ST_NFE
};

// The note of this issuer, number and series (whatever its key says).
std::optional<NotaNumerada> notaDoNumero(Conexao& conexao, Acervo lado,
                                         const std::string& cnpjEmitente, std::int64_t numero,
                                         const std::string& serie);

// Inserts a header row whose columns are named in `colunas` and returns its
// new ID_NOTA. ErroDuplicidade when the store's unique key refuses it.
std::int64_t insereNota(Conexao& conexao, Acervo lado, const Parametros& colunas);

// ST_NFE 101: the note was cancelled.
void marcaNotaCancelada(Conexao& conexao, Acervo lado, std::int64_t idNota);

// The stored document (DF_XML) of the note's file row; none when the note
// has no file row, empty when the row holds no document.
std::optional<std::string> arquivoDaNota(Conexao& conexao, Acervo lado, std::int64_t idNota);
// A new file row holding the document.
void insereArquivoNota(Conexao& conexao, Acervo lado, std::int64_t idNota,
                       const std::string& bytes);
// The document of the existing file row.
void atualizaArquivoNota(Conexao& conexao, Acervo lado, std::int64_t idNota,
                         const std::string& bytes);

// The event documents kept in a note's file row.
enum class EventoArquivado {
    Cancelamento,   // DF_XMLCAN
    CartaCorrecao,  // DF_XMLCCE
};

// The event's document of the note; none when the note has no file row.
std::optional<std::string> eventoDaNota(Conexao& conexao, Acervo lado, EventoArquivado evento,
                                        std::int64_t idNota);
// Keeps the event's document in the note's file row, creating the row when
// the note has none.
void gravaEventoDaNota(Conexao& conexao, Acervo lado, EventoArquivado evento, std::int64_t idNota,
                       const std::string& bytes);

// How many item rows the note has.
std::int64_t contaItensNota(Conexao& conexao, Acervo lado, std::int64_t idNota);
// One item row per element, each naming the same columns (the statement is
// written once, from the first).
void insereItensNota(Conexao& conexao, Acervo lado, const std::vector<Parametros>& itens);

// Deletes the note's file row, items and header in one unit of work; a
// failure is undone and thrown (ErroBanco). Id 0 matches nothing.
void apagaNota(Conexao& conexao, Acervo lado, std::int64_t idNota);

// FG_ENT (the goods-receipt status) of an entry note; with `recebimento`,
// DT_RECMERC too.
void atualizaSituacaoMercadoria(Conexao& conexao, std::int64_t idNota, const std::string& situacao,
                                const std::optional<DataHora>& recebimento);

// Whether the ERP has already taken this entry note (FG_PROC "S"): such a
// note is never deleted. Throws ErroBanco.
bool notaTomadaPeloErp(Conexao& conexao, std::int64_t idNota);

}  // namespace fiscora
