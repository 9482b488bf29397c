#include "assinatura_xml.h"

#include <libxml/tree.h>
#include <libxml/valid.h>
#include <libxml/xmlsave.h>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <xmlsec/base64.h>
#include <xmlsec/crypto.h>
#include <xmlsec/errors.h>
#include <xmlsec/keysmngr.h>
#include <xmlsec/templates.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmlsec.h>
#include <xmlsec/xmltree.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/posse_c.h"
#include "fiscal/xml_seguro.h"

namespace fiscora {
namespace {

// xmlChar is unsigned char; our texts are UTF-8 in std::string.
const xmlChar* comoXml(const char* s) {
    return reinterpret_cast<const xmlChar*>(s);  // NOLINT
}
const char* comoTexto(const xmlChar* s) {
    return reinterpret_cast<const char*>(s);  // NOLINT
}
const xmlSecByte* comoBytes(const std::string& s) {
    return reinterpret_cast<const xmlSecByte*>(s.data());  // NOLINT
}

// The first thing xmlsec complained about on this thread in the current call:
// its reports come here instead of stderr, and become the reason we give.
thread_local std::string ultimoErroXmlsec;

void guardaErroXmlsec(const char* /*arquivo*/, int /*linha*/, const char* funcao,
                      const char* /*objeto*/, const char* sujeito, int motivo,
                      const char* mensagem) {
    std::string texto;
    for (xmlSecSize i = 0; i < XMLSEC_ERRORS_MAX_NUMBER; ++i) {
        if (xmlSecErrorsGetMsg(i) == nullptr) break;
        if (xmlSecErrorsGetCode(i) == motivo) {
            texto = xmlSecErrorsGetMsg(i);
            break;
        }
    }
    if (mensagem != nullptr && *mensagem != '\0') {
        if (!texto.empty()) texto += ": ";
        texto += mensagem;
    }
    if (sujeito != nullptr && *sujeito != '\0') texto += std::string(" (") + sujeito + ")";
    if (texto.empty() && funcao != nullptr) texto = funcao;
    // The first report is the cause; those after it are its callers giving up.
    if (ultimoErroXmlsec.empty()) ultimoErroXmlsec = texto;
}

// xmlsec wants a positive line width; one no value will reach means no breaks.
constexpr int kSemQuebraBase64 = 1 << 24;

// xmlsec is set up once per process and shut down at exit. Base64 lines are
// not wrapped and no line feeds go between the signature's elements: the
// fiscal services refuse edit characters between tags.
class Xmlsec {
public:
    Xmlsec() {
        xmlInitParser();
        if (xmlSecInit() < 0) throw ErroAssinatura("Falha ao iniciar a biblioteca xmlsec.");
        if (xmlSecCheckVersion() != 1) {
            xmlSecShutdown();
            throw ErroAssinatura("Versão incompatível da biblioteca xmlsec.");
        }
        if (xmlSecCryptoAppInit(nullptr) < 0) {
            xmlSecShutdown();
            throw ErroAssinatura("Falha ao iniciar a criptografia da biblioteca xmlsec.");
        }
        if (xmlSecCryptoInit() < 0) {
            xmlSecCryptoAppShutdown();
            xmlSecShutdown();
            throw ErroAssinatura("Falha ao iniciar a criptografia da biblioteca xmlsec.");
        }
        xmlSecErrorsSetCallback(guardaErroXmlsec);
        xmlSecBase64SetDefaultLineSize(kSemQuebraBase64);
        xmlSecSetDefaultLineFeed(comoXml(""));
    }
    ~Xmlsec() {
        xmlSecCryptoShutdown();
        xmlSecCryptoAppShutdown();
        xmlSecShutdown();
    }
    Xmlsec(const Xmlsec&) = delete;
    Xmlsec& operator=(const Xmlsec&) = delete;
};

void iniciaXmlsec() {
    static const Xmlsec xmlsec;
    ultimoErroXmlsec.clear();
}

std::string motivoXmlsec(std::string_view base) {
    std::string texto(base);
    if (!ultimoErroXmlsec.empty()) texto += " (" + ultimoErroXmlsec + ")";
    return texto;
}

// What a failed call leaves in OpenSSL's error queue must not reach the next
// TLS call of the same thread.
struct LimpaErrosOpenssl {
    LimpaErrosOpenssl() = default;
    LimpaErrosOpenssl(const LimpaErrosOpenssl&) = delete;
    LimpaErrosOpenssl& operator=(const LimpaErrosOpenssl&) = delete;
    ~LimpaErrosOpenssl() { ERR_clear_error(); }
};
// xmlFree is a pointer the library sets, not a function: named here for Posse.
void liberaTextoXml(xmlChar* s) {
    xmlFree(s);
}
using TextoXml = Posse<xmlChar, liberaTextoXml>;

bool ehElemento(const xmlNode* no) {
    return no != nullptr && no->type == XML_ELEMENT_NODE;
}

bool temNome(const xmlNode* no, std::string_view nome) {
    return ehElemento(no) && std::string_view(comoTexto(no->name)) == nome;
}

bool ehAssinatura(const xmlNode* no) {
    return temNome(no, "Signature") && no->ns != nullptr &&
           xmlStrEqual(no->ns->href, xmlSecDSigNs) != 0;
}

// Depth first, document order, the node itself included.
xmlNode* procura(xmlNode* no, std::string_view nome) {
    for (; no != nullptr; no = no->next) {
        if (!ehElemento(no)) continue;
        if (temNome(no, nome)) return no;
        if (xmlNode* achado = procura(no->children, nome)) return achado;
    }
    return nullptr;
}

void coletaAssinaturas(xmlNode* no, std::vector<xmlNode*>& saida) {
    for (; no != nullptr; no = no->next) {
        if (!ehElemento(no)) continue;
        if (ehAssinatura(no)) {
            saida.push_back(no);
            continue;  // a Signature inside a Signature is not ours to check
        }
        coletaAssinaturas(no->children, saida);
    }
}

// There is no DTD to say which attribute is an ID: every attribute "Id"
// becomes one, as the fiscal schemas declare it. A value used twice would let
// a reference point at either element, so it is refused.
bool registraIds(xmlDoc* doc, xmlNode* no, std::string& erro) {
    for (; no != nullptr; no = no->next) {
        if (!ehElemento(no)) continue;
        for (xmlAttr* a = no->properties; a != nullptr; a = a->next) {
            if (a->ns != nullptr || !xmlStrEqual(a->name, comoXml("Id"))) continue;
            const TextoXml valor(xmlNodeListGetString(doc, a->children, 1));
            if (!valor || *valor == 0) continue;
            if (a->atype == XML_ATTRIBUTE_ID) continue;  // registered by a previous pass
            if (xmlGetID(doc, valor.get()) != nullptr) {
                erro = std::string("Id repetido no documento: ") + comoTexto(valor.get());
                return false;
            }
            if (xmlAddID(nullptr, doc, valor.get(), a) == nullptr) {
                erro = std::string("Id inválido no documento: ") + comoTexto(valor.get());
                return false;
            }
        }
        if (!registraIds(doc, no->children, erro)) return false;
    }
    return true;
}

// Blank text nodes inside the signature template would be signed as they
// stand; the template is written without them.
void removeBrancos(xmlNode* no) {
    xmlNode* filho = no->children;
    while (filho != nullptr) {
        xmlNode* proximo = filho->next;
        if (filho->type == XML_TEXT_NODE && xmlIsBlankNode(filho) != 0) {
            xmlUnlinkNode(filho);
            xmlFreeNode(filho);
        } else if (ehElemento(filho)) {
            removeBrancos(filho);
        }
        filho = proximo;
    }
}

bool comecaComDeclaracao(std::string_view xml) {
    if (xml.substr(0, 3) == "\xEF\xBB\xBF") xml.remove_prefix(3);
    return xml.substr(0, 5) == "<?xml";
}

// The signed document in UTF-8, with an XML declaration only when the input
// had one, and no line feed added anywhere.
std::string serializa(xmlDoc* doc, bool comDeclaracao) {
    const Posse<xmlBuffer, xmlBufferFree> buffer(xmlBufferCreate());
    if (!buffer) throw ErroAssinatura("Sem memória para gravar o XML assinado.");
    Posse<xmlSaveCtxt, xmlSaveClose> ctxt(xmlSaveToBuffer(buffer.get(), "UTF-8", XML_SAVE_NO_DECL));
    if (!ctxt) throw ErroAssinatura("Sem memória para gravar o XML assinado.");
    for (xmlNode* no = doc->children; no != nullptr; no = no->next) {
        xmlSaveTree(ctxt.get(), no);
    }
    ctxt.reset();  // closing flushes what is left into the buffer
    std::string corpo(comoTexto(xmlBufferContent(buffer.get())),
                      static_cast<std::size_t>(xmlBufferLength(buffer.get())));
    if (comDeclaracao) corpo.insert(0, R"(<?xml version="1.0" encoding="UTF-8"?>)");
    return corpo;
}

// The certificate and key as OpenSSL reads them: the signature would verify
// against nothing if the key were not the certificate's, and the fiscal
// profile signs with RSA only.
void confereIdentidade(const IdentidadeCertificado& identidade) {
    Posse<BIO, BIO_free> bioCert(BIO_new_mem_buf(
        identidade.certificadoPem.data(), static_cast<int>(identidade.certificadoPem.size())));
    Posse<X509, X509_free> cert(
        bioCert ? PEM_read_bio_X509(bioCert.get(), nullptr, nullptr, nullptr) : nullptr);
    if (!cert) throw ErroAssinatura("O certificado do assinante não pôde ser lido.");
    Posse<BIO, BIO_free> bioChave(BIO_new_mem_buf(
        identidade.chavePrivadaPem.data(), static_cast<int>(identidade.chavePrivadaPem.size())));
    // An encrypted key is refused at once rather than asked for on a terminal.
    auto semSenha = [](char* /*buf*/, int /*tamanho*/, int /*gravando*/, void* /*u*/) { return 0; };
    Posse<EVP_PKEY, EVP_PKEY_free> chave(
        bioChave ? PEM_read_bio_PrivateKey(bioChave.get(), nullptr, semSenha, nullptr) : nullptr);
    if (!chave) throw ErroAssinatura("A chave privada do assinante não pôde ser lida.");
    if (EVP_PKEY_is_a(chave.get(), "RSA") != 1) {
        throw ErroAssinatura("A chave do certificado não é RSA; a assinatura fiscal exige RSA.");
    }
    if (X509_check_private_key(cert.get(), chave.get()) != 1) {
        throw ErroAssinatura("A chave privada não corresponde ao certificado do assinante.");
    }
}

DocumentoXml analisaOuFalha(std::string_view xml) {
    try {
        return DocumentoXml::analisa(xml);
    } catch (const ErroXml& e) {
        throw ErroAssinatura(std::string("XML inválido: ") + e.what());
    }
}

// Only what the fiscal profile can use: same-document references, the
// enveloped and inclusive canonical transforms, RSA with SHA-1 (the schemas
// fix it) or SHA-256, and nothing that reaches out of the document.
bool restringeAlgoritmos(xmlSecDSigCtx* ctx) {
    ctx->enabledReferenceUris = xmlSecTransformUriTypeSameDocument;
    for (xmlSecTransformId id :
         {xmlSecTransformEnvelopedId, xmlSecTransformInclC14NId,
          xmlSecTransformInclC14NWithCommentsId, xmlSecTransformSha1Id, xmlSecTransformSha256Id}) {
        if (xmlSecDSigCtxEnableReferenceTransform(ctx, id) < 0) return false;
    }
    for (xmlSecTransformId id : {xmlSecTransformInclC14NId, xmlSecTransformInclC14NWithCommentsId,
                                 xmlSecTransformRsaSha1Id, xmlSecTransformRsaSha256Id}) {
        if (xmlSecDSigCtxEnableSignatureTransform(ctx, id) < 0) return false;
    }
    return true;
}

}  // namespace

std::string assinaXml(std::string_view xml, std::string_view elemento,
                      const IdentidadeCertificado& identidade) {
    const LimpaErrosOpenssl limpa;
    iniciaXmlsec();
    confereIdentidade(identidade);
    DocumentoXml documento = analisaOuFalha(xml);
    xmlNode* raiz = documento.raiz().no();
    if (raiz == nullptr) throw ErroAssinatura("XML sem elemento raiz.");
    xmlDoc* doc = raiz->doc;

    xmlNode* alvo = procura(raiz, elemento);
    if (alvo == nullptr) {
        throw ErroAssinatura("Elemento " + std::string(elemento) + " não encontrado no XML.");
    }
    const TextoXml id(xmlGetNoNsProp(alvo, comoXml("Id")));
    if (!id || *id == 0) {
        throw ErroAssinatura("O elemento " + std::string(elemento) + " não tem o atributo Id.");
    }
    if (!ehElemento(alvo->parent)) {
        throw ErroAssinatura("O elemento " + std::string(elemento) +
                             " é a raiz do documento; a assinatura vai ao lado dele.");
    }
    const std::string uri = std::string("#") + comoTexto(id.get());
    for (xmlNode* irmao = alvo->parent->children; irmao != nullptr; irmao = irmao->next) {
        if (ehAssinatura(irmao)) {
            throw ErroAssinatura("O elemento " + std::string(elemento) + " já está assinado.");
        }
    }
    std::string erro;
    if (!registraIds(doc, raiz, erro)) throw ErroAssinatura(erro);

    xmlNode* modelo = xmlSecTmplSignatureCreate(doc, xmlSecTransformInclC14NId,
                                                xmlSecTransformRsaSha1Id, nullptr);
    if (modelo == nullptr) throw ErroAssinatura(motivoXmlsec("Falha ao montar a assinatura"));
    xmlAddChild(alvo->parent, modelo);
    xmlNode* referencia = xmlSecTmplSignatureAddReference(modelo, xmlSecTransformSha1Id, nullptr,
                                                          comoXml(uri.c_str()), nullptr);
    xmlNode* info = xmlSecTmplSignatureEnsureKeyInfo(modelo, nullptr);
    xmlNode* x509 = info == nullptr ? nullptr : xmlSecTmplKeyInfoAddX509Data(info);
    if (referencia == nullptr ||
        xmlSecTmplReferenceAddTransform(referencia, xmlSecTransformEnvelopedId) == nullptr ||
        xmlSecTmplReferenceAddTransform(referencia, xmlSecTransformInclC14NId) == nullptr ||
        x509 == nullptr || xmlSecTmplX509DataAddCertificate(x509) == nullptr) {
        throw ErroAssinatura(motivoXmlsec("Falha ao montar a assinatura"));
    }
    removeBrancos(modelo);

    // Only the holder's certificate goes into the key, so KeyInfo carries
    // the end certificate alone, as the fiscal schemas allow.
    Posse<xmlSecKey, xmlSecKeyDestroy> chave(
        xmlSecCryptoAppKeyLoadMemory(comoBytes(identidade.chavePrivadaPem),
                                     static_cast<xmlSecSize>(identidade.chavePrivadaPem.size()),
                                     xmlSecKeyDataFormatPem, nullptr, nullptr, nullptr));
    if (!chave) throw ErroAssinatura("A chave privada do assinante não pôde ser lida.");
    if (xmlSecCryptoAppKeyCertLoadMemory(chave.get(), comoBytes(identidade.certificadoPem),
                                         static_cast<xmlSecSize>(identidade.certificadoPem.size()),
                                         xmlSecKeyDataFormatPem) < 0) {
        throw ErroAssinatura("O certificado do assinante não pôde ser lido.");
    }
    Posse<xmlSecDSigCtx, xmlSecDSigCtxDestroy> ctx(xmlSecDSigCtxCreate(nullptr));
    if (!ctx) throw ErroAssinatura("Sem memória para assinar o XML.");
    ctx->signKey = chave.release();  // the context frees it
    if (xmlSecDSigCtxSign(ctx.get(), modelo) < 0) {
        throw ErroAssinatura(motivoXmlsec("Falha ao assinar o elemento " + std::string(elemento)));
    }
    return serializa(doc, comecaComDeclaracao(xml));
}

bool verificaAssinaturaXml(std::string_view xml, std::string* motivo) {
    const LimpaErrosOpenssl limpa;
    auto falha = [motivo](std::string texto) {
        if (motivo != nullptr) *motivo = std::move(texto);
        return false;
    };
    try {
        iniciaXmlsec();
    } catch (const ErroAssinatura& e) {
        return falha(e.what());
    }
    std::optional<DocumentoXml> documento;
    try {
        documento.emplace(DocumentoXml::analisa(xml));
    } catch (const ErroXml& e) {
        return falha(std::string("XML inválido: ") + e.what());
    }
    xmlNode* raiz = documento->raiz().no();
    if (raiz == nullptr) return falha("XML sem elemento raiz.");
    std::string erro;
    if (!registraIds(raiz->doc, raiz, erro)) return falha(erro);

    std::vector<xmlNode*> assinaturas;
    coletaAssinaturas(raiz, assinaturas);
    if (assinaturas.empty()) return falha("O XML não tem assinatura.");

    Posse<xmlSecKeysMngr, xmlSecKeysMngrDestroy> gerente(xmlSecKeysMngrCreate());
    if (!gerente || xmlSecCryptoAppDefaultKeysMngrInit(gerente.get()) < 0) {
        return falha(motivoXmlsec("Falha ao preparar a verificação"));
    }
    std::size_t ordem = 0;
    for (xmlNode* assinatura : assinaturas) {
        ++ordem;
        const std::string qual =
            assinaturas.size() == 1 ? "A assinatura" : "A assinatura " + std::to_string(ordem);
        Posse<xmlSecDSigCtx, xmlSecDSigCtxDestroy> ctx(xmlSecDSigCtxCreate(gerente.get()));
        if (!ctx || !restringeAlgoritmos(ctx.get())) {
            return falha(motivoXmlsec("Falha ao preparar a verificação"));
        }
        // The key is the certificate in KeyInfo and nothing else (no
        // RetrievalMethod, which would read files or the network); whose
        // certificate it is and who issued it is for the caller to judge.
        ctx->keyInfoReadCtx.flags |= XMLSEC_KEYINFO_FLAGS_X509DATA_DONT_VERIFY_CERTS;
        ctx->keyInfoReadCtx.maxRetrievalMethodLevel = 0;
        if (xmlSecPtrListAdd(&ctx->keyInfoReadCtx.enabledKeyData,
                             const_cast<void*>(static_cast<const void*>(xmlSecKeyDataX509Id))) <
            0) {
            return falha(motivoXmlsec("Falha ao preparar a verificação"));
        }
        ultimoErroXmlsec.clear();
        if (xmlSecDSigCtxVerify(ctx.get(), assinatura) < 0) {
            return falha(motivoXmlsec(qual + " não pôde ser verificada"));
        }
        if (ctx->status != xmlSecDSigStatusSucceeded) {
            return falha(qual + " não confere com o conteúdo assinado.");
        }
    }
    if (motivo != nullptr) motivo->clear();
    return true;
}

}  // namespace fiscora
