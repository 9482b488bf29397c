/*
 * Prepares each NF-e import test with a fresh database holding the whole schema, a temporary
 * folder as the processing directory and one own company. It then calls importaNFe through an
 * AmbienteIntake built from its own members. A test either writes XML through importa, which saves
 * it as nota.xml, or names a file through importaArquivo, and afterwards reads tables through
 * linhas and linha, where textoDe turns every column into comparable text. The XML helpers edit
 * generated documents by plain string search and regex. config, modos, prompt, gerouLog and
 * mensagem are members, so a test sets them before an import and inspects them after.
 */
#pragma once
// A fresh database with the whole schema, a folder for the files and the
// settings of one own company, for the NF-e import tests; and small readers
// of what the import left in the tables.

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "gerador_documentos.h"
#include "intake/importa_nfe.h"
#include "support/banco_teste.h"
#include "support/pasta_temporaria.h"
#include "support/prompt_gravado.h"

namespace fiscora::teste {

// A value as text: decimals without trailing zeros ("17774.110" reads
// "17774.11"), blobs as their bytes, NULL as "<null>".
inline std::string textoDe(const Valor& v) {
    if (std::holds_alternative<Nulo>(v)) return "<null>";
    if (const auto* s = std::get_if<std::string>(&v)) return *s;
    if (const auto* b = std::get_if<Binario>(&v)) return b->bytes;
    if (const auto* n = std::get_if<std::int64_t>(&v)) return std::to_string(*n);
    if (const auto* d = std::get_if<Decimal>(&v)) {
        // Zeros are trimmed only when a point is present, so "100" keeps its zeros. "17774.110"
        // becomes "17774.11", and "1950.00" becomes "1950." and then "1950".
        std::string t = d->texto;
        if (t.find('.') != std::string::npos) {
            t.erase(t.find_last_not_of('0') + 1);
            if (t.back() == '.') t.pop_back();
        }
        return t;
    }
    // The remaining alternative is read as a DataHora and written as "YYYY-MM-DD HH:MM:SS", e.g.
    // 2024-05-06 00:00:00.
    const auto& h = std::get<DataHora>(v);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", h.ano, h.mes, h.dia, h.hora,
                  h.minuto, h.segundo);
    return buf;
}

// The XML of one group (first "<nome>" ... "</nome>") rewritten by `troca`.
inline std::string editaGrupo(std::string xml, std::string_view nome,
                              const std::function<std::string(std::string)>& troca) {
    const std::string abre = "<" + std::string(nome) + ">";
    const std::string fecha = "</" + std::string(nome) + ">";
    const auto inicio = xml.find(abre);
    // The close tag is searched from the open tag onward. If either tag is missing (find from npos
    // also gives npos), the XML comes back unchanged. Only "<nome>" without attributes matches.
    const auto fim = xml.find(fecha, inicio);
    if (inicio == std::string::npos || fim == std::string::npos) return xml;
    // The span runs from the open tag through the close tag, so troca receives and returns the
    // whole group, tags included.
    const auto tamanho = fim + fecha.size() - inicio;
    return xml.replace(inicio, tamanho, troca(xml.substr(inicio, tamanho)));
}

inline std::string trocaTag(const std::string& xml, std::string_view tag, std::string_view valor) {
    // [^<]* matches text content only, so the tag must carry no attributes and no children.
    // format_first_only rewrites just the first match in the document.
    const std::regex re("<" + std::string(tag) + ">[^<]*</" + std::string(tag) + ">");
    return std::regex_replace(
        xml, re, "<" + std::string(tag) + ">" + std::string(valor) + "</" + std::string(tag) + ">",
        std::regex_constants::format_first_only);
}

inline std::string semTag(const std::string& xml, std::string_view tag) {
    const std::regex re("<" + std::string(tag) + ">[^<]*</" + std::string(tag) + ">");
    // Same pattern as trocaTag, but the first matching element is removed instead of rewritten.
    return std::regex_replace(xml, re, "", std::regex_constants::format_first_only);
}

