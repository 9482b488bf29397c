// FiscoraCons manifesta: the recipient's manifestation of notes, sent to SEFAZ.

#include <ostream>

#include "comando.h"
#include "db/destinatario_chave.h"
#include "db/manifesto_nota_entrada.h"
#include "fiscal/chave_acesso.h"
#include "intake/notas_destinadas.h"
#include "manifesto_cons.h"

namespace fiscora::cons {
namespace {

// Each code is accepted by its digit or its lower-case word. Any other text throws ErroUso, which
// main prints with the command's usage and exit status kUsoErrado.
int codigoDe(const std::string& texto) {
    if (texto == "1" || texto == "confirmacao") return kConfirmacao;
    if (texto == "2" || texto == "desconhecimento") return kDesconhecimento;
    if (texto == "3" || texto == "nao-realizada") return kNaoRealizada;
    if (texto == "4" || texto == "ciencia") return kCiencia;
    throw ErroUso{"código de manifestação inválido: " + texto};
}

// The company that manifests a key: the recipient on file for it, else the
// default company (empty when there is none).
std::string autorDe(Conexao& conexao, const std::string& chave, const std::string& padrao) {
    return destinatarioDaChave(conexao, chave).value_or(padrao);
}

int executa(Contexto& ctx, const Argumentos& args) {
    const std::vector<std::string>& posicionais = args.posicionais();
    const std::string justificativa = args.valor("--justificativa").value_or("");
    const std::string cnpj = args.valor("--cnpj").value_or("");
    // Index 0 exists because CODIGO and CHAVE are both required, so leArgumentos has already
    // thrown when fewer than two positionals were given.
    const int codigo = codigoDe(posicionais[0]);
    // This is checked before any key is sent, so a missing justification stops the whole command
    // instead of failing every key in turn.
    if (codigo == kNaoRealizada && justificativa.empty()) {
        throw ErroUso{"a operação não realizada exige --justificativa."};
    }
    // Every key is validated up front: one malformed key stops the command before SEFAZ is
    // consulted for any of them.
    for (std::size_t i = 1; i < posicionais.size(); ++i) {
        if (!chaveAcessoValida(posicionais[i])) {
            throw ErroUso{"chave de acesso inválida: " + posicionais[i]};
        }
    }
    // Opening the database and the SEFAZ session can throw, for example when no own company is
    // configured. main reports that with kFalha.
    ManifestoCons manifesto(ctx);
    ContextoManifestacao m = manifesto.manifestacao();
    // Each failing key sets ok to false, but the loop goes on, so every key is tried and reported.
    bool ok = true;
    const std::string& padrao = m.ambiente.config.Certificados.CNPJ_PADRAO;
    for (std::size_t i = 1; i < posicionais.size(); ++i) {
        const std::string& chave = posicionais[i];
        // A given --cnpj overrides the recipient lookup for every key, including keys on file with
        // another recipient.
        const std::string autor = cnpj.empty() ? autorDe(m.ambiente.conexao, chave, padrao) : cnpj;
        if (autor.empty()) {
            ctx.err << "FiscoraCons manifesta: " << chave
                    << ": a chave não está no banco e não há empresa padrão "
                       "(Certificados/CNPJ_PADRAO); informe --cnpj.\n";
            ok = false;
            continue;
        }
        try {
            const ResultadoManifestacao r = manifestaChave(m, autor, chave, codigo, justificativa);
            ctx.out << chave << ": " << r.cStat << " - " << r.xMotivo << '\n';
            // A cStat outside the registered set is printed above, marks the run as failed, and
            // leaves the incoming note untouched. The help text names 135, 136 and 573 as the
            // registered codes.
            if (!manifestacaoRegistrada(r.cStat)) {
                ok = false;
                continue;
            }
            // The incoming note shows it too, as after the desktop's
            // manifestation; the event stands at SEFAZ whatever this says.
            try {
                gravaManifestoNotaEntrada(m.ambiente.conexao, chave, codigo);
            } catch (const std::exception& e) {
                ctx.err << "FiscoraCons manifesta: " << chave
                        << ": evento registrado, mas a nota de entrada não foi atualizada: "
                        << e.what() << '\n';
                // A failed local update still fails the exit status, even though the event itself
                // was registered.
                ok = false;
            }
        } catch (const std::exception& e) {
            // An exception from the SEFAZ call is reported for this key alone; the next key is
            // still tried.
            ctx.err << "FiscoraCons manifesta: " << chave << ": " << e.what() << '\n';
            ok = false;
        }
    }
    // For example, three keys with two registered and one rejected end with kFalha.
    return ok ? kSucesso : kFalha;
}

}  // namespace

const Comando& comandoManifesta() {
    // The function-local static builds the declaration once, on the first call, and returns the
    // same object every time after that.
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
        .executa = executa,
    };
    return c;
}

}  // namespace fiscora::cons
