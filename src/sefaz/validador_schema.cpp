/*
 * Checks an outgoing XML message against an XSD from a schema folder before it is sent. Schemas
 * are compiled once and kept in a process-wide cache behind a mutex. The message is then parsed
 * and validated, with libxml2's error reports gathered by coletaErro instead of printed. Any
 * failure becomes an ErroSoap carrying the first messages.
 */
#include "sefaz/validador_schema.h"

#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlschemas.h>

#include <map>
#include <mutex>
#include <string>
#include <system_error>

#include "core/posse_c.h"
#include "fiscal/xml_seguro.h"
#include "sefaz/erro_soap.h"

namespace fiscora {
namespace {

// The first errors libxml2 reports, collected instead of printed.
struct Erros {
    std::string texto;
    int quantos = 0;
};

void coletaErro(void* dados, xmlErrorPtr erro) {
    auto* erros = static_cast<Erros*>(dados);
    if (erro == nullptr || erros == nullptr) return;
    ++erros->quantos;
    // Only the first three messages are kept, joined by "; ", while quantos goes on counting every
    // error.
    if (erros->quantos > 3) return;
    std::string mensagem = erro->message != nullptr ? erro->message : "erro sem descrição";
    // Trailing newlines and spaces are dropped so the joined text reads as one line.
    while (!mensagem.empty() && (mensagem.back() == '\n' || mensagem.back() == ' ')) {
        mensagem.pop_back();
    }
    if (!erros->texto.empty()) erros->texto += "; ";
    erros->texto += mensagem;
}

class CacheSchemas {
public:
    xmlSchemaPtr obtem(const std::filesystem::path& arquivo) {
        // The lock is held across the parse, so two threads asking for the same new schema compile
        // it once.
        const std::lock_guard trava(mutex_);
        // Keyed by the normalised path, so "a/./b.xsd" and "a/b.xsd" share one entry.
        const std::string chave = arquivo.lexically_normal().string();
        if (const auto it = schemas_.find(chave); it != schemas_.end()) return it->second.get();

        Erros erros;
        Schema schema;
        {
            const Posse<xmlSchemaParserCtxt, xmlSchemaFreeParserCtxt> ctxt(
                xmlSchemaNewParserCtxt(chave.c_str()));
            if (!ctxt) throw ErroSoap(FalhaSoap::Schema, "Sem memória para ler o schema.");
            xmlSchemaSetParserStructuredErrors(ctxt.get(), coletaErro, &erros);
            schema.reset(xmlSchemaParse(ctxt.get()));
        }
        if (!schema) {
            throw ErroSoap(FalhaSoap::Schema, "Schema ilegível (" + chave + "): " + erros.texto);
        }
        return schemas_.emplace(chave, std::move(schema)).first->second.get();
    }

private:
    using Schema = Posse<xmlSchema, xmlSchemaFree>;
    std::mutex mutex_;
    std::map<std::string, Schema> schemas_;
};

CacheSchemas& cache() {
    static CacheSchemas c;
    return c;
}

}  // namespace

bool validaMensagemSchema(std::string_view mensagem, const std::filesystem::path& pastaSchemas,
                          std::string_view arquivoXsd) {
    // An empty folder means no validation. Without this check the schema name alone would be
    // looked up relative to the working directory.
    if (pastaSchemas.empty()) return false;
    const std::filesystem::path arquivo = pastaSchemas / arquivoXsd;
    std::error_code ec;
    // The error_code overload keeps a filesystem error from throwing; such an error counts as no
    // schema.
    if (!std::filesystem::is_regular_file(arquivo, ec)) return false;

    xmlSchemaPtr schema = cache().obtem(arquivo);
    const DocumentoXml documento = [&] {
        try {
            return DocumentoXml::analisa(mensagem);
        } catch (const ErroXml& e) {
            throw ErroSoap(FalhaSoap::Schema, std::string("Mensagem malformada: ") + e.what());
        }
    }();

    Erros erros;
    int resultado = 0;
    {
        const Posse<xmlSchemaValidCtxt, xmlSchemaFreeValidCtxt> ctxt(xmlSchemaNewValidCtxt(schema));
        if (!ctxt) throw ErroSoap(FalhaSoap::Schema, "Sem memória para validar o XML.");
        xmlSchemaSetValidStructuredErrors(ctxt.get(), coletaErro, &erros);
        // Validates the document that owns the root node. xmlSchemaValidateDoc returns 0 when
        // valid, a positive code on schema errors and -1 on internal failure, which may report no
        // message.
        resultado = xmlSchemaValidateDoc(ctxt.get(), documento.raiz().no()->doc);
    }
    if (resultado != 0) {
        std::string texto = erros.texto.empty() ? "erro interno do validador" : erros.texto;
        throw ErroSoap(FalhaSoap::Schema, "A mensagem não confere com o schema " +
                                              std::string(arquivoXsd) +
                                              " e não foi enviada: " + texto);
    }
    return true;
}

}  // namespace fiscora