// The NFe element of an nfeProc alone: a document without protocol.
inline std::string semProtocolo(const std::string& xml) {
    const auto inicio = xml.find("<NFe ");
    const auto fim = xml.find("</NFe>");
    // Keeps from "<NFe " through "</NFe>" (6 characters) and puts a new declaration in front, so
    // the nfeProc wrapper and its protNFe are dropped.
    return R"(<?xml version="1.0" encoding="UTF-8"?>)" + xml.substr(inicio, fim + 6 - inicio);
}

class ImportaNFeFixture : public ComBancoTeste {
protected:
    // The CNPJ set as the only entry in config.Empresas. Whether a note is entry or exit depends
    // on it being the emitter or the recipient.
    static constexpr const char* kEmpresa = "11222333000181";

    // importou is importaNFe's return and jaExiste its out-parameter. direcao is the direction
    // string as importaNFe leaves it, e.g. "M" becomes "NS", "NE", "ES" or "".
    struct Importacao {
        bool importou = false;
        std::string direcao;
        bool jaExiste = false;
    };

    void SetUp() override {
        banco.criaEsquema();
        config.Processamento.DirTemp = pasta.caminho().string();
        config.Empresas = {{kEmpresa, "EMPRESA PROPRIA"}};
    }

    Importacao importaArquivo(const std::filesystem::path& arquivo, std::string direcao = "M",
                              ConsultaSefaz* sefaz = nullptr, bool deEmail = false) {
        Importacao r;
        // The environment is built anew on each call from the members, so a change to config,
        // modos or mensagem between imports applies to the next one.
        AmbienteIntake ambiente{conexao(), config, modos, prompt, gerouLog, mensagem};
        r.importou = importaNFe(ambiente, arquivo, direcao, deEmail, r.jaExiste, sefaz);
        r.direcao = direcao;
        return r;
    }

    Importacao importa(std::string_view xml, std::string direcao = "M",
                       ConsultaSefaz* sefaz = nullptr) {
        // Every call overwrites the same nota.xml, which is why log rows name that file.
        return importaArquivo(pasta.escreve("nota.xml", xml), std::move(direcao), sefaz);
    }

    // An empty emitente or destinatario is passed on empty to the generator. tpNF is '1' unless
    // given.
    static gerador::OpcoesNFe opcoes(int itens, std::string emitente = {},
                                     std::string destinatario = {}, char tpNF = '1') {
        gerador::OpcoesNFe o;
        o.itens = itens;
        o.cnpjEmitente = std::move(emitente);
        o.destinatario = std::move(destinatario);
        o.tipoOperacao = tpNF;
        return o;
    }

    // An exit note of the own company, with a protocol.
    gerador::DocumentoGerado notaDeSaida(int itens = 3) {
        return gerador.geraNFe(opcoes(itens, kEmpresa));
    }

    // Every row of a query, each as column name -> text.
    std::vector<std::map<std::string, std::string>> linhas(const std::string& sql,
                                                           const Parametros& p = {}) {
        const Resultado r = conexao().consulta(sql, p);
        std::vector<std::map<std::string, std::string>> todas;
        for (const auto& l : r.linhas) {
            std::map<std::string, std::string> m;
            for (std::size_t i = 0; i < l.size(); ++i) m[r.colunas[i]] = textoDe(l[i]);
            todas.push_back(std::move(m));
        }
        return todas;
    }

    std::map<std::string, std::string> linha(const std::string& sql, const Parametros& p = {}) {
        auto todas = linhas(sql, p);
        EXPECT_EQ(todas.size(), 1u) << sql;
        // A row count other than one fails the test. Zero rows return an empty map, so later []
        // lookups give empty text instead of throwing.
        return todas.empty() ? std::map<std::string, std::string>{} : todas.front();
    }

    std::int64_t conta(const std::string& tabela) {
        return conexao().inteiro("SELECT COUNT(*) FROM " + tabela);
    }

    std::vector<std::string> mensagensLog() {
        std::vector<std::string> m;
        // Messages come in the order they were logged, by id_log.
        for (auto& l : linhas("SELECT ds_log FROM snfetl ORDER BY id_log"))
            m.push_back(l["DS_LOG"]);
        return m;
    }

    Configuracao config;
    ModosExecucao modos;
    PromptGravado prompt;
    bool gerouLog = false;
    const MensagemOrigem* mensagem = nullptr;
    PastaTemporaria pasta;
    gerador::GeradorDocumentos gerador{20240601};
};

}  // namespace fiscora::teste
