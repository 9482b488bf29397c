#include "mail/envio_email.h"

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
    corpo += EnderecoProduto();
    return corpo;
}

bool KvoMail::Enviar(std::string_view destinatarios, std::string_view assunto,
                     const std::vector<std::filesystem::path>& arquivos) {
    const ServidorCorreio servidor = servidorSmtp(saidas_);
    vmime::shared_ptr<vmime::net::transport> transporte;
    auto desconecta = [&transporte] {
        try {
            if (transporte && transporte->isConnected()) transporte->disconnect();
        } catch (const std::exception&) {
        }
    };
    try {
        vmime::messageBuilder mb;
        for (const auto& d : divideDestinatarios(destinatarios)) {
            auto caixa = vmime::make_shared<vmime::mailbox>("");
            caixa->parse(d);
            mb.getRecipients().appendAddress(caixa);
        }
        const std::string nome = saidas_.SMTPName.empty() ? "Fiscora" : saidas_.SMTPName;
        mb.setExpeditor(vmime::mailbox(vmime::text(nome, vmime::charsets::UTF_8),
                                       vmime::emailAddress(saidas_.SMTPUser)));
        mb.setSubject(vmime::text(std::string(assunto), vmime::charsets::UTF_8));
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

        try {
            transporte = vmime::dynamicCast<vmime::net::transport>(correio::criaServico(servidor));
            transporte->connect();
        } catch (const std::exception& e) {
            prompt_.erro("Erro na conexão ou autenticação: " + correio::textoFalha(e, servidor),
                         "Atenção");
            desconecta();
            return false;
        }
        transporte->send(mensagem);
        desconecta();
        return true;
    } catch (const std::exception& e) {
        prompt_.erro("Erro no envio do email.\r\n" + correio::textoFalha(e, servidor));
        desconecta();
        return false;
    }
}

bool enviaEmail(const ConfigSaidas& saidas, Prompt& prompt, std::string_view destinatarios,
                std::string_view assunto, const std::vector<std::filesystem::path>& arquivos) {
    try {
        KvoMail mail(saidas, prompt);
        return mail.Enviar(destinatarios, assunto, arquivos);
    } catch (...) {
        return false;
    }
}

bool listaArquivos(const std::filesystem::path& pasta, std::string_view mascara,
                   std::vector<std::filesystem::path>& lista) {
    for (auto& a : arquivosDaPasta(pasta, mascara)) lista.push_back(std::move(a));
    return !lista.empty();
}

}  // namespace fiscora
