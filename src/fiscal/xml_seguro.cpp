#include "xml_seguro.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <array>
#include <climits>
#include <fstream>
#include <mutex>
#include <system_error>

namespace fiscora {
namespace {

// xmlFree is a pointer the library sets, not a function: named here for Posse.
void liberaTextoXml(xmlChar* s) {
    xmlFree(s);
}
using TextoXml = Posse<xmlChar, liberaTextoXml>;

// xmlChar is unsigned char; every text we hand out is UTF-8 in a std::string.
const char* comoTexto(const xmlChar* s) {
    return reinterpret_cast<const char*>(s);  // NOLINT(cppcoreguidelines-pro-type-reinterpret-cast)
}

std::string_view semBrancos(std::string_view s) {
    constexpr std::string_view brancos = " \t\r\n";
    const auto inicio = s.find_first_not_of(brancos);
    if (inicio == std::string_view::npos) return {};
    const auto fim = s.find_last_not_of(brancos);
    return s.substr(inicio, fim - inicio + 1);
}

void iniciaLibxml() {
    static std::once_flag uma;
    std::call_once(uma, [] { xmlInitParser(); });
}

std::string megabytes(std::size_t bytes) {
    return std::to_string(bytes / (std::size_t{1024} * 1024)) + " MB";
}

bool ehElemento(const xmlNode* no) {
    return no != nullptr && no->type == XML_ELEMENT_NODE;
}

bool temNome(const xmlNode* no, std::string_view nome) {
    return ehElemento(no) && no->name != nullptr && std::string_view(comoTexto(no->name)) == nome;
}

// What the SAX hooks found, reached through the parser context's _private.
struct EstadoAnalise {
    bool recusouDtd = false;
};

// A DOCTYPE (with or without an internal subset) ends the parse before any
// declaration of it is read: no entity can be declared, so none can expand
// or point outside.
void recusaDoctype(void* contexto, const xmlChar* /*nome*/, const xmlChar* /*idExterno*/,
                   const xmlChar* /*idSistema*/) {
    auto* ctxt = static_cast<xmlParserCtxtPtr>(contexto);
    if (auto* estado = static_cast<EstadoAnalise*>(ctxt->_private)) estado->recusouDtd = true;
    xmlStopParser(ctxt);
}

void recusaEntidade(void* contexto, const xmlChar* /*nome*/, int /*tipo*/,
                    const xmlChar* /*idPublico*/, const xmlChar* /*idSistema*/,
                    xmlChar* /*conteudo*/) {
    auto* ctxt = static_cast<xmlParserCtxtPtr>(contexto);
    if (auto* estado = static_cast<EstadoAnalise*>(ctxt->_private)) estado->recusouDtd = true;
    xmlStopParser(ctxt);
}

// Valid UTF-8 as the parser takes it: no overlong forms, no surrogates,
// nothing past U+10FFFF. Bytes that pass are read as UTF-8 whatever the
// declaration says, so the parser must never refuse them as such.
bool utf8Valido(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t seguintes = 0;
        if (c < 0x80) {
            seguintes = 0;
        } else if (c >= 0xC2 && c <= 0xDF) {
            seguintes = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            seguintes = 2;
        } else if (c >= 0xF0 && c <= 0xF4) {
            seguintes = 3;
        } else {
            return false;
        }
        if (i + seguintes >= s.size() && seguintes > 0) return false;
        for (std::size_t k = 1; k <= seguintes; ++k) {
            const auto d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) return false;
        }
        if (seguintes > 1) {
            const auto d = static_cast<unsigned char>(s[i + 1]);
            if ((c == 0xE0 && d < 0xA0) || (c == 0xED && d > 0x9F) || (c == 0xF0 && d < 0x90) ||
                (c == 0xF4 && d > 0x8F)) {
                return false;
            }
        }
        i += seguintes + 1;
    }
    return true;
}

// The encoding named by the XML declaration, upper-cased; empty without one.
std::string codificacaoDeclarada(std::string_view bytes) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    if (bytes.substr(0, 5) != "<?xml") return {};
    const auto fim = bytes.find("?>");
    if (fim == std::string_view::npos) return {};
    const std::string_view decl = bytes.substr(0, fim);
    const auto pos = decl.find("encoding");
    if (pos == std::string_view::npos) return {};
    const auto aspas = decl.find_first_of("\"'", pos);
    if (aspas == std::string_view::npos) return {};
    const auto fecha = decl.find(decl[aspas], aspas + 1);
    if (fecha == std::string_view::npos) return {};
    std::string nome(decl.substr(aspas + 1, fecha - aspas - 1));
    for (char& c : nome) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return nome;
}

