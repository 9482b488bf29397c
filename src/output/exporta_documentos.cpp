/*
 * Writes stored fiscal documents from the database out to files. exportaDocumentos makes sure the
 * folder exists, then hands the work to exportaDocumentosPara with gravaComNomeLivre as the
 * writer. exportaDocumentosPara walks the ids inside one transaction and asks an Exportador for
 * each. Exportador reads each document through leDocumento and writes the chosen XMLs and PDF
 * through the writer. It records every written path and failure message in the shared
 * ResultadoExportacao. A write error that will repeat unwinds as Interrupcao to the loop, which
 * stops there and reports how many documents were left.
 */
#include "output/exporta_documentos.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <system_error>
#include <utility>

#include "db/conhecimentos_cte.h"
#include "db/documentos_guardados.h"
#include "output/grava_nome_livre.h"

namespace fiscora {
namespace {

namespace fs = std::filesystem;

// How the export's messages name a document of each store.
const char* descricao(Acervo acervo) {
    // Only the CTe store has its own wording; every other store is described as a note.
    return acervo == Acervo::CTe ? "o conhecimento" : "a nota";
}

// A situacao value that, like a stored cancellation XML, marks a document as cancelled for its
// printout.
constexpr std::int64_t kSituacaoCancelada = 101;

// A document's fields and stored file bytes; an empty string means that file is not stored.
struct DocumentoLido {
    DadosDocumento dados;
    bool temArquivos = false;
    bool cancelado = false;
    std::string xml, pdf, xmlCancelamento, xmlCartaCorrecao;
};

// Day, month and four-digit year, each zero-padded and separated by '/'; no date gives an empty
// string.
std::string dataTexto(const std::optional<DataHora>& d) {
    if (!d) return {};
    char texto[16];
    std::snprintf(texto, sizeof texto, "%02d/%02d/%04d", d->dia, d->mes, d->ano);
    return texto;
}

// Copies the row into DocumentoLido, moving the strings out of it; nullopt when the store has no
// such id.
std::optional<DocumentoLido> leDocumento(Conexao& conexao, Acervo acervo, std::int64_t id) {
    std::optional<DocumentoExportavel> lido = documentoExportavel(conexao, acervo, id);
    if (!lido) return std::nullopt;
    DocumentoLido doc;
    doc.dados.id = lido->id;
    doc.dados.numero = lido->numero;
    doc.dados.chave = std::move(lido->chave);
    doc.dados.cnpjEmitente = std::move(lido->cnpjEmitente);
    doc.dados.cnpjDestinatario = std::move(lido->cnpjDestinatario);
    doc.dados.protocolo = std::move(lido->protocolo);
    doc.dados.emissao = dataTexto(lido->emissao);
    doc.dados.versao = std::move(lido->versao);
    doc.dados.nomeParte = std::move(lido->nomeParte);
    doc.temArquivos = lido->temArquivos;
    doc.xml = std::move(lido->xml);
    doc.pdf = std::move(lido->pdf);
    doc.xmlCancelamento = std::move(lido->xmlCancelamento);
    doc.xmlCartaCorrecao = std::move(lido->xmlCartaCorrecao);
    // Cancelled either by the status or by having a cancellation XML stored.
    doc.cancelado = lido->situacao == kSituacaoCancelada || !doc.xmlCancelamento.empty();
    return doc;
}

// Thrown past the documents left when a write failed in a way that repeats.
struct Interrupcao {};

// Holds references to the caller's settings, writer and result for one export run; the result it
// fills is the one exportaDocumentosPara returns.
class Exportador {
public:
    Exportador(Conexao& conexao, const ConfigExporta& config, const TiposExportacao& tipos,
               const GeradorPdf& geraPdf, const EscritorArquivo& escreve,
               ResultadoExportacao& resultado)
        : conexao_(conexao),
          config_(config),
          tipos_(tipos),
          geraPdf_(geraPdf),
          escreve_(escreve),
          resultado_(resultado) {}

