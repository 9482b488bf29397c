#pragma once
// Writing the stored files of chosen documents out of the database into a
// folder: the NF-e or CT-e XML, the cancellation and the correction letter,
// and the DANFE or DACTE, each named and filed by nomes_exportacao.h. No
// file takes the place of another (grava_nome_livre.h), and a write that
// fails for a reason every later file would meet too (a full or read-only
// disk, no permission) ends the export there, said once with its reason.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/configuracao.h"
#include "core/progresso.h"
#include "db/acervo.h"
#include "db/conexao.h"
#include "db/documentos_guardados.h"  // marcaExportados, once an export is done
#include "output/erro_exportacao.h"
#include "output/nomes_exportacao.h"

namespace fiscora {

struct TiposExportacao {
    bool nfe = false;
    bool cte = false;  // notes: the first CT-e that carries the note
    bool cartaCorrecao = false;
    bool cancelamento = false;
    bool pdf = false;  // the DANFE or DACTE beside each NF-e or CT-e written
};

// What a printout is drawn from when none is stored with the document.
struct PedidoPdf {
    Acervo acervo;
    const DadosDocumento& dados;
    const std::string& xml;
    bool cancelado;  // status 101, or a cancellation stored with the note
};

// Draws the DANFE or DACTE and returns the PDF's bytes; throws on failure.
// The printouts live above this layer, so the caller hands it in.
using GeradorPdf = std::function<std::string(const PedidoPdf&)>;

struct ResultadoExportacao {
    std::vector<std::int64_t> exportados;         // documents whose every chosen file was written
    std::vector<std::filesystem::path> arquivos;  // every file written, in order
    std::vector<std::string> falhas;              // one message per document or file that failed
    bool interrompida = false;  // stopped at an error that would repeat; told in `falhas`
};

// Exports the documents `ids` of `acervo`, in that order, into `pasta`
// (created when missing; sub-folders by the layout). The CT-e store writes
// CT-e files only, whatever kinds are asked. A document without its files
// row, or a file that was not written, is told in `falhas` with the
// system's reason and the export goes on with the next, unless the error
// would repeat: then it stops, keeping what it wrote. `progresso`
// (optional) gets one step per document. Throws ErroExportacao when the
// folder cannot be made.
ResultadoExportacao exportaDocumentos(Conexao& conexao, const ConfigExporta& config, Acervo acervo,
                                      const std::vector<std::int64_t>& ids,
                                      const std::filesystem::path& pasta,
                                      const TiposExportacao& tipos, const GeradorPdf& geraPdf,
                                      Progress* progresso = nullptr);

// Where exported files go: given each file's path (below the base the
// export was given) and bytes, returns where it went (a taken name gets a
// free one); throws ErroGravacao when it cannot write.
using EscritorArquivo = std::function<std::filesystem::path(const std::filesystem::path& arquivo,
                                                            std::string_view bytes)>;

// The same export into any destination: paths are `base` / layout / name.
ResultadoExportacao exportaDocumentosPara(Conexao& conexao, const ConfigExporta& config,
                                          Acervo acervo, const std::vector<std::int64_t>& ids,
                                          const std::filesystem::path& base,
                                          const TiposExportacao& tipos, const GeradorPdf& geraPdf,
                                          const EscritorArquivo& escreve,
                                          Progress* progresso = nullptr);

// Writes `bytes` to `destino` through a file beside it, replacing whatever
// had the name (a link included, never followed): for a file the user named
// in a save dialog. Throws ErroExportacao.
void gravaSubstituindo(const std::filesystem::path& destino, std::string_view bytes);

}  // namespace fiscora