bool comecaCom(std::string_view texto, std::string_view prefixo) {
    return texto.substr(0, prefixo.size()) == prefixo;
}

// Text in two or four bytes per character: its bytes say nothing about UTF-8
// or Latin-1, so the parser follows its mark or declaration.
bool multibyteLargo(std::string_view bytes, const std::string& declarada) {
    for (std::string_view marca : {std::string_view("\xFE\xFF"), std::string_view("\xFF\xFE"),
                                   std::string_view("\x00\x00\xFE\xFF", 4)}) {
        if (comecaCom(bytes, marca)) return true;
    }
    return comecaCom(declarada, "UTF-16") || comecaCom(declarada, "UTF-32") ||
           comecaCom(declarada, "UCS");
}

// The declarations that Brazilian systems write over bytes of another of
// these encodings: UTF-8 declared ISO-8859-1, windows-1252 declared
// ISO-8859-1 or UTF-8, or no declaration at all.
bool declaracaoDuvidosa(const std::string& declarada) {
    for (std::string_view nome :
         {"", "UTF-8", "UTF8", "ISO-8859-1", "ISO8859-1", "ISO_8859-1", "LATIN1", "LATIN-1",
          "ISO-LATIN-1", "L1", "WINDOWS-1252", "CP1252", "US-ASCII", "ASCII"}) {
        if (declarada == nome) return true;
    }
    return false;
}

// The encoding to read the bytes in, whatever the declaration says, or
// nullptr to follow the declaration. Bytes that are valid UTF-8 are UTF-8:
// Latin-1 text with accented letters practically never is. Other bytes under
// a doubtful declaration are read as ISO-8859-1, which takes every byte; the
// C1 controls that windows-1252 punctuation becomes that way are turned into
// that punctuation when text is handed out (NoXml::texto). A declaration of
// another single-byte encoding (ISO-8859-15, say) is followed.
const char* codificacaoDeLeitura(std::string_view bytes) {
    const std::string declarada = codificacaoDeclarada(bytes);
    if (multibyteLargo(bytes, declarada)) return nullptr;
    if (utf8Valido(bytes)) return "UTF-8";
    return declaracaoDuvidosa(declarada) ? "ISO-8859-1" : nullptr;
}

// The windows-1252 characters of the bytes 0x80 to 0x9F, as UTF-8; empty
// where windows-1252 defines none (the C1 control is then kept).
constexpr std::array<std::string_view, 32> kWindows1252{
    "\u20AC", "",       "\u201A", "\u0192", "\u201E", "\u2026", "\u2020", "\u2021",
    "\u02C6", "\u2030", "\u0160", "\u2039", "\u0152", "",       "\u017D", "",
    "",       "\u2018", "\u2019", "\u201C", "\u201D", "\u2022", "\u2013", "\u2014",
    "\u02DC", "\u2122", "\u0161", "\u203A", "\u0153", "",       "\u017E", "\u0178",
};

// A C1 control (U+0080..U+009F, "\xC2\x80".."\xC2\x9F" in UTF-8) in a
// fiscal text is windows-1252 punctuation that went through a Latin-1
// reading, here or in the program that wrote the file.
std::string c1ComoWindows1252(std::string texto) {
    if (texto.find('\xC2') == std::string::npos) return texto;
    std::string r;
    r.reserve(texto.size() + 8);
    for (std::size_t i = 0; i < texto.size(); ++i) {
        const auto segundo = i + 1 < texto.size() ? static_cast<unsigned char>(texto[i + 1]) : 0U;
        if (texto[i] == '\xC2' && segundo >= 0x80U && segundo <= 0x9FU &&
            !kWindows1252[segundo - 0x80U].empty()) {
            r += kWindows1252[segundo - 0x80U];
            ++i;
        } else {
            r += texto[i];
        }
    }
    return r;
}

struct ResultadoAnalise {
    Posse<xmlDoc, liberaDocumentoXml> doc;
    bool recusouDtd = false;
    std::string erro;
};

// The context forgets the analysis state it points at before it is freed.
void liberaContexto(xmlParserCtxt* ctxt) {
    ctxt->_private = nullptr;
    xmlFreeParserCtxt(ctxt);
}