    // Whether every chosen file of the note was written.
    bool nota(Acervo acervo, std::int64_t id, const fs::path& alvo) {
        // A document with no row, or with no files row, counts as not found and writes nothing.
        const auto doc = leDocumento(conexao_, acervo, id);
        if (!doc || !doc->temArquivos) return naoLocalizado(acervo, id);
        const fs::path pasta = pastaDoDocumento(config_, alvo, acervo, doc->dados);
        bool ok = true;
        // `ok = step && ok` runs every chosen step even after an earlier one failed, so every file
        // that can be written is written, and the note still counts as failed.
        if (tipos_.nfe) ok = principal(acervo, *doc, pasta, TipoArquivo::NFe) && ok;
        if (tipos_.cte) {
            // Only when the note has a CT-e, and having none is not a failure; the CT-e's folder
            // is worked out from the base alvo, not from the note's folder.
            if (const auto idCt = cteDaNota(conexao_, acervo, id)) ok = cte(*idCt, pasta) && ok;
        }
        if (tipos_.cancelamento) {
            ok = evento(*doc, pasta, TipoArquivo::Cancelamento, doc->xmlCancelamento) && ok;
        }
        if (tipos_.cartaCorrecao) {
            ok = evento(*doc, pasta, TipoArquivo::CartaCorrecao, doc->xmlCartaCorrecao) && ok;
        }
        return ok;
    }

    bool cte(std::int64_t id, const fs::path& alvo) {
        // A CT-e that carries several of the notes lands in their folder
        // once, and is told once.
        const auto feito = ctesEscritos_.find({id, alvo});
        // The cached outcome is returned without writing or reporting again, so a CT-e shared by
        // several notes gives each of them the same result with only one message.
        if (feito != ctesEscritos_.end()) return feito->second;
        bool ok = false;
        const auto doc = leDocumento(conexao_, Acervo::CTe, id);
        if (!doc || !doc->temArquivos) {
            ok = naoLocalizado(Acervo::CTe, id);
        } else {
            const fs::path pasta = pastaDoDocumento(config_, alvo, Acervo::CTe, doc->dados);
            ok = principal(Acervo::CTe, *doc, pasta, TipoArquivo::CTe);
        }
        // Cached only after the attempt returns; an Interrupcao thrown inside skips this line and
        // unwinds.
        ctesEscritos_.emplace(std::make_pair(id, alvo), ok);
        return ok;
    }

private:
    // Records the failure and returns false, so callers can return its result directly.
    bool naoLocalizado(Acervo acervo, std::int64_t id) {
        resultado_.falhas.push_back(std::string("Dados não localizados para ") + descricao(acervo) +
                                    " de ID " + std::to_string(id));
        return false;
    }

    // The document's own XML, and its printout beside it when wanted.
    bool principal(Acervo acervo, const DocumentoLido& doc, const fs::path& pasta,
                   TipoArquivo tipo) {
        const std::string nome = nomeArquivo(config_.NMXML, tipo, doc.dados);
        const fs::path xml = pasta / (nome + ".xml");
        // A missing XML fails the document without trying its PDF.
        if (doc.xml.empty()) {
            resultado_.falhas.push_back("Erro na exportação do XML\n" + xml.string());
            return false;
        }
        // The PDF is attempted only after its XML was written.
        if (!grava("Erro na exportação do XML\n", xml, doc.xml)) return false;
        if (!tipos_.pdf) return true;
        const fs::path pdf = pasta / (nome + ".pdf");
        std::string bytes;
        try {
            // A stored PDF is used as it is; otherwise the caller's generator draws one from the
            // XML, and with neither, the PDF fails with its own message.
            if (!doc.pdf.empty()) {
                bytes = doc.pdf;
            } else if (geraPdf_) {
                bytes = geraPdf_(PedidoPdf{acervo, doc.dados, doc.xml, doc.cancelado});
            } else {
                throw ErroExportacao("nenhum gerador de PDF disponível");
            }
        } catch (const std::exception& e) {
            // PDF generation failures fail only this file and never stop the export; the write
            // itself happens outside this try.
            resultado_.falhas.push_back("Erro na geração do PDF " + pdf.string() + ": " + e.what());
            return false;
        }
        return grava("Erro na geração do PDF ", pdf, bytes);
    }

    // A cancellation or correction letter: written when the note has one.
    bool evento(const DocumentoLido& doc, const fs::path& pasta, TipoArquivo tipo,
                const std::string& bytes) {
        // With no stored event there is nothing to write, which counts as success.
        if (bytes.empty()) return true;
        const fs::path xml = pasta / (nomeArquivo(config_.NMXML, tipo, doc.dados) + ".xml");
        return grava("Erro na exportação do XML\n", xml, bytes);
    }

    // The failure is told with the system's reason; one that would meet
    // every later file too ends the export.
    bool grava(const char* mensagem, const fs::path& destino, const std::string& bytes) {
        try {
            // The writer may pick a different name, and the path it returns is the one recorded.
            resultado_.arquivos.push_back(escreve_(destino, bytes));
            return true;
        } catch (const ErroGravacao& e) {
            resultado_.falhas.push_back(mensagem + e.arquivo() + ": " + e.motivo());
            // The failure is recorded before Interrupcao is thrown, so the stop is reported with
            // its cause.
            if (e.repete()) throw Interrupcao{};
        } catch (const ErroExportacao& e) {
            // Any other ErroExportacao fails only this file; exceptions of other types propagate.
            resultado_.falhas.push_back(mensagem + destino.string() + ": " + e.what());
        }
        return false;
    }

