#include "mail/envio_email.h"

#include <algorithm>
#include <cctype>

#include "core/troca_texto.h"
#include "core/versao.h"
#include "intake/arquivos_pasta.h"
#include "mail/sessao_vmime.h"

namespace fiscora {
namespace {

std::string apara(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return std::string(s);
}

vmime::mediaType tipoDoArquivo(const std::filesystem::path& arquivo) {
    std::string ext = arquivo.extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".xml") return vmime::mediaType("application", "xml");
    if (ext == ".pdf") return vmime::mediaType("application", "pdf");
    if (ext == ".zip") return vmime::mediaType("application", "zip");
    if (ext == ".7z") return vmime::mediaType("application", "x-7z-compressed");
    return vmime::mediaType("application", "octet-stream");
}

ServidorCorreio servidorSmtp(const ConfigSaidas& s) {
    ServidorCorreio servidor;
    servidor.protocolo = ProtocoloCorreio::SMTP;
    servidor.host = s.SMTPHost;
    servidor.porta = s.SMTPPort;
    servidor.usuario = s.SMTPUser;
    servidor.senha = s.SMTPPassword;
    servidor.seguranca = segurancaDasChaves(s.SSL, s.TLS);
    servidor.autentica = s.Auth;
    servidor.arquivoCA = s.EmailCAFile;
    return servidor;
}

// A header's text never breaks its line: a name or subject with a line
// break in it (a pasted address, a settings value) would add header fields
// of its own.
std::string linhaUnica(std::string texto) {
    std::replace_if(
        texto.begin(), texto.end(),
        [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == '\x7f'; }, ' ');
    return texto;
}

// A header text in UTF-8, whose words that are not ASCII VMime writes as
// RFC 2047 encoded words (the message is generated without RFC 6532, see
// Enviar). Display names are written by nomeCabecalho instead.
vmime::text textoCabecalho(const std::string& utf8) {
    return vmime::text(linhaUnica(utf8), vmime::charsets::UTF_8);
}

bool ascii(std::string_view texto) {
    return std::all_of(texto.begin(), texto.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// A display name as RFC 5322 and RFC 2047 want it: ASCII quoted when it
// holds a special character; otherwise B-encoded UTF-8 words of whole
// characters, each short enough for a folded line. VMime's own writer
// splits a name into ASCII and encoded words and drops the space between
// an encoded word and the next one.
std::string nomeCabecalho(std::string_view nomeDado) {
    const std::string limpo = linhaUnica(std::string(nomeDado));
    const std::string_view nome = limpo;
    if (ascii(nome)) {
        if (nome.find_first_of("()<>[]:;@\\,.\"") == std::string_view::npos)
            return std::string(nome);
        std::string q = "\"";
        for (char c : nome) {
            if (c == '"' || c == '\\') q += '\\';
            q += c;
        }
        return q + "\"";
    }
    constexpr std::size_t kBytesPorPalavra = 42;
    std::string saida;
    std::size_t i = 0;
    while (i < nome.size()) {
        std::size_t fim = std::min(nome.size(), i + kBytesPorPalavra);
        while (fim < nome.size() && (static_cast<unsigned char>(nome[fim]) & 0xC0) == 0x80) --fim;
        std::string b64;
        vmime::utility::inputStreamStringAdapter entrada{std::string(nome.substr(i, fim - i))};
        vmime::utility::outputStreamStringAdapter saidaB64(b64);
        auto codificador = vmime::utility::encoder::encoderFactory::getInstance()->create("base64");
        codificador->getProperties()["maxlinelength"] = 1000;
        codificador->encode(entrada, saidaB64);
        std::erase_if(b64, [](char c) { return c == '\r' || c == '\n'; });
        if (!saida.empty()) saida += "\r\n ";
        saida += "=?UTF-8?B?" + b64 + "?=";
        i = fim;
    }
    return saida;
}

std::string enderecoCabecalho(const std::string& nome, const vmime::mailbox& caixa) {
    const std::string endereco = caixa.getEmail().toString();
    if (nome.empty()) return endereco;
    return nomeCabecalho(nome) + " <" + endereco + ">";
}

// Puts `valor` in place of the value of the header field `campo` of a
// generated message.
void trocaCampo(std::string& mensagem, std::string_view campo, const std::string& valor) {
    const std::size_t fimCabecalho = mensagem.find("\r\n\r\n");
    const std::string procura = "\r\n" + std::string(campo) + ": ";
    std::size_t inicio = mensagem.rfind(std::string(campo) + ": ", 0) == 0 ? 0 : std::string::npos;
    if (inicio == std::string::npos) {
        inicio = mensagem.find(procura);
        if (inicio == std::string::npos || inicio > fimCabecalho) return;
        inicio += 2;
    }
    const std::size_t valorInicio = inicio + campo.size() + 2;
    std::size_t fim = mensagem.find("\r\n", valorInicio);
    while (fim != std::string::npos && fim + 2 < mensagem.size() &&
           (mensagem[fim + 2] == ' ' || mensagem[fim + 2] == '\t')) {
        fim = mensagem.find("\r\n", fim + 2);
    }
    if (fim == std::string::npos) return;
    mensagem.replace(valorInicio, fim - valorInicio, valor);
}

// An address as a person typed it ("Silva, João" <a@x>), and its name in
// UTF-8: the parser takes the name's bytes as ASCII, and they are UTF-8.
struct Destinatario {
    vmime::shared_ptr<vmime::mailbox> caixa;
    std::string nome;
};

Destinatario destinatarioDe(const std::string& texto) {
    Destinatario d{vmime::make_shared<vmime::mailbox>(""), {}};
    d.caixa->parse(texto);
    const vmime::text& lido = d.caixa->getName();
    for (std::size_t i = 0; i < lido.getWordCount(); ++i) {
        const auto palavra = lido.getWordAt(i);
        const std::string charset =
            vmime::utility::stringUtils::toLower(palavra->getCharset().getName());
        if (!d.nome.empty()) d.nome += ' ';
        d.nome += charset == "us-ascii" ? palavra->getBuffer()
                                        : palavra->getConvertedText(vmime::charsets::UTF_8);
    }
    if (!d.nome.empty()) d.caixa->setName(textoCabecalho(d.nome));
    return d;
}

// Closes the session however the send ends; a failure to say goodbye is
// no failure of a message the server already took.
class TransporteAberto {
public:
    explicit TransporteAberto(vmime::shared_ptr<vmime::net::transport> transporte)
        : transporte_(std::move(transporte)) {}
    ~TransporteAberto() {
        try {
            if (transporte_ && transporte_->isConnected()) transporte_->disconnect();
        } catch (const std::exception&) {  // NOLINT(bugprone-empty-catch): see above
        }
    }
    TransporteAberto(const TransporteAberto&) = delete;
    TransporteAberto& operator=(const TransporteAberto&) = delete;

private:
    vmime::shared_ptr<vmime::net::transport> transporte_;
};

}  // namespace

std::vector<std::string> divideDestinatarios(std::string_view texto) {
    const char separador = texto.find(';') != std::string_view::npos ? ';' : ',';
    std::vector<std::string> partes;
    std::string atual;
    bool entreAspas = false;
    for (char c : texto) {
        if (c == '"') entreAspas = !entreAspas;
        if (c == separador && !entreAspas) {
            if (auto p = apara(atual); !p.empty()) partes.push_back(p);
            atual.clear();
        } else {
            atual += c;
        }
    }
    if (auto p = apara(atual); !p.empty()) partes.push_back(p);
    return partes;
}

std::string corpoEmail(const ConfigSaidas& saidas) {
    std::string corpo;
    if (!saidas.SMTPText.empty()) {
        corpo = trocaTodos(saidas.SMTPText, "#CRLF#", "\r\n") + "\r\n\r\n---\r\n";
    }
    corpo +=
        "Email enviado pelo Fiscora\r\n\r\nVocê gerencia seus arquivos fiscais eletrônicos ?\r\n"
        "Saiba mais em : ";
    corpo += enderecoProduto();
    return corpo;
}

void RemetenteEmail::envia(std::string_view destinatarios, std::string_view assunto,
                           const std::vector<std::filesystem::path>& arquivos) {
    const ServidorCorreio servidor = servidorSmtp(saidas_);
    try {
        vmime::messageBuilder mb;
        // The headers of the addresses are written here (see nomeCabecalho).
        std::string para;
        vmime::mailboxList destinos;
        for (const auto& texto : divideDestinatarios(destinatarios)) {
            const Destinatario d = destinatarioDe(texto);
            mb.getRecipients().appendAddress(d.caixa);
            destinos.appendMailbox(d.caixa);
            if (!para.empty()) para += ",\r\n ";
            para += enderecoCabecalho(d.nome, *d.caixa);
        }
        const std::string nome = saidas_.SMTPName.empty() ? "Fiscora" : saidas_.SMTPName;
        mb.setExpeditor(
            vmime::mailbox(textoCabecalho(nome), vmime::emailAddress(saidas_.SMTPUser)));
        mb.setSubject(textoCabecalho(std::string(assunto)));
        mb.getTextPart()->setCharset(vmime::charsets::UTF_8);
        mb.getTextPart()->setText(
            vmime::make_shared<vmime::stringContentHandler>(corpoEmail(saidas_)));
        for (const auto& arquivo : arquivos) {
            auto anexo =
                vmime::make_shared<vmime::fileAttachment>(arquivo.string(), tipoDoArquivo(arquivo));
            anexo->getFileInfo().setFilename(arquivo.filename().string());
            mb.appendAttachment(anexo);
        }
        const auto mensagem = mb.construct();

        vmime::shared_ptr<vmime::net::transport> transporte;
        try {
            transporte = vmime::dynamicCast<vmime::net::transport>(correio::conecta(servidor));
        } catch (const std::exception& e) {
            throw ErroConexaoEnvio("Erro na conexão ou autenticação: " +
                                   correio::textoFalha(e, servidor));
        }
        const TransporteAberto aberto{transporte};
        // Generated here rather than by the transport, which writes raw UTF-8
        // headers (RFC 6532) to a server that offers SMTPUTF8: whoever reads
        // the message next may not know them.
        vmime::generationContext contexto(vmime::generationContext::getDefaultContext());
        contexto.setInternationalizedEmailSupport(false);
        std::string bytes;
        vmime::utility::outputStreamStringAdapter saida(bytes);
        mensagem->generate(contexto, saida);
        trocaCampo(bytes, "From", enderecoCabecalho(nome, mb.getExpeditor()));
        trocaCampo(bytes, "To", para);
        vmime::utility::inputStreamStringAdapter entrada(bytes);
        transporte->send(mb.getExpeditor(), destinos, entrada, bytes.size());
    } catch (const ErroConexaoEnvio&) {
        throw;
    } catch (const std::exception& e) {
        throw ErroCorreio("Erro no envio do email.\r\n" + correio::textoFalha(e, servidor));
    }
}

void enviaEmail(const ConfigSaidas& saidas, std::string_view destinatarios,
                std::string_view assunto, const std::vector<std::filesystem::path>& arquivos) {
    RemetenteEmail(saidas).envia(destinatarios, assunto, arquivos);
}

bool listaArquivos(const std::filesystem::path& pasta, std::string_view mascara,
                   std::vector<std::filesystem::path>& lista) {
    for (auto& a : arquivosDaPasta(pasta, mascara)) lista.push_back(std::move(a));
    return !lista.empty();
}

}  // namespace fiscora
