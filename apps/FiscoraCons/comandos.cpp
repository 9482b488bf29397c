// The commands of FiscoraCons in the order the help lists them, the
// program's own options, and the finding of a command by its words.

#include <algorithm>
#include <sstream>

#include "comando.h"

namespace fiscora::cons {
namespace {

std::vector<std::string> palavras(std::string_view nome) {
    std::vector<std::string> r;
    std::istringstream in{std::string(nome)};
    for (std::string p; in >> p;) r.push_back(p);
    return r;
}

bool comeca(const std::vector<std::string>& args, const std::vector<std::string>& nome) {
    return !nome.empty() && nome.size() <= args.size() &&
           std::equal(nome.begin(), nome.end(), args.begin());
}

}  // namespace

const std::vector<const Comando*>& comandos() {
    static const std::vector<const Comando*> lista = {
        &comandoVersao(),
        &comandoInicia(),
        &comandoConfiguracaoObtem(),
        &comandoConfiguracaoDefine(),
        &comandoConfiguracaoGrava(),
        &comandoConfiguracaoVerifica(),
        &comandoBancoAtualiza(),
        &comandoBancoInfo(),
        &comandoRegistroLista(),
        &comandoRegistroLimpa(),
        &comandoProcessa(),
        &comandoImporta(),
        &comandoConsulta(),
        &comandoCertificados(),
        &comandoDistribuicao(),
        &comandoManifesta(),
        &comandoCiclo(),
        &comandoDanfe(),
        &comandoDacte(),
        &comandoExporta(),
        &comandoEmailReceber(),
        &comandoEmailEnviar(),
        &comandoBackup(),
    };
    return lista;
}

const std::vector<Opcao>& opcoesDoPrograma() {
    static const std::vector<Opcao> opcoes = {
        {.nome = "--dir",
         .valor = "PASTA",
         .ajuda = "pasta de instalação (padrão: a pasta do programa)"},
        {.nome = "--help", .ajuda = "mostra esta ajuda, ou a de um comando", .outroNome = "-h"},
    };
    return opcoes;
}

const Comando* achaComando(const std::vector<std::string>& args, std::size_t& usadas) {
    const Comando* melhor = nullptr;
    usadas = 0;
    for (const Comando* c : comandos()) {
        for (const std::string_view nome : {c->nome, c->nomeIngles}) {
            const auto p = palavras(nome);
            if (comeca(args, p) && p.size() > usadas) {
                melhor = c;
                usadas = p.size();
            }
        }
    }
    return melhor;
}

}  // namespace fiscora::cons

// manifesta and banco info: their files keep the former signature for now,
// so their declarations stand here until those files are converted.
namespace fiscora::cons {
int comandoManifesta(Contexto&, const std::vector<std::string>&);
int comandoDbInfo(Contexto&, const std::vector<std::string>&);
namespace {
std::vector<std::string> linhaDe(const Argumentos& a, const std::vector<Opcao>& opcoes) {
    std::vector<std::string> r = a.posicionais();
    for (const Opcao& o : opcoes) {
        if (const auto v = a.valor(o.nome)) {
            r.emplace_back(o.nome);
            r.push_back(*v);
        }
    }
    return r;
}
}  // namespace
const Comando& comandoManifesta() {
    static const Comando c{
        .nome = "manifesta",
        .resumo = "envia a manifestação do destinatário de notas",
        .ajuda =
            "CODIGO: 1 ou confirmacao, 2 ou desconhecimento, 3 ou nao-realizada (exige\n"
            "--justificativa de 15 a 255 caracteres), 4 ou ciencia. A empresa que manifesta\n"
            "é a destinatária da nota (tabela de manifesto ou notas de entrada), a empresa\n"
            "padrão (Certificados/CNPJ_PADRAO) para uma chave que não está no banco, ou\n"
            "--cnpj. Um evento registrado passa também à nota de entrada da chave. Mostra\n"
            "cStat e xMotivo de cada chave; termina com 0 quando todos os eventos foram\n"
            "registrados (135, 136 ou 573).",
        .opcoes = {{.nome = "--justificativa",
                    .valor = "TEXTO",
                    .ajuda = "o motivo da operação não realizada"},
                   {.nome = "--cnpj", .valor = "CNPJ", .ajuda = "a empresa que manifesta"}},
        .posicionais = {{"CODIGO"}, {.nome = "CHAVE", .repete = true}},
        .executa =
            [](Contexto& ctx, const Argumentos& a) {
                return comandoManifesta(ctx, linhaDe(a, comandoManifesta().opcoes));
            },
    };
    return c;
}
const Comando& comandoBancoInfo() {
    static const Comando c{
        .nome = "banco info",
        .nomeIngles = "db info",
        .resumo = "mostra o banco, a versão do esquema e as contagens das tabelas",
        .executa = [](Contexto& ctx, const Argumentos&) { return comandoDbInfo(ctx, {}); },
    };
    return c;
}
}  // namespace fiscora::cons
