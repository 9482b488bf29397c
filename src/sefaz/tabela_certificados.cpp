/*
 * Keeps one certificate entry per own company and the certificate the next SEFAZ call applies.
 * carregaCertificados rebuilds the table from the company list and the settings file. It opens
 * each configured certificate through localiza to record its holder and validity, reports unusable
 * or missing certificates to the message catalogue, and then selects the default company's
 * certificate. selecionaCertificado and abreAplicado use the folder and LibSSL value captured by
 * the last load. Before any load the table is empty and LibSSL is 2, so numbers are read as
 * serials.
 */
#include "tabela_certificados.h"

#include <string>
#include <utility>

#include "core/datas.h"

namespace fiscora {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSecao = "Certificados";
// LibSSL value under which Numero is the path of a PKCS#12 file.
constexpr int kLibSslArquivo = 9;

// Trims spaces, tabs and line breaks at both ends, so "  12 \r\n" gives "12". A string made only
// of those characters gives an empty view.
std::string_view aparado(std::string_view s) {
    constexpr std::string_view brancos = " \t\r\n";
    const auto inicio = s.find_first_not_of(brancos);
    if (inicio == std::string_view::npos) return {};
    return s.substr(inicio, s.find_last_not_of(brancos) - inicio + 1);
}

// Used both when the table loads and by abreCertificado, so a certificate is resolved the same way
// in both places. With ehArquivo the number is itself the PKCS#12 path; otherwise the folder is
// searched for a file whose certificate has that serial and opens with the password.
Pkcs12Encontrado localiza(const CertificadoAplicado& aplicado, const fs::path& pasta) {
    if (aplicado.vazio()) {
        throw ErroCertificado(ErroCertificado::Motivo::SemCertificado,
                              "Nenhum certificado digital está selecionado.");
    }
    if (aplicado.ehArquivo) {
        fs::path arquivo(aplicado.numero);
        CertificadoPkcs12 cert = abrePkcs12(arquivo, aplicado.senha);
        return {std::move(arquivo), std::move(cert)};
    }
    auto achado = procuraPkcs12PorSerial(pasta, aplicado.numero, aplicado.senha);
    // The search takes the password, so this one message covers both a missing serial and a file
    // the configured password does not open.
    if (!achado) {
        throw ErroCertificado(ErroCertificado::Motivo::ArquivoAusente,
                              "Nenhum certificado de número de série " + aplicado.numero +
                                  " que abra com a senha configurada foi encontrado em " +
                                  pasta.string() + ".");
    }
    return std::move(*achado);
}

}  // namespace

fs::path pastaCertificados(const ConfigCertificados& config, const fs::path& pastaPrograma) {
    const std::string_view configurada = aparado(config.PastaCertificados);
    // A blank setting falls back to "certificados" under the program folder. An absolute setting
    // is used as it is, and a relative one is joined to the program folder.
    if (configurada.empty()) return pastaPrograma / "certificados";
    const fs::path pasta(configurada);
    return pasta.is_absolute() ? pasta : pastaPrograma / pasta;
}

CertificadoPkcs12 abreCertificado(const CertificadoAplicado& aplicado, const fs::path& pasta) {
    return localiza(aplicado, pasta).certificado;
}

std::string cnpjDaLinhaDestinatario(std::string_view linha) {
    // The search runs from the end, so "Loja | Centro | 123" gives "123" even though the name
    // holds the separator. A line without a separator gives an empty string.
    const auto separador = linha.rfind(kSeparadorDestinatario);
    if (separador == std::string_view::npos) return {};
    return std::string(
        aparado(linha.substr(separador + std::string_view(kSeparadorDestinatario).size())));
}

