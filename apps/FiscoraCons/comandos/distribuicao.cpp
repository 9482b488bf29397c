// FiscoraCons distribuicao: the notes addressed to the own companies, asked
// of SEFAZ's national distribution by NSU.

#include <algorithm>
#include <ostream>

#include "app/trava_manifesto.h"
#include "comando.h"
#include "manifesto_cons.h"
#include "manifesto/nsu_empresa.h"

namespace fiscora::cons {
namespace {

// The batch lines as the batch window writes them.
class LotesConsole final : public AcompanhamentoDestinadas {
public:
    // Keeps references to both streams, so they must outlive the object. Here it lives on
    // executa's stack and points at the ctx streams.
    LotesConsole(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}

    // Called when a batch starts: prints its number, its maximum NSU and its document count.
    void iniciaLote(int numero, std::string_view maxNSU, int documentos) override {
        out_ << "Lote " << numero << " (Max. NSU " << maxNSU << "): " << documentos
             << " documento(s)\n";
    }
    // The last argument is ignored. A batch with zero processed and zero included prints the
    // "nothing found" text instead of the counts.
    void concluiLote(int processados, int incluidos, std::string_view nsu,
                     std::string_view) override {
        out_ << "  ";
        if (processados == 0 && incluidos == 0) {
            out_ << "Nenhum documento encontrado nesse lote";
        } else {
            out_ << processados << " documento(s) processado(s) - " << incluidos
                 << " documento(s) incluido(s)";
        }
        out_ << " - NSU " << nsu << '\n';
    }
    // Each failure text goes to the error stream on its own line.
    void falha(std::string_view texto) override { err_ << texto << '\n'; }

private:
    std::ostream& out_;
    std::ostream& err_;
};

// Parses the start options, takes the shared lock and checks a given CNPJ against the own
// companies. It then queries each company in turn, folding every result into one ok flag.
int executa(Contexto& ctx, const Argumentos& args) {
    const std::string cnpj = args.valor("--cnpj").value_or("");
    OpcoesDestinadas opcoes;
    if (args.tem("--ultimos-3-meses")) opcoes.inicio = InicioConsulta::Ultimos3Meses;
    // --nsu is read after --ultimos-3-meses, so it overrides that option if both reach here.
    if (const auto nsu = args.valor("--nsu")) {
        opcoes.inicio = InicioConsulta::NSUEspecifico;
        opcoes.nsuEspecifico = *nsu;
        // An invalid NSU is a usage error, raised before the lock is taken.
        if (!nsuValido(opcoes.nsuEspecifico)) {
            throw ErroUso{"NSU inválido: " + opcoes.nsuEspecifico};
        }
    }
    // The same lock as the cycle and the manifest task: two queries at once
    // would send each company's NSU twice and race over the download folder.
    const auto trava = TravaManifesto::adquire(ctx.pasta, "FiscoraCons distribuicao");
    if (!trava) {
        ctx.err << "FiscoraCons distribuicao: " << mensagemTravaOcupada(ctx.pasta) << '\n';
        return kFalha;
    }
    // ManifestoCons is built only once the lock is held.
    ManifestoCons manifesto(ctx);
    if (!cnpj.empty()) {
        // Any other CNPJ would be asked for with the default certificate,
        // which SEFAZ refuses (593): said here, without a call.
        const auto& proprias = manifesto.dm().config.Empresas;
        // The check uses the settings' Empresas list, not the certificate table, and happens
        // before any request.
        if (std::none_of(proprias.begin(), proprias.end(),
                         [&cnpj](const Empresa& e) { return e.CNPJ == cnpj; })) {
            ctx.err << "FiscoraCons distribuicao: " << cnpj
                    << " não é uma empresa própria (seção Empresas das configurações).\n";
            return kFalha;
        }
    }
    LotesConsole lotes(ctx.out, ctx.err);
    ContextoCiclo& ciclo = manifesto.ciclo();
    // The cycle context keeps a pointer to lotes, which stays valid for the whole loop below.
    ciclo.lotes = &lotes;

    std::vector<std::string> empresas;
    if (!cnpj.empty()) {
        empresas.push_back(cnpj);
    } else {
        // Without --cnpj, every company in the certificate table is queried, in table order.
        for (const TCerts& e : manifesto.dm().certificados.certificados()) {
            empresas.push_back(e.CNPJ);
        }
    }
    bool ok = true;
    for (const std::string& empresa : empresas) {
        // A company whose certificate cannot be selected is skipped and makes the run fail. The
        // other companies are still queried.
        if (!manifesto.dm().certificados.selecionaCertificado(empresa)) {
            ctx.err << "FiscoraCons distribuicao: " << empresa << ": "
                    << kNenhumCertificadoConfigurado << '\n';
            ok = false;
            continue;
        }
        ctx.out << "Notas destinadas a " << empresa << '\n';
        try {
            const ResultadoDistribuicaoEmpresa r = distribuicaoEmpresa(ciclo, empresa, opcoes);
            // A company still waiting for SEFAZ's hour prints no counts and counts as a failure.
            if (r.consulta.adiada) {
                ok = false;
                continue;
            }
            ctx.out << r.consulta.processados << " documento(s), " << r.consulta.incluidos
                    << " incluído(s), NSU " << nsuSemZeros(r.consulta.nsu) << ". "
                    << r.arquivamento.resumo() << '\n';
            // The warning appears only when the query was interrupted and SEFAZ said more
            // documents remain.
            if (r.consulta.interrompida && r.consulta.maisDocumentos) {
                ctx.out << "Atenção! Existem mais documentos a serem processados no site do "
                           "SEFAZ\n";
            }
            // A query failure, an archiving failure or an interruption marks the run failed. The
            // loop still goes on to the next company.
            if (!r.falhas.empty() || r.arquivamento.falhas > 0 || r.consulta.interrompida) {
                ok = false;
            }
        } catch (const std::exception& e) {
            // An exception stops only this company; later companies are still queried.
            ctx.err << "FiscoraCons distribuicao: " << e.what() << '\n';
            ok = false;
        }
    }
    return ok ? kSucesso : kFalha;
}

}  // namespace

const Comando& comandoDistribuicao() {
    // Both start options carry this same grupo value, which ties them together as alternatives.
    constexpr int kInicio = 1;  // where the query starts: one way or the other
    static const Comando c{
        .nome = "distribuicao",
        .resumo = "consulta no SEFAZ as notas destinadas às empresas",
        .ajuda =
            "Consulta a distribuição de documentos por NSU de uma empresa (--cnpj) ou de\n"
            "cada empresa própria com certificado, a partir do último NSU guardado em\n"
            "nsu/CNPJ.nsu, grava as notas na tabela de manifesto e processa os XML baixados.\n"
            "Quando o SEFAZ respondeu que não havia mais documentos (ou recusou por consumo\n"
            "indevido), a empresa só é consultada de novo uma hora depois: nada é enviado e\n"
            "o programa diz até quando.\n"
            "Termina com 0 quando todas as empresas foram consultadas sem erro.",
        .opcoes = {{.nome = "--cnpj", .valor = "CNPJ", .ajuda = "só a empresa própria deste CNPJ"},
                   {.nome = "--ultimos-3-meses",
                    .ajuda = "recomeça do NSU 0 (o que o SEFAZ guarda dos últimos 3 meses)",
                    .grupo = kInicio},
                   {.nome = "--nsu",
                    .valor = "N",
                    .ajuda = "consulta somente o documento de NSU N",
                    .grupo = kInicio}},
        .executa = executa,
    };
    return c;
}

}  // namespace fiscora::cons