ResultadoAnalise analisaUmaVez(std::string_view bytes, const char* codificacao) {
    ResultadoAnalise resultado;
    EstadoAnalise estado;
    const Posse<xmlParserCtxt, liberaContexto> ctxt(xmlNewParserCtxt());
    if (!ctxt) {
        resultado.erro = "sem memória para analisar o XML";
        return resultado;
    }
    ctxt->_private = &estado;
    ctxt->sax->internalSubset = recusaDoctype;
    ctxt->sax->externalSubset = recusaDoctype;
    ctxt->sax->entityDecl = recusaEntidade;

    // No network, no entity substitution, no DTD loading or defaulted
    // attributes, no XInclude, the default limits on text and depth (no
    // XML_PARSE_HUGE); blanks kept so that texts stay as written.
    int opcoes = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    if (codificacao != nullptr) opcoes |= XML_PARSE_IGNORE_ENC;

    resultado.doc.reset(xmlCtxtReadMemory(ctxt.get(), bytes.data(), static_cast<int>(bytes.size()),
                                          nullptr, codificacao, opcoes));
    resultado.recusouDtd = estado.recusouDtd;
    if (resultado.doc && (resultado.recusouDtd || resultado.doc->intSubset != nullptr ||
                          resultado.doc->extSubset != nullptr)) {
        resultado.recusouDtd = true;
        resultado.doc.reset();
    }
    if (!resultado.doc && !resultado.recusouDtd) {
        const xmlError* erro = xmlCtxtGetLastError(ctxt.get());
        if (erro != nullptr && erro->message != nullptr) {
            std::string mensagem(semBrancos(erro->message));
            resultado.erro = "linha " + std::to_string(erro->line) +
                             (erro->int2 > 0 ? ", coluna " + std::to_string(erro->int2) : "") +
                             ": " + mensagem;
        } else {
            resultado.erro = "documento vazio ou ilegível";
        }
    }
    return resultado;
}

}  // namespace

std::string leBytesXml(const std::filesystem::path& arquivo, std::size_t limite) {
    std::error_code erro;
    const auto estado = std::filesystem::status(arquivo, erro);
    if (erro || !std::filesystem::exists(estado)) {
        throw ErroXml("Arquivo XML não encontrado: " + arquivo.string());
    }
    if (!std::filesystem::is_regular_file(estado)) {
        throw ErroXml("O caminho não é um arquivo comum: " + arquivo.string());
    }
    const auto tamanho = std::filesystem::file_size(arquivo, erro);
    if (erro) throw ErroXml("Não foi possível ler o tamanho do arquivo: " + arquivo.string());
    if (tamanho > limite) {
        throw ErroXml("Arquivo XML maior que o limite de " + megabytes(limite) + ": " +
                      arquivo.string());
    }
    std::ifstream entrada(arquivo, std::ios::binary);
    if (!entrada) throw ErroXml("Não foi possível abrir o arquivo: " + arquivo.string());
    // The file may have grown since its size was taken: read one byte past
    // the cap at most.
    std::string bytes(static_cast<std::size_t>(tamanho), '\0');
    entrada.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(entrada.gcount()));
    if (entrada.peek() != std::char_traits<char>::eof()) {
        throw ErroXml("Arquivo XML maior que o limite de " + megabytes(limite) + ": " +
                      arquivo.string());
    }
    return bytes;
}

ArquivoXml abreArquivoXml(const std::filesystem::path& arquivo, std::size_t limite) {
    std::string bytes = leBytesXml(arquivo, limite);
    DocumentoXml documento = DocumentoXml::analisa(bytes, limite);
    return ArquivoXml{std::move(bytes), std::move(documento)};
}

// --- DocumentoXml -----------------------------------------------------------

DocumentoXml DocumentoXml::analisa(std::string_view bytes, std::size_t limite) {
    if (bytes.size() > limite || bytes.size() > static_cast<std::size_t>(INT_MAX)) {
        throw ErroXml("Arquivo XML maior que o limite de " + megabytes(limite) + ".");
    }
    if (semBrancos(bytes).empty()) throw ErroXml("Arquivo XML vazio.");
    iniciaLibxml();

    ResultadoAnalise resultado = analisaUmaVez(bytes, codificacaoDeLeitura(bytes));
    if (resultado.recusouDtd) {
        throw ErroXml(
            "XML recusado: documentos com DOCTYPE ou declarações de entidades não são aceitos.");
    }
    if (!resultado.doc) throw ErroXml("XML malformado (" + resultado.erro + ").");
    if (xmlDocGetRootElement(resultado.doc.get()) == nullptr)
        throw ErroXml("XML sem elemento raiz.");
    return DocumentoXml(std::move(resultado.doc));
}

void liberaDocumentoXml(_xmlDoc* doc) {
    xmlFreeDoc(doc);
}

NoXml DocumentoXml::raiz() const {
    return doc_ ? NoXml(xmlDocGetRootElement(doc_.get())) : NoXml();
}

// --- NoXml ------------------------------------------------------------------

std::string NoXml::nomeLocal() const {
    return no_ == nullptr || no_->name == nullptr ? std::string() : comoTexto(no_->name);
}

