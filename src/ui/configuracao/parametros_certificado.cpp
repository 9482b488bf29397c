/*
 * Moves each own company's certificate keys between the settings file and EmpresaCertificado
 * records, and opens the certificate a record names so it can be checked. leEmpresasCertificados
 * reads the three keys of every company in the configuration. After editing,
 * apagaCertificadosRemovidos and atribuiEmpresasCertificados queue deletions and writes on the
 * ArquivoConfig. leCertificadoEmpresa opens the PKCS#12 file, either by path or by serial number,
 * and collects warnings about it. resumoCertificado turns that result into the text the editor
 * shows.
 */
#include "parametros_certificado.h"

#include <algorithm>

#include "core/datas.h"
#include "core/nomes.h"
#include "sefaz/tabela_certificados.h"
#include "ui/configuracao/parametros_cnpj.h"

namespace fiscora {
namespace {

// Every per-company key lives in this section and is named by the company's CNPJ plus one suffix,
// for example 12345678000195_C.
constexpr const char* kSecao = "Certificados";
// Certificate (serial number or file), validity, encoded password.
constexpr const char* kSufixos[] = {"_C", "_D", "_P"};

}  // namespace

std::vector<EmpresaCertificado> leEmpresasCertificados(const Configuracao& config,
                                                       const ArquivoConfig& arquivo) {
    std::vector<EmpresaCertificado> saida;
    for (const auto& e : config.Empresas) {
        EmpresaCertificado ec;
        ec.empresa = e;
        // Missing keys read as empty strings.
        ec.certificado = arquivo.leAvulsa(kSecao, e.CNPJ + "_C").value_or("");
        ec.validade = arquivo.leAvulsa(kSecao, e.CNPJ + "_D").value_or("");
        // Only the password read is guarded. When it throws, senha stays empty and senhaIlegivel
        // is set, and the remaining companies still load.
        try {
            ec.senha = arquivo.leAvulsa(kSecao, e.CNPJ + "_P").value_or("");
        } catch (const ErroConfiguracao&) {
            ec.senhaIlegivel = true;
        }
        saida.push_back(std::move(ec));
    }
    return saida;
}

void atribuiEmpresasCertificados(const std::vector<EmpresaCertificado>& empresas,
                                 ArquivoConfig& arquivo) {
    for (const auto& e : empresas) {
        const std::string& cnpj = e.empresa.CNPJ;
        arquivo.atribuiAvulsa(kSecao, cnpj + "_C", e.certificado);
        arquivo.atribuiAvulsa(kSecao, cnpj + "_D", e.validade);
        // An unreadable password that was not retyped is not written. The stored value stays as it
        // is, instead of being replaced by the empty senha held in memory.
        if (!e.senhaIlegivel || e.senhaAlterada) {
            arquivo.atribuiAvulsa(kSecao, cnpj + "_P", e.senha);
        }
    }
}

void apagaCertificadosRemovidos(const std::vector<Empresa>& antes,
                                const std::vector<EmpresaCertificado>& depois,
                                ArquivoConfig& arquivo) {
    for (const auto& e : antes) {
        // A company counts as kept when some record in depois has a CNPJ that mesmoNome accepts as
        // equal. A retyped CNPJ therefore removes the keys of the old one.
        const bool ficou = std::any_of(depois.begin(), depois.end(), [&](const auto& d) {
            return mesmoNome(d.empresa.CNPJ, e.CNPJ);
        });
        // An empty CNPJ is skipped, since its keys would be the bare suffixes such as "_C".
        if (ficou || e.CNPJ.empty()) continue;
        for (const char* sufixo : kSufixos) arquivo.apagaAvulsa(kSecao, e.CNPJ + sufixo);
    }
}

LeituraEmpresa leCertificadoEmpresa(const EmpresaCertificado& empresa, int libSSL,
                                    const std::filesystem::path& pastaCertificados,
                                    std::chrono::system_clock::time_point agora) {
    LeituraEmpresa leitura;
    // Outside LibSSL 9, a file picked in the editor wins over the serial lookup. With LibSSL 9,
    // arquivoEscolhido is ignored and _C itself is the path.
    if (libSSL != 9 && !empresa.arquivoEscolhido.empty()) {
        leitura.arquivo = empresa.arquivoEscolhido;
        leitura.certificado = abrePkcs12(empresa.arquivoEscolhido, empresa.senha);
    } else {
        const CertificadoAplicado aplicado{empresa.certificado, empresa.senha, libSSL == 9};
        // Nothing is opened in this case; the error is thrown before any file access.
        if (aplicado.vazio()) {
            throw ErroCertificado(
                ErroCertificado::Motivo::SemCertificado,
                "Nenhum certificado informado para a empresa " + empresa.empresa.CNPJ + ".");
        }
        if (libSSL == 9) {
            leitura.arquivo = empresa.certificado;
            leitura.certificado = abrePkcs12(leitura.arquivo, empresa.senha);
        } else {
            // Searches pastaCertificados for a file with that serial number that also opens with
            // the password. When none is found, ArquivoAusente is thrown.
            auto achado =
                procuraPkcs12PorSerial(pastaCertificados, empresa.certificado, empresa.senha);
            if (!achado) {
                throw ErroCertificado(ErroCertificado::Motivo::ArquivoAusente,
                                      "Nenhum certificado da pasta " + pastaCertificados.string() +
                                          " tem o número de série " + empresa.certificado +
                                          " e abre com a senha informada.");
            }
            leitura.arquivo = std::move(achado->arquivo);
            leitura.certificado = std::move(achado->certificado);
        }
    }

    const CertificadoPkcs12& c = leitura.certificado;
    leitura.validade = formataData(c.dataFim);
    // Both CNPJs are normalised before comparing, so "12.345.678/0001-95" on the company matches
    // "12345678000195" in the certificate. A mismatch is only a warning.
    const std::string cnpjEmpresa = normalizaCnpj(empresa.empresa.CNPJ);
    if (c.cnpj.empty()) {
        leitura.avisos.push_back("O certificado não informa o CNPJ do titular.");
    } else if (normalizaCnpj(c.cnpj) != cnpjEmpresa) {
        leitura.avisos.push_back("O CNPJ do certificado (" + c.cnpj +
                                 ") é diferente do CNPJ da empresa (" + empresa.empresa.CNPJ +
                                 ").");
    }
    // Expiry is checked first, so at most one validity warning is added. The checks use the time
    // points, while the messages print the formatted dates.
    if (agora > c.fimValidade) {
        leitura.avisos.push_back("O certificado venceu em " + leitura.validade + ".");
    } else if (agora < c.inicioValidade) {
        leitura.avisos.push_back("O certificado só é válido a partir de " +
                                 formataData(c.dataInicio) + ".");
    }
    return leitura;
}

std::string resumoCertificado(const LeituraEmpresa& leitura) {
    const CertificadoPkcs12& c = leitura.certificado;
    std::string texto = "Titular: " + c.nomeComum +
                        "\nCNPJ: " + (c.cnpj.empty() ? std::string("(não informado)") : c.cnpj) +
                        "\nNúmero de série: " + c.serial +
                        "\nValidade: " + formataData(c.dataInicio) + " a " + leitura.validade +
                        "\nArquivo: " + leitura.arquivo.string();
    // The warnings follow the fixed fields, one per line.
    for (const auto& aviso : leitura.avisos) texto += "\n" + aviso;
    return texto;
}

}  // namespace fiscora