    Conexao& conexao_;
    const ConfigExporta& config_;
    const TiposExportacao& tipos_;
    const GeradorPdf& geraPdf_;
    const EscritorArquivo& escreve_;
    ResultadoExportacao& resultado_;
    // Keyed by CT-e id and base folder, with whether its files were written.
    std::map<std::pair<std::int64_t, fs::path>, bool> ctesEscritos_;
};

}  // namespace

void gravaSubstituindo(const fs::path& destino, std::string_view bytes) {
    std::error_code ec;
    // Errors here are ignored; a missing folder makes the write below fail instead.
    fs::create_directories(destino.parent_path(), ec);
    // A hidden file beside the target, named with the process id: 'nota.pdf' is first written as
    // '.nota.pdf.parcial-1234' in the same folder.
    const fs::path provisorio = destino.parent_path() / ("." + destino.filename().string() +
                                                         ".parcial-" + std::to_string(::getpid()));
    {
        std::ofstream saida(provisorio, std::ios::binary | std::ios::trunc);
        saida.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Checking after close catches failures of both the write and the final flush; the partial
        // file is removed before throwing.
        saida.close();
        if (!saida) {
            fs::remove(provisorio, ec);
            throw ErroExportacao("falha de gravação: " + destino.string());
        }
    }
    // Replaces the destination in one step, so the folder holds either the old file or the whole
    // new one.
    fs::rename(provisorio, destino, ec);
    if (ec) {
        fs::remove(provisorio, ec);
        throw ErroExportacao("falha de gravação: " + destino.string());
    }
}

ResultadoExportacao exportaDocumentos(Conexao& conexao, const ConfigExporta& config, Acervo acervo,
                                      const std::vector<std::int64_t>& ids, const fs::path& pasta,
                                      const TiposExportacao& tipos, const GeradorPdf& geraPdf,
                                      Progress* progresso) {
    std::error_code ec;
    fs::create_directories(pasta, ec);
    // Even when creation reports no error, the path must be a folder; an existing path that is not
    // a folder gets not_a_directory.
    if (!ec && !fs::is_directory(pasta, ec) && !ec) {
        ec = std::make_error_code(std::errc::not_a_directory);
    }
    if (ec) {
        throw ErroExportacao("Pasta de exportação indisponível: " + pasta.string() + ": " +
                             ec.message());
    }
    return exportaDocumentosPara(conexao, config, acervo, ids, pasta, tipos, geraPdf,
                                 gravaComNomeLivre, progresso);
}

ResultadoExportacao exportaDocumentosPara(Conexao& conexao, const ConfigExporta& config,
                                          Acervo acervo, const std::vector<std::int64_t>& ids,
                                          const fs::path& base, const TiposExportacao& tipos,
                                          const GeradorPdf& geraPdf, const EscritorArquivo& escreve,
                                          Progress* progresso) {
    ResultadoExportacao resultado;
    Exportador exportador(conexao, config, tipos, geraPdf, escreve, resultado);
    // The progress total is the number of ids, with one step per document.
    if (progresso) progresso->exibe(static_cast<int>(ids.size()), "Extraindo arquivo(s)...");
    // One transaction for all the reading: a statement outside one commits
    // on its own, and a commit costs a forced write of the engine's pages.
    emTransacao(conexao, [&] {
        for (std::size_t i = 0; i < ids.size(); ++i) {
            bool ok = false;
            try {
                // The CT-e store writes only CT-e files; any other store goes through nota with
                // every chosen kind.
                ok = acervo == Acervo::CTe ? exportador.cte(ids[i], base)
                                           : exportador.nota(acervo, ids[i], base);
            } catch (const Interrupcao&) {
                // With 10 ids and a stop at index 3, 6 are reported as not exported; the document
                // that stopped is neither listed as exported nor advanced in the progress.
                resultado.interrompida = true;
                resultado.falhas.push_back(
                    "Exportação interrompida: " + std::to_string(ids.size() - i - 1) +
                    " documento(s) seguinte(s) não exportado(s).");
                break;
            }
            // Failed documents still advance the progress; only those with every chosen file
            // written are listed.
            if (ok) resultado.exportados.push_back(ids[i]);
            if (progresso) progresso->avanca();
        }
    });
    // Reached after an interruption too, since the break only leaves the loop.
    if (progresso) progresso->oculta();
    return resultado;
}

}  // namespace fiscora