std::string NoXml::espacoNomes() const {
    if (no_ == nullptr || no_->ns == nullptr || no_->ns->href == nullptr) return {};
    return comoTexto(no_->ns->href);
}

NoXml NoXml::filho(std::string_view caminho) const {
    xmlNode* atual = no_;
    while (atual != nullptr && !caminho.empty()) {
        const auto barra = caminho.find('/');
        const std::string_view nome = caminho.substr(0, barra);
        caminho = barra == std::string_view::npos ? std::string_view() : caminho.substr(barra + 1);
        xmlNode* achado = nullptr;
        for (xmlNode* c = atual->children; c != nullptr; c = c->next) {
            if (temNome(c, nome)) {
                achado = c;
                break;
            }
        }
        atual = achado;
    }
    return NoXml(atual);
}

std::vector<NoXml> NoXml::filhos(std::string_view nome) const {
    std::vector<NoXml> lista;
    if (no_ == nullptr) return lista;
    for (xmlNode* c = no_->children; c != nullptr; c = c->next) {
        if (temNome(c, nome)) lista.emplace_back(c);
    }
    return lista;
}

std::vector<NoXml> NoXml::filhos() const {
    std::vector<NoXml> lista;
    if (no_ == nullptr) return lista;
    for (xmlNode* c = no_->children; c != nullptr; c = c->next) {
        if (ehElemento(c)) lista.emplace_back(c);
    }
    return lista;
}

NoXml NoXml::primeiroFilho() const {
    if (no_ == nullptr) return {};
    for (xmlNode* c = no_->children; c != nullptr; c = c->next) {
        if (ehElemento(c)) return NoXml(c);
    }
    return {};
}

NoXml NoXml::descendente(std::string_view nome) const {
    if (no_ == nullptr) return {};
    // Iterative depth-first walk: hostile documents may nest deeply.
    xmlNode* c = no_->children;
    while (c != nullptr) {
        if (temNome(c, nome)) return NoXml(c);
        if (ehElemento(c) && c->children != nullptr) {
            c = c->children;
            continue;
        }
        while (c != nullptr && c->next == nullptr) {
            c = c->parent;
            if (c == no_) return {};
        }
        if (c != nullptr) c = c->next;
    }
    return {};
}

std::string NoXml::texto() const {
    if (no_ == nullptr) return {};
    const TextoXml conteudo(xmlNodeGetContent(no_));
    if (!conteudo) return {};
    return c1ComoWindows1252(std::string(semBrancos(comoTexto(conteudo.get()))));
}

std::string NoXml::texto(std::string_view caminho) const {
    return filho(caminho).texto();
}

std::string NoXml::atributo(std::string_view nome) const {
    if (no_ == nullptr) return {};
    const std::string chave(nome);
    const TextoXml valor(xmlGetNoNsProp(no_, reinterpret_cast<const xmlChar*>(  // NOLINT
                                                 chave.c_str())));
    if (!valor) return {};
    return c1ComoWindows1252(std::string(semBrancos(comoTexto(valor.get()))));
}

std::string NoXml::xml() const {
    if (no_ == nullptr) return {};
    // A copy in a document of its own, so that the namespaces declared on
    // the ancestors are declared on the copy.
    const Posse<xmlDoc, liberaDocumentoXml> doc(
        xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0")));  // NOLINT
    if (!doc) return {};
    std::string texto;
    xmlNodePtr copia = xmlDocCopyNode(no_, doc.get(), 1);
    if (copia != nullptr) {
        xmlDocSetRootElement(doc.get(), copia);
        xmlReconciliateNs(doc.get(), copia);
        const Posse<xmlBuffer, xmlBufferFree> buffer(xmlBufferCreate());
        if (buffer && xmlNodeDump(buffer.get(), doc.get(), copia, 0, 0) >= 0) {
            texto.assign(comoTexto(xmlBufferContent(buffer.get())),
                         static_cast<std::size_t>(xmlBufferLength(buffer.get())));
        }
    }
    return texto;
}

namespace {

bool letraOuDigito(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

std::string escapaEComercialSolto(std::string_view xml) {
    std::string r;
    r.reserve(xml.size());
    for (std::size_t i = 0; i < xml.size(); ++i) {
        if (xml[i] != '&') {
            r += xml[i];
            continue;
        }
        std::size_t j = i + 1;
        if (j < xml.size() && xml[j] == '#') ++j;
        const std::size_t inicioNome = j;
        while (j < xml.size() && letraOuDigito(xml[j])) ++j;
        const bool referencia = j > inicioNome && j < xml.size() && xml[j] == ';';
        r += referencia ? "&" : "&amp;";
    }
    return r;
}

}  // namespace fiscora
