/*
 * Loads kvoDEdA.ini through IniDocumento into a Configuracao and writes it back, driving both
 * directions from the same Campo lists so each key stays bound to one field of the record. Leitor
 * reads fields, decodes the encoded ones and turns a decoding failure into ErroConfiguracao;
 * Escritor formats and encodes. The numbered lists (mailboxes, output folders, companies) are read
 * until the first empty key and written from index 0. A save reloads the file, erases the owned
 * sections, writes the record, applies the queued loose-key changes and only then clears that
 * queue.
 */
#include "config_ini.h"

#include <algorithm>
#include <cctype>

#include "core/arquivos_programa.h"
#include "core/campos_config.h"
#include "core/codificador_segredo.h"
#include "core/ini_documento.h"
#include "core/nomes.h"
#include "core/segredo_no_ini.h"

namespace fiscora {
namespace {

// Holds references only, so the document, key and path must outlive it; every use here builds it
// next to them on the stack.
class Leitor {
public:
    Leitor(const IniDocumento& doc, const std::string& chave, const std::filesystem::path& arquivo)
        : doc_(doc), chave_(chave), arquivo_(arquivo) {}

    void le(const std::vector<Campo>& campos) const {
        // Each field is read under the section its Campo names; the two-argument overload lets a
        // caller read one field from another section.
        for (const auto& campo : campos) le(campo, campo.secao);
    }

    // A missing key, or a value that is not valid for the key's type, keeps
    // the default already in the record.
    void le(const Campo& campo, std::string_view secao) const {
        const auto bruto = doc_.le(secao, campo.chave);
        if (!bruto) return;
        if (campo.codificado) {
            // Decoding comes before parsing, so a secret that fails to decode throws instead of
            // falling back to the default.
            deTexto(campo, decodifica(*bruto, secao, campo.chave));
        } else {
            deTexto(campo, *bruto);
        }
    }

    std::string decodifica(const std::string& bruto, std::string_view secao,
                           std::string_view chave) const {
        try {
            // segredoDoIni first turns the stored text back into the encoded bytes, which are then
            // decoded with the installation key; only ErroSegredo is translated, carrying section,
            // key and file so the message can point at the entry.
            return fiscora::decodifica(segredoDoIni(bruto), chave_);
        } catch (const ErroSegredo&) {
            throw ErroConfiguracao(std::string(secao), std::string(chave), arquivo_);
        }
    }

    std::string texto(std::string_view secao, const std::string& chave) const {
        // A missing key and an empty value both give "", which is how the numbered-list readers
        // find the end of a list.
        return doc_.le(secao, chave).value_or("");
    }

private:
    const IniDocumento& doc_;
    const std::string& chave_;
    const std::filesystem::path& arquivo_;
};

void leCaixas(const IniDocumento& doc, const Leitor& leitor, std::vector<CaixaEntrada>& caixas) {
    std::size_t n = 0;
    // The unnumbered POP3Host marks the older single-mailbox form; it becomes the first mailbox
    // and numbering then starts at 1, so POP3Host, POP3Host1 and POP3Host2 read as three
    // mailboxes, which the writer saves as 0, 1 and 2.
    if (doc.existe("Entradas", "POP3Host")) {
        CaixaEntrada antiga;
        leitor.le(camposCaixa(antiga, ""));
        caixas.push_back(std::move(antiga));
        n = 1;
    }
    for (;; ++n) {
        const std::string sufixo = std::to_string(n);
        // The list ends at the first number whose POP3Host is missing or empty; numbers after such
        // a gap are never read.
        if (leitor.texto("Entradas", "POP3Host" + sufixo).empty()) break;
        CaixaEntrada caixa;
        leitor.le(camposCaixa(caixa, sufixo));
        caixas.push_back(std::move(caixa));
    }
}

void leDiretorios(const Leitor& leitor, std::vector<std::string>& diretorios) {
    // Entry 0 always exists, even when the unnumbered Diretorio is empty; the rest are numbered
    // from 1, matching the writer.
    diretorios.assign(1, leitor.texto("Saidas", "Diretorio"));
    for (std::size_t n = 1;; ++n) {
        std::string valor = leitor.texto("Saidas", "Diretorio" + std::to_string(n));
        if (valor.empty()) break;
        diretorios.push_back(std::move(valor));
    }
}

void leEmpresas(const Leitor& leitor, std::vector<Empresa>& empresas) {
    for (std::size_t n = 0;; ++n) {
        const std::string sufixo = std::to_string(n);
        Empresa e{leitor.texto("Empresas", "CNPJ" + sufixo),
                  leitor.texto("Empresas", "Razao" + sufixo)};
        // Only an empty CNPJ ends the list; a company with an empty Razao is kept.
        if (e.CNPJ.empty()) break;
        empresas.push_back(std::move(e));
    }
}

class Escritor {
public:
    Escritor(IniDocumento& doc, const std::string& chave) : doc_(doc), chave_(chave) {}

