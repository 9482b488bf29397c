#pragma once
// What reads and writes any of the three document stores alike (entry
// notes, exit notes, CT-e; see acervo.h): the user's deletion of a
// document, the documents of a period, the export's reading and marking, and
// the stored files a printout starts from.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/acervo.h"
#include "db/conexao.h"

namespace fiscora {

// What the event log tells of a deleted document.
struct ResumoDocumento {
    std::string chave;
    std::int64_t numero = 0;
    std::string serie;
    std::optional<DataHora> emissao;
    std::string nome;  // the recipient of an entry note, the issuer of an exit note or a CT-e
};

// The document's summary (empty fields when it is not on file). Throws
// ErroBanco.
ResumoDocumento resumoDoDocumento(Conexao& conexao, Acervo acervo, std::int64_t id);
// Deletes the document's file row and its items (a CT-e's carried notes),
// in the connection's current work. Throws ErroBanco.
void apagaArquivoEItens(Conexao& conexao, Acervo acervo, std::int64_t id);
// Deletes the document's header row, in the connection's current work.
void apagaCabecalho(Conexao& conexao, Acervo acervo, std::int64_t id);

// The identifiers of the documents issued from `de` (included) to `ate`
// (excluded), by issue and identifier.
std::vector<std::int64_t> documentosEmitidosEntre(Conexao& conexao, Acervo acervo,
                                                  const DataHora& de, const DataHora& ate);

// Marks the documents exported (FG_EXP = 'S'), all in one unit of work:
// none is marked when one fails (the failure is thrown).
void marcaExportados(Conexao& conexao, Acervo acervo, const std::vector<std::int64_t>& ids);

// A document with its files, as the export writes them out.
struct DocumentoExportavel {
    std::int64_t id = 0;
    std::int64_t numero = 0;
    std::string chave, cnpjEmitente, cnpjDestinatario, protocolo;
    std::optional<DataHora> emissao;
    std::string versao;
    std::int64_t situacao = 0;  // ST_NFE or ST_CTE
    // The name of the party the files are named after: an entry note's
    // issuer, an exit note's or a CT-e's recipient.
    std::string nomeParte;
    bool temArquivos = false;  // whether a file row exists
    std::string xml, pdf, xmlCancelamento, xmlCartaCorrecao;
};
std::optional<DocumentoExportavel> documentoExportavel(Conexao& conexao, Acervo acervo,
                                                       std::int64_t id);

// A document's stored files as a printout needs them.
struct ArquivosImpressao {
    std::int64_t id = 0;          // ID_NOTA or ID_CT
    std::string chave;            // NR_CHAVE
    std::int64_t situacao = 0;    // ST_NFE or ST_CTE
    std::string xml;              // DF_XML
    std::string pdf;              // DF_DANFE or DF_DACTE
    std::string xmlCancelamento;  // DF_XMLCAN (notes only)
};
std::optional<ArquivosImpressao> arquivosParaImpressao(Conexao& conexao, Acervo acervo,
                                                       std::int64_t id);
std::optional<ArquivosImpressao> arquivosParaImpressaoPorChave(Conexao& conexao, Acervo acervo,
                                                               std::string_view chave);

}  // namespace fiscora
