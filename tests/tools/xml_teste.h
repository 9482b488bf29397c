#pragma once
// libxml2 helpers of the generator tests: schema validation with the error
// texts, and XPath look-ups in the portalfiscal namespaces.

#include <libxml/parser.h>
#include <libxml/xmlschemas.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/posse_c.h"

namespace fiscora::teste {

// xmlFree is a pointer the library sets, not a function: named for Posse.
inline void liberaTextoXml(xmlChar* s) {
    xmlFree(s);
}

// The project's copy of the official schemas.
inline std::filesystem::path pastaEsquemas() {
    return FISCORA_SCHEMAS_OFICIAIS;
}

class EsquemaXsd {
public:
    explicit EsquemaXsd(const std::filesystem::path& arquivo) {
        const Posse<xmlSchemaParserCtxt, xmlSchemaFreeParserCtxt> contexto(
            xmlSchemaNewParserCtxt(arquivo.c_str()));
        if (contexto) esquema_.reset(xmlSchemaParse(contexto.get()));
        if (!esquema_) throw std::runtime_error("esquema ilegível: " + arquivo.string());
    }

    // The validation errors, one a line; empty when the document is valid.
    std::string erros(const std::string& xml) const {
        std::string mensagens;
        const Posse<xmlDoc, xmlFreeDoc> doc(xmlReadMemory(xml.data(), static_cast<int>(xml.size()),
                                                          "gerado.xml", nullptr,
                                                          XML_PARSE_NONET | XML_PARSE_NOERROR));
        if (!doc) return "XML mal formado";
        const Posse<xmlSchemaValidCtxt, xmlSchemaFreeValidCtxt> validacao(
            xmlSchemaNewValidCtxt(esquema_.get()));
        xmlSchemaSetValidStructuredErrors(
            validacao.get(),
            [](void* destino, auto erro) {
                *static_cast<std::string*>(destino) += erro->message ? erro->message : "?";
            },
            &mensagens);
        const int resultado = xmlSchemaValidateDoc(validacao.get(), doc.get());
        if (resultado != 0 && mensagens.empty()) mensagens = "inválido";
        return mensagens;
    }

private:
    Posse<xmlSchema, xmlSchemaFree> esquema_;
};

// A parsed document whose XPath expressions use the prefixes "n" (NF-e) and
// "c" (CT-e).
class DocumentoXml {
public:
    explicit DocumentoXml(const std::string& xml)
        : doc_(xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "gerado.xml", nullptr,
                             XML_PARSE_NONET)) {
        if (!doc_) throw std::runtime_error("XML mal formado");
        contexto_.reset(xmlXPathNewContext(doc_.get()));
        xmlXPathRegisterNs(contexto_.get(), xmlTexto("n"),
                           xmlTexto("http://www.portalfiscal.inf.br/nfe"));
        xmlXPathRegisterNs(contexto_.get(), xmlTexto("c"),
                           xmlTexto("http://www.portalfiscal.inf.br/cte"));
    }

    // The text of every node the expression selects, in document order, or
    // the one text of a string expression such as name(...).
    std::vector<std::string> textos(const std::string& expressao) const {
        std::vector<std::string> resultado;
        const Posse<xmlXPathObject, xmlXPathFreeObject> objeto(
            xmlXPathEvalExpression(xmlTexto(expressao.c_str()), contexto_.get()));
        if (!objeto) throw std::runtime_error("XPath inválido: " + expressao);
        if (objeto->type == XPATH_STRING) {
            resultado.emplace_back(reinterpret_cast<const char*>(objeto->stringval));
        } else if (objeto->nodesetval != nullptr) {
            for (int i = 0; i < objeto->nodesetval->nodeNr; ++i) {
                const Posse<xmlChar, liberaTextoXml> conteudo(
                    xmlNodeGetContent(objeto->nodesetval->nodeTab[i]));
                resultado.emplace_back(reinterpret_cast<const char*>(conteudo.get()));
            }
        }
        return resultado;
    }

    // The one text the expression selects; throws when it selects none or many.
    std::string texto(const std::string& expressao) const {
        const auto todos = textos(expressao);
        if (todos.size() != 1) {
            throw std::runtime_error(std::to_string(todos.size()) + " nós para " + expressao);
        }
        return todos.front();
    }

private:
    static const xmlChar* xmlTexto(const char* texto) {
        return reinterpret_cast<const xmlChar*>(texto);
    }

    Posse<xmlDoc, xmlFreeDoc> doc_;
    Posse<xmlXPathContext, xmlXPathFreeContext> contexto_;  // declared last: freed first
};

// "123.45" as 12345 cents; the layouts write two decimals for money.
inline std::int64_t centavos(const std::string& texto) {
    const auto ponto = texto.find('.');
    if (ponto == std::string::npos || texto.size() - ponto != 3) {
        throw std::runtime_error("valor sem duas casas: " + texto);
    }
    return std::stoll(texto.substr(0, ponto)) * 100 + std::stoll(texto.substr(ponto + 1));
}

inline std::int64_t soma(const std::vector<std::string>& valores) {
    std::int64_t total = 0;
    for (const auto& valor : valores) total += centavos(valor);
    return total;
}

}  // namespace fiscora::teste