    void grava(const std::vector<Campo>& campos) const {
        for (const auto& campo : campos) grava(campo);
    }
    void grava(const Campo& campo) const {
        const std::string texto = paraTexto(campo);
        // Encoded fields are encoded from the same text form the reader parses, and segredoParaIni
        // turns the encoded bytes into what the file stores.
        doc_.grava(campo.secao, campo.chave,
                   campo.codificado ? segredoParaIni(codifica(texto, chave_)) : texto);
    }
    void texto(std::string_view secao, std::string_view chave, std::string_view valor) const {
        doc_.grava(secao, chave, valor);
    }

private:
    IniDocumento& doc_;
    const std::string& chave_;
};

// The list is rewritten whole; numbered keys left over from a longer list
// would otherwise come back at the next read.
void gravaEmpresas(IniDocumento& doc, const std::vector<Empresa>& empresas) {
    for (const auto& chave : doc.chaves("Empresas")) {
        for (const std::string_view prefixo : {"CNPJ", "Razao"}) {
            // Only the prefix followed by digits is removed; a bare "CNPJ" and every other key of
            // Empresas stay. With CNPJ0..CNPJ3 on disk and two companies in the record, CNPJ2 and
            // CNPJ3 go and CNPJ0 and CNPJ1 are rewritten below.
            if (chave.size() > prefixo.size() &&
                mesmoNome(chave.substr(0, prefixo.size()), prefixo) &&
                std::all_of(
                    chave.begin() + static_cast<std::ptrdiff_t>(prefixo.size()), chave.end(),
                    [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; })) {
                doc.apagaChave("Empresas", chave);
            }
        }
    }
    for (std::size_t i = 0; i < empresas.size(); ++i) {
        doc.grava("Empresas", "CNPJ" + std::to_string(i), empresas[i].CNPJ);
        doc.grava("Empresas", "Razao" + std::to_string(i), empresas[i].Razao);
    }
}

}  // namespace

// The base message is built from secao and chave before the members move them, since the base
// class is initialised before any member.
ErroConfiguracao::ErroConfiguracao(std::string secao, std::string chave,
                                   const std::filesystem::path& arquivo)
    : std::runtime_error("O valor codificado da chave " + chave + " da seção [" + secao + "] de " +
                         arquivo.string() +
                         " não confere com a chave desta instalação (foi editado à mão ou "
                         "gravado com outra chave). Corrija-o no programa de parâmetros."),
      secao_(std::move(secao)),
      chave_(std::move(chave)) {}

bool secaoRegravada(std::string_view secao) {
    return std::any_of(std::begin(kSecoesRegravadas), std::end(kSecoesRegravadas),
                       [&](const char* s) { return mesmoNome(s, secao); });
}

ArquivoConfig::ArquivoConfig(std::filesystem::path pastaPrograma, std::string chaveSegredo)
    : pasta_(std::move(pastaPrograma)),
      arquivo_(pasta_ / kArquivoIni),
      chave_(std::move(chaveSegredo)) {}

Configuracao ArquivoConfig::ler(const ModosExecucao& modos) const {
    // Every call reads the file afresh into a record that starts from Configuracao's defaults.
    const IniDocumento doc = IniDocumento::carrega(arquivo_);
    const Leitor leitor(doc, chave_, arquivo_);
    Configuracao c;
    // The trailing empty component gives the path a closing separator.
    c.Processamento.DirTemp = (pasta_ / "tmp" / "").string();

    leitor.le(camposDB(c.DB));
    leCaixas(doc, leitor, c.Entradas);
    leitor.le(camposSMTP(c.Saidas));
    leDiretorios(leitor, c.Saidas.Diretorio);
    leitor.le(camposSaidasArquivos(c.Saidas));

    auto processamento = camposProcessamento(c.Processamento);
    // The copied Campo still points into c.Processamento; pop_back keeps it from also being read
    // under Processamento by the line below.
    const Campo nprocxmlsp = processamento.back();  // older files keep it under Entradas
    processamento.pop_back();
    leitor.le(processamento);
    // When the older Entradas key exists, it wins over any NProcXMLSP under Processamento.
    leitor.le(nprocxmlsp, doc.existe("Entradas", "NProcXMLSP") ? "Entradas" : "Processamento");

    leitor.le(camposSEFAZ(c.SEFAZ));
    leitor.le(camposBackup(c.Backup));
    leitor.le(camposProxy(c.Proxy));
    leitor.le(camposExporta(c.Exporta));
    leitor.le(camposOpcoes(c.Opcoes));
    leitor.le(camposIntegracao(c.Integracao));
    leitor.le(camposCertificados(c.Certificados));
    leitor.le(camposWebServices(c.WebServices));
    leEmpresas(leitor, c.Empresas);

    if (!modos.ExeParametro) {
        if (modos.ProcAuto) c.Processamento.Processar = true;
        // When both modes are given, NProcAuto is applied last and wins.
        if (modos.NProcAuto) c.Processamento.Processar = false;
    }
    return c;
}

void ArquivoConfig::grava(const Configuracao& config) {
    // The writer only reads through the bindings; the copy keeps the caller's record const.
    Configuracao c = config;
    // Reloading keeps the sections outside kSecoesRegravadas as they are on disk now, including
    // changes made since ler.
    IniDocumento doc = IniDocumento::carrega(arquivo_);
    // Erasing first drops keys the record no longer has, such as those of removed mailboxes or
    // folders.
    for (const char* secao : kSecoesRegravadas) doc.apagaSecao(secao);

    const Escritor escritor(doc, chave_);
    escritor.grava(camposDB(c.DB));
    for (std::size_t i = 0; i < c.Entradas.size(); ++i) {
        // Mailboxes are always written numbered from 0; the unnumbered older form is never written
        // back.
        escritor.grava(camposCaixa(c.Entradas[i], std::to_string(i)));
    }
    escritor.grava(camposSMTP(c.Saidas));
    // An empty folder list still writes an empty Diretorio, which the reader turns back into one
    // empty entry.
    escritor.texto("Saidas", "Diretorio", c.Saidas.Diretorio.empty() ? "" : c.Saidas.Diretorio[0]);
    for (std::size_t i = 1; i < c.Saidas.Diretorio.size(); ++i) {
        escritor.texto("Saidas", "Diretorio" + std::to_string(i), c.Saidas.Diretorio[i]);
    }
    escritor.grava(camposSaidasArquivos(c.Saidas));
    escritor.grava(camposProcessamento(c.Processamento));
    escritor.grava(camposSEFAZ(c.SEFAZ));
    escritor.grava(camposBackup(c.Backup));
    escritor.grava(camposProxy(c.Proxy));
    escritor.grava(camposExporta(c.Exporta));
    escritor.grava(camposOpcoes(c.Opcoes));
    escritor.grava(camposIntegracao(c.Integracao));
    escritor.grava(camposCertificados(c.Certificados));
    escritor.grava(camposWebServices(c.WebServices));
    gravaEmpresas(doc, c.Empresas);

    // Pending changes go in after the record, in queue order, so a later change to the same key
    // overrides an earlier one.
    for (const auto& a : pendentes_) {
        if (!a.valor) {
            doc.apagaChave(a.secao, a.chave);
        } else if (avulsaCodificada(a.secao, a.chave)) {
            doc.grava(a.secao, a.chave, segredoParaIni(codifica(*a.valor, chave_)));
        } else {
            doc.grava(a.secao, a.chave, *a.valor);
        }
    }
    doc.salva(arquivo_);
    // The queue is cleared only after salva returns, so if saving throws the changes stay queued
    // for the next grava.
    pendentes_.clear();
}

std::optional<std::string> ArquivoConfig::leAvulsa(std::string_view secao,
                                                   std::string_view chave) const {
    // Reads the disk, not the queue: a value given to atribuiAvulsa is not seen here until grava
    // has saved it.
    const IniDocumento doc = IniDocumento::carrega(arquivo_);
    auto bruto = doc.le(secao, chave);
    if (!bruto) return std::nullopt;
    if (!avulsaCodificada(secao, chave)) return bruto;
    // A secret that does not decode throws ErroConfiguracao rather than returning the raw text.
    return Leitor(doc, chave_, arquivo_).decodifica(*bruto, secao, chave);
}

void ArquivoConfig::atribuiAvulsa(std::string secao, std::string chave, std::string valor) {
    enfileira({std::move(secao), std::move(chave), std::move(valor)});
}

void ArquivoConfig::apagaAvulsa(std::string secao, std::string chave) {
    enfileira({std::move(secao), std::move(chave), std::nullopt});
}

void ArquivoConfig::enfileira(Avulsa avulsa) {
    // A key in a rewritten section would be erased with its section at the next save, so it is
    // refused here rather than silently lost.
    if (secaoRegravada(avulsa.secao)) {
        throw std::invalid_argument("A seção [" + avulsa.secao +
                                    "] é regravada inteira a cada gravação; a chave " +
                                    avulsa.chave + " não é uma das suas.");
    }
    pendentes_.push_back(std::move(avulsa));
}

bool ArquivoConfig::avulsaCodificada(std::string_view secao, std::string_view chave) {
    // Both parts are compared with mesmoNome and terminaComNome, the same matching used for
    // section names elsewhere in this file.
    return mesmoNome(secao, "Certificados") && terminaComNome(chave, "_P");
}

}  // namespace fiscora