void TabelaCertificados::carregaCertificados(const Configuracao& config,
                                             const ArquivoConfig& arquivo,
                                             CatalogoMensagens& mensagens,
                                             std::chrono::system_clock::time_point agora) {
    // Everything is reset first so a reload drops the previous entries and applied certificate.
    // pasta_ and libSSL_ must be set before the loop because leCertificado reads them.
    certs_.clear();
    aplicado_ = {};
    cnpjPadrao_ = config.Certificados.CNPJ_PADRAO;
    libSSL_ = config.Certificados.LibSSL;
    pasta_ = pastaCertificados(config.Certificados, arquivo.pastaPrograma());

    certs_.reserve(config.Empresas.size());
    for (const Empresa& empresa : config.Empresas) {
        TCerts entrada;
        entrada.CNPJ = empresa.CNPJ;
        entrada.Razao = empresa.Razao;
        // Each key is the CNPJ plus a suffix: _C for the number, _D for the expiry date, _P for
        // the password. An absent number becomes empty, which marks the entry as having no
        // certificate.
        entrada.Numero = arquivo.leAvulsa(kSecao, empresa.CNPJ + "_C").value_or("");
        if (const auto data = arquivo.leAvulsa(kSecao, empresa.CNPJ + "_D")) {
            entrada.Validade = leData(*data).value_or(kValidadePadrao);
        }
        bool senhaLida = true;
        try {
            entrada.Senha = arquivo.leAvulsa(kSecao, empresa.CNPJ + "_P").value_or("");
        } catch (const ErroConfiguracao&) {
            // One company's damaged password must not keep the others from
            // their certificates.
            senhaLida = false;
            entrada.FalhaCertificado = "A senha do certificado (chave " + empresa.CNPJ +
                                       "_P) não pôde ser lida do arquivo de configuração.";
        }
        if (senhaLida) leCertificado(entrada);
        certs_.push_back(std::move(entrada));
    }

    // A certificate that is configured but cannot be used is reported, and so
    // is having none usable at all: otherwise the first sign of it would be a
    // refused SEFAZ call.
    int validos = 0;
    int invalidos = 0;
    for (const TCerts& c : certs_) {
        // Entries without a number are counted neither way. An entry whose file could not be
        // opened counts as invalid, like one outside its validity window. Example: one blank, one
        // valid and one expired give validos 1 and invalidos 1, so the no-certificate message is
        // removed and the expired one shows "1".
        if (aparado(c.Numero).empty()) continue;
        if (c.Certificado && c.Certificado->valido(agora)) {
            ++validos;
        } else {
            ++invalidos;
        }
    }
    const bool lembretes = config.Opcoes.ShowMsgManif;
    if (validos == 0) {
        mensagens.exibeMensagem(kMsgSemCertificado, {}, lembretes);
    } else {
        mensagens.removeMensagem(kMsgSemCertificado);
    }
    if (invalidos > 0) {
        mensagens.exibeMensagem(kMsgCertificadoVencido, {std::to_string(invalidos)}, lembretes);
    } else {
        mensagens.removeMensagem(kMsgCertificadoVencido);
    }

    if (!certs_.empty()) selecionaCertificado(cnpjPadrao_);
}

void TabelaCertificados::leCertificado(TCerts& entrada) const {
    const std::string numero(aparado(entrada.Numero));
    if (numero.empty()) return;
    try {
        const Pkcs12Encontrado achado =
            localiza(CertificadoAplicado{numero, entrada.Senha, libSSL_ == kLibSslArquivo}, pasta_);
        const CertificadoPkcs12& cert = achado.certificado;
        entrada.Certificado =
            LeituraCertificado{achado.arquivo,      cert.cnpj,        cert.serial,
                               cert.inicioValidade, cert.fimValidade, cert.dataFim};
    } catch (const ErroCertificado& e) {
        // Only ErroCertificado is caught and its text kept; any other exception from opening
        // leaves carregaCertificados.
        entrada.FalhaCertificado = e.what();
    }
}

bool TabelaCertificados::tenta(std::string_view cnpj) {
    // Cleared first, so a false return leaves no certificate applied.
    aplicado_ = {};
    std::string_view alvo = cnpj;
    if (alvo.empty() && !certs_.empty()) alvo = cnpjPadrao_;
    // Of the entries of this CNPJ, the first that names a certificate: a
    // later duplicate without one must not undo it.
    for (const TCerts& c : certs_) {
        if (c.CNPJ != alvo) continue;
        const std::string_view numero = aparado(c.Numero);
        if (numero.empty()) continue;
        aplicado_ = CertificadoAplicado{std::string(numero), c.Senha, libSSL_ == kLibSslArquivo};
        return true;
    }
    return false;
}

bool TabelaCertificados::selecionaCertificado(std::string_view cnpj) {
    // When the requested company has none, the default company's is tried. Because tenta clears
    // aplicado_ on each try, failing both leaves nothing applied.
    if (tenta(cnpj)) return true;
    return tenta(cnpjPadrao_);
}

void TabelaCertificados::preencheDestinatarios(std::vector<std::string>& itens, bool todas) const {
    // Appends without clearing itens. An empty table gives only the notice line, even when todas
    // is set.
    if (certs_.empty()) {
        itens.emplace_back(kNenhumCertificadoConfigurado);
        return;
    }
    if (todas) itens.emplace_back(kLinhaTodasEmpresas);
    for (const TCerts& c : certs_) itens.push_back(c.Razao + kSeparadorDestinatario + c.CNPJ);
}

}  // namespace fiscora
