/*
 * Reads raw mail bytes with VMime into a header summary and a flat list of leaf parts, and turns
 * their text into UTF-8. leMensagem parses the whole message, fills the summary through
 * cabecalhoDe, then walks the body with percorre, which recurses into multipart children and
 * unnamed message/rfc822 parts. leCabecalho parses only the header block. Bytes with no usable
 * charset pass unchanged when valid UTF-8 and are otherwise read as Windows-1252. Parse errors are
 * caught, so callers get an empty or partial result rather than an exception.
 */
#include "mail/partes_mensagem.h"

#include <ctime>
#include <vmime/vmime.hpp>

namespace fiscora {
namespace {

// Forwarded messages nest; a hostile one could nest without end.
constexpr int kProfundidadeMaxima = 20;

// Accepts each lead byte of a 1- to 4-byte sequence when it is followed by that many 10xxxxxx
// bytes; any other lead byte fails at once.
bool utf8Valido(const std::string& s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t seguem = 0;
        if (c < 0x80) {
            seguem = 0;
        } else if ((c >> 5) == 0x6) {
            seguem = 1;
        } else if ((c >> 4) == 0xE) {
            seguem = 2;
        } else if ((c >> 3) == 0x1E) {
            seguem = 3;
        } else {
            return false;
        }
        // A sequence that runs past the end fails: a lone "\xC3" as the last byte gives seguem 1
        // and i + 1 >= size.
        if (i + seguem >= s.size() && seguem > 0) return false;
        for (std::size_t k = 1; k <= seguem; ++k) {
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        }
        i += seguem + 1;
    }
    return true;
}

// The printable range of Windows-1252 above 0x7F; 0x80..0x9F map to the
// letters that code page puts there.
void acrescentaCp1252(std::string& saida, unsigned char c) {
    static const char32_t kFaixa80[32] = {
        0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
    char32_t u = c;
    // Only 0x80..0x9F go through the table. Bytes 0xA0..0xFF keep their own value as the code
    // point.
    if (c >= 0x80 && c < 0xA0) u = kFaixa80[c - 0x80];
    if (u < 0x80) {
        saida += static_cast<char>(u);
    } else if (u < 0x800) {
        saida += static_cast<char>(0xC0 | (u >> 6));
        saida += static_cast<char>(0x80 | (u & 0x3F));
    } else {
        saida += static_cast<char>(0xE0 | (u >> 12));
        saida += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        saida += static_cast<char>(0x80 | (u & 0x3F));
    }
}

bool soAscii(const std::string& s) {
    for (char c : s) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

// Pure ASCII returns unchanged whatever the label. Bytes labelled us-ascii, utf-8 or nothing go to
// textoUtf8. Other charsets are converted by VMime, and a failed conversion also falls back to
// textoUtf8.
std::string converte(const std::string& bytes, const vmime::charset& origem) {
    const std::string nome = vmime::utility::stringUtils::toLower(origem.getName());
    if (soAscii(bytes)) return bytes;
    // Bytes above 0x7F under a us-ascii or empty label are the unencoded 8-bit words mentioned
    // above textoDe.
    if (nome == "us-ascii" || nome.empty()) return textoUtf8(bytes);
    if (nome == "utf-8" || nome == "utf8") return textoUtf8(bytes);
    try {
        std::string saida;
        vmime::charset::convert(bytes, saida, origem, vmime::charsets::UTF_8);
        return saida;
    } catch (const std::exception&) {
        return textoUtf8(bytes);
    }
}

// Every word in its own charset; a word the sender left unencoded (8-bit
// ISO-8859-1 in a header, which many mailers still send) is guessed.
std::string textoDe(const vmime::text& texto) {
    std::string saida;
    // Each word is converted from its own charset, and the results are concatenated in order with
    // nothing added between them.
    for (std::size_t i = 0; i < texto.getWordCount(); ++i) {
        const auto palavra = texto.getWordAt(i);
        saida += converte(palavra->getBuffer(), palavra->getCharset());
    }
    return saida;
}

std::string textoDe(const vmime::word& palavra) {
    // A name sent as one RFC 2047 word inside the quotes (against the rules,
    // yet common) arrives here still encoded.
    const std::string& b = palavra.getBuffer();
    // Both markers must appear. The buffer is then parsed again as a text, so each encoded word it
    // holds is decoded from its own charset.
    if (b.find("=?") != std::string::npos && b.find("?=") != std::string::npos) {
        vmime::text t;
        t.parse(b);
        return textoDe(t);
    }
    return converte(b, palavra.getCharset());
}

// Gives "name <address>", or only whichever of the two is non-empty. It is empty when there is no
// From field or its value is not a single mailbox.
std::string remetenteDe(const vmime::header& h) {
    const auto campo = h.findField(vmime::fields::FROM);
    if (!campo) return {};
    const auto caixa = vmime::dynamicCast<const vmime::mailbox>(campo->getValue());
    if (!caixa) return {};
    const std::string nome = textoDe(caixa->getName());
    const std::string endereco = caixa->getEmail().toString();
    if (nome.empty()) return endereco;
    if (endereco.empty()) return nome;
    return nome + " <" + endereco + ">";
}

// Only the addresses of To and then Cc are joined with ", ". toMailboxList flattens groups, and
// empty addresses are skipped.
std::string destinatariosDe(const vmime::header& h) {
    std::string saida;
    for (const char* nomeCampo : {vmime::fields::TO, vmime::fields::CC}) {
        const auto campo = h.findField(nomeCampo);
        if (!campo) continue;
        const auto lista = vmime::dynamicCast<const vmime::addressList>(campo->getValue());
        if (!lista) continue;
        const auto caixas = lista->toMailboxList();
        for (std::size_t i = 0; caixas && i < caixas->getMailboxCount(); ++i) {
            const std::string e = caixas->getMailboxAt(i)->getEmail().toString();
            if (e.empty()) continue;
            if (!saida.empty()) saida += ", ";
            saida += e;
        }
    }
    return saida;
}

std::optional<DataHora> dataDe(const vmime::header& h) {
    const auto campo = h.findField(vmime::fields::DATE);
    if (!campo) return std::nullopt;
    const auto d = vmime::dynamicCast<const vmime::datetime>(campo->getValue());
    // A missing, unreadable, or pre-1971 Date gives no date at all.
    if (!d || d->getYear() < 1971) return std::nullopt;
    // The sender's offset is removed first, then timegm and localtime_r give this machine's local
    // time. For example, 10:00 at -0300 is 13:00 UTC before that step.
    const vmime::datetime utc = vmime::utility::datetimeUtils::toUniversalTime(*d);
    std::tm t{};
    t.tm_year = utc.getYear() - 1900;
    t.tm_mon = utc.getMonth() - 1;
    t.tm_mday = utc.getDay();
    t.tm_hour = utc.getHour();
    t.tm_min = utc.getMinute();
    t.tm_sec = utc.getSecond();
    const std::time_t instante = ::timegm(&t);
    std::tm local{};
    if (::localtime_r(&instante, &local) == nullptr) return std::nullopt;
    return DataHora{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                    local.tm_hour,        local.tm_min,     local.tm_sec};
}

CabecalhoMensagem cabecalhoDe(const vmime::header& h) {
    CabecalhoMensagem c;
    c.remetente = remetenteDe(h);
    c.destinatarios = destinatariosDe(h);
    if (const auto campo = h.findField(vmime::fields::SUBJECT)) {
        // The subject is kept only when the field's value is a text; otherwise it stays empty.
        if (const auto t = vmime::dynamicCast<const vmime::text>(campo->getValue())) {
            c.assunto = textoDe(*t);
        }
    }
    c.data = dataDe(h);
    return c;
}

// Empty when the field is absent, is not a parameterized field, or lacks the parameter. Double
// quotes left in the decoded value are removed.
std::string parametro(const vmime::header& h, const char* campoNome, const char* nome) {
    const auto campo = vmime::dynamicCast<vmime::parameterizedHeaderField>(h.findField(campoNome));
    if (!campo) return {};
    const auto p = campo->findParameter(nome);
    if (!p) return {};
    std::string valor = textoDe(p->getValue());
    std::erase(valor, '"');
    return valor;
}

// Appends leaf parts in document order, so children come in the order the message lists them.
void percorre(const vmime::bodyPart& parte, std::vector<ParteMensagem>& partes, int profundidade) {
    const auto& h = *parte.getHeader();
    const auto& corpo = *parte.getBody();
    const vmime::mediaType tipo = corpo.getContentType();
    const std::string tipoPrincipal = vmime::utility::stringUtils::toLower(tipo.getType());
    const std::string subtipo = vmime::utility::stringUtils::toLower(tipo.getSubType());

    // At depth kProfundidadeMaxima the children are not visited. Such a multipart then falls to
    // the next check and adds nothing.
    if (corpo.getPartCount() > 0 && profundidade < kProfundidadeMaxima) {
        for (std::size_t i = 0; i < corpo.getPartCount(); ++i) {
            percorre(*corpo.getPartAt(i), partes, profundidade + 1);
        }
        return;
    }
    if (tipoPrincipal == "multipart") return;  // an empty or unreadable multipart

    ParteMensagem p;
    p.tipo = tipoPrincipal + "/" + subtipo;
    p.nomeArquivo = parametro(h, vmime::fields::CONTENT_DISPOSITION, "filename");
    p.nomeTipo = parametro(h, vmime::fields::CONTENT_TYPE, "name");
    std::string disposicao;
    if (const auto campo = h.findField(vmime::fields::CONTENT_DISPOSITION)) {
        if (const auto d = vmime::dynamicCast<const vmime::contentDisposition>(campo->getValue())) {
            disposicao = vmime::utility::stringUtils::toLower(d->getName());
        }
    }

    std::string bytes;
    vmime::utility::outputStreamStringAdapter saida(bytes);
    corpo.getContents()->extract(saida);

    // A named message/rfc822 stays one attachment, and so does one at the depth limit. Otherwise
    // its own leaf parts join the list, but its header is not read.
    if (tipoPrincipal == "message" && subtipo == "rfc822" && p.nomeArquivo.empty() &&
        p.nomeTipo.empty() && profundidade < kProfundidadeMaxima) {
        vmime::message interna;
        interna.parse(bytes);
        percorre(interna, partes, profundidade + 1);
        return;
    }

    p.texto = tipoPrincipal == "text";
    // Any part that is not text is an attachment. A text part is one only when its disposition
    // says "attachment".
    p.anexo = disposicao == "attachment" || !p.texto;
    if (p.texto) p.charset = parametro(h, vmime::fields::CONTENT_TYPE, "charset");
    p.conteudo = std::move(bytes);
    partes.push_back(std::move(p));
}

}  // namespace

std::string textoExibido(const ParteMensagem& parte) {
    // A text part without a charset is taken as UTF-8 when valid, otherwise as Windows-1252.
    if (parte.charset.empty()) return textoUtf8(parte.conteudo);
    return converte(parte.conteudo, vmime::charset(parte.charset));
}

std::string textoUtf8(const std::string& bytes) {
    if (utf8Valido(bytes)) return bytes;
    std::string saida;
    // Room for a quarter more bytes, since each byte above 0x7F becomes two or three.
    saida.reserve(bytes.size() + bytes.size() / 4);
    for (char c : bytes) acrescentaCp1252(saida, static_cast<unsigned char>(c));
    return saida;
}

CabecalhoMensagem leCabecalho(const std::string& bytes) {
    try {
        vmime::header h;
        // Only what precedes the first empty line is a header.
        auto fim = bytes.find("\r\n\r\n");
        // If there is no CRLF blank line, an LF-only blank line ends the header. The +2 keeps the
        // line break that closes the last field.
        if (fim == std::string::npos) fim = bytes.find("\n\n");
        h.parse(fim == std::string::npos ? bytes : bytes.substr(0, fim + 2));
        return cabecalhoDe(h);
    } catch (const std::exception&) {
        // Any parse failure gives an empty header rather than a partial one.
        return {};
    }
}

MensagemLida leMensagem(const std::string& bytes) {
    MensagemLida lida;
    try {
        vmime::message m;
        m.parse(bytes);
        lida.cabecalho = cabecalhoDe(*m.getHeader());
        percorre(m, lida.partes, 0);
    } catch (const std::exception&) {
        // What was read before the failure stands.
    }
    return lida;
}

}  // namespace fiscora
