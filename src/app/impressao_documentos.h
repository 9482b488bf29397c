#pragma once
// The printouts of stored documents: a DANFE or DACTE stored with the
// document is handed out unchanged; otherwise it is drawn from the stored
// XML. Shared by the desktop's preview, FiscoraCons and the export.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/configuracao.h"
#include "db/acervo.h"
#include "db/conexao.h"

class QPagedPaintDevice;

namespace fiscora {

struct DocumentoGuardado {
    std::int64_t id = 0;     // ID_NOTA or ID_CT
    bool saida = false;      // notes: the exit store
    std::string chave;       // NR_CHAVE
    std::string xml;         // DF_XML
    std::string pdf;         // DF_DANFE or DF_DACTE, as stored
    bool cancelado = false;  // status 101, or a cancellation stored with it
};

std::optional<DocumentoGuardado> notaGuardada(Conexao& conexao, Acervo lado, std::int64_t id);
// The entry store first, then the exits.
std::optional<DocumentoGuardado> notaGuardadaPorChave(Conexao& conexao, std::string_view chave);
std::optional<DocumentoGuardado> cteGuardado(Conexao& conexao, std::int64_t id);
std::optional<DocumentoGuardado> cteGuardadoPorChave(Conexao& conexao, std::string_view chave);

// The logo of a DANFE: `Exporta/LogoMarca` for exit notes when it is set,
// else Report/logo.bmp of the program folder.
std::filesystem::path logoDanfe(const Configuracao& config, const std::string& pastaPrograma,
                                bool saida);
std::filesystem::path logoPadrao(const std::string& pastaPrograma);

// The printout of a stored XML, read once and drawn as often as asked: onto
// any paged device (the preview, a printer) or into a PDF file. Throws
// ErroImpressao when the XML is missing or holds no NF-e (no CT-e).
struct ImpressaoDesenhada {
    std::function<void(QPagedPaintDevice&)> desenha;
    std::function<void(const std::filesystem::path&)> gravaPdf;
};
ImpressaoDesenhada danfeDesenhado(const DocumentoGuardado& nota, const std::filesystem::path& logo);
ImpressaoDesenhada dacteDesenhado(const DocumentoGuardado& cte, const std::filesystem::path& logo);

// The PDF's bytes: the stored one, or the document drawn from its XML.
// Throws ErroImpressao when neither is there or the XML is not an NF-e/CT-e;
// the report's own errors pass through.
std::string pdfDanfe(const DocumentoGuardado& nota, const std::filesystem::path& logo);
std::string pdfDacte(const DocumentoGuardado& cte, const std::filesystem::path& logo);

class ErroImpressao : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace fiscora
