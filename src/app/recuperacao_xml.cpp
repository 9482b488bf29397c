/*
 * Works through the key list one line at a time. proximaChave finds the next unmarked valid key,
 * marking invalid lines on the way. recuperaXmlDaPagina then writes the note rebuilt from that
 * key's portal page and marks the line with the outcome. All three marks contain " - ", which is
 * how linhaProcessada later skips those lines, so the same list can be worked on again where it
 * stopped.
 */
#include "app/recuperacao_xml.h"

#include <algorithm>
#include <cctype>

#include "fiscal/chave_acesso.h"
#include "portal/leitor_pagina_portal.h"

namespace fiscora {

const char* const kAvisoRecuperacaoXml =
    "** ATENÇÃO **\n\n"
    "O XML baixado por esta consulta NÃO é o XML enviado ao SEFAZ e por ele validado: "
    "é reconstruído a partir da página de consulta do Portal Nacional da NF-e e não tem "
    "validade jurídica.\n\n"
    "A consulta serve apenas para conferência eventual dos dados da nota.\n\n"
    "Este método não é homologado pelo SEFAZ e seu uso é de inteira responsabilidade do "
    "usuário.";

const char* const kNFeInexistentePortal =
    "NF-e INEXISTENTE na base nacional, favor consultar esta NF-e no site da SEFAZ de origem.";

const char* const kCodigoInvalidoPortal = "Erro carregando URL: O código digitado é inválido! ";

bool linhaProcessada(std::string_view linha) {
    // Any " - " counts, so a line whose own text holds one is also skipped.
    return linha.find(" - ") != std::string_view::npos;
}

std::string chaveDaLinha(std::string_view linha) {
    std::string chave;
    for (const unsigned char c : linha) {
        // Drops every blank and '.', so "3519 0412.345" becomes "35190412345"; other characters,
        // letters included, are kept for the validity check.
        if (std::isspace(c) == 0 && c != '.') chave.push_back(static_cast<char>(c));
    }
    return chave;
}

namespace {

bool emBranco(std::string_view linha) {
    return std::all_of(linha.begin(), linha.end(),
                       [](unsigned char c) { return std::isspace(c) != 0; });
}

}  // namespace

std::optional<std::size_t> proximaChave(std::vector<std::string>& linhas) {
    for (std::size_t i = 0; i < linhas.size(); ++i) {
        std::string& linha = linhas[i];
        // Blank lines are neither keys nor marked.
        if (emBranco(linha) || linhaProcessada(linha)) continue;
        const std::string chave = chaveDaLinha(linha);
        if (chaveAcessoValida(chave)) return i;
        // The mark makes the line processed, so a later call skips it instead of marking it again.
        linha += kMarcaChaveInvalida;
    }
    return std::nullopt;
}

std::filesystem::path pastaDownloads(const Configuracao& config) {
    const std::filesystem::path pasta =
        std::filesystem::path(config.Processamento.DirTemp) / "downloads";
    std::filesystem::create_directories(pasta);
    return pasta;
}

ResultadoRecuperacao recuperaXmlDaPagina(std::vector<std::string>& linhas, std::size_t indice,
                                         const std::filesystem::path& pasta,
                                         std::string_view textoPagina) {
    ResultadoRecuperacao resultado;
    try {
        std::filesystem::create_directories(pasta);
        const std::filesystem::path arquivo = gravaNFeDaPagina(pasta, textoPagina);
        escapaEComercialSolto(arquivo);
        resultado.arquivo = arquivo;
    } catch (const ErroPaginaPortal& e) {
        // Other exceptions from the page reader propagate to the caller without marking the line.
        resultado.erro = e.what();
    } catch (const std::filesystem::filesystem_error& e) {
        resultado.erro = std::string("Não foi possível gravar o XML: ") + e.what();
    }
    // An index outside the list marks nothing; the result still carries the file or the error.
    if (indice < linhas.size()) {
        linhas[indice] += resultado.arquivo ? kMarcaArquivoBaixado : kMarcaNaoEncontrada;
    }
    return resultado;
}

std::string perguntaXmlBaixados(int quantidade) {
    return "Fiscora encontrou " + std::to_string(quantidade) +
           " XML(s) na pasta de downloads.\nEscolha a opção desejada.";
}

}  // namespace fiscora
