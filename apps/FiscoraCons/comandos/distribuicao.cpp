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
    LotesConsole(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}

    void iniciaLote(int numero, std::string_view maxNSU, int documentos) override {
        out_ << "Lote " << numero << " (Max. NSU " << maxNSU << "): " << documentos
             << " documento(s)\n";
    }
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
    void falha(std::string_view texto) override { err_ << texto << '\n'; }

private:
    std::ostream& out_;
    std::ostream& err_;
};

}  // namespace

int comandoDistribuicao(Contexto& ctx, const std::vector<std::string>& args) {
    std::string cnpj;
    OpcoesDestinadas opcoes;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--cnpj" && i + 1 < args.size()) {
            cnpj = args[++i];
        } else if (args[i] == "--ultimos-3-meses" && opcoes.inicio == InicioConsulta::UltimoNSU) {
            opcoes.inicio = InicioConsulta::Ultimos3Meses;
        } else if (args[i] == "--nsu" && i + 1 < args.size() &&
                   opcoes.inicio == InicioConsulta::UltimoNSU) {
            opcoes.inicio = InicioConsulta::NSUEspecifico;
            opcoes.nsuEspecifico = args[++i];
            if (!nsuValido(opcoes.nsuEspecifico)) {
                throw ErroUso{"NSU inválido: " + opcoes.nsuEspecifico};
            }
        } else {
            throw ErroUso{"argumento inesperado: " + args[i]};
        }
    }
    // The same lock as the cycle and the manifest task: two queries at once
    // would send each company's NSU twice and race over the download folder.
    const auto trava = TravaManifesto::adquire(ctx.pasta, "FiscoraCons distribuicao");
    if (!trava) {
        ctx.err << "FiscoraCons distribuicao: " << mensagemTravaOcupada(ctx.pasta) << '\n';
        return kFalha;
    }
    ManifestoCons manifesto(ctx);
    if (!cnpj.empty()) {
        // Any other CNPJ would be asked for with the default certificate,
        // which SEFAZ refuses (593): said here, without a call.
        const auto& proprias = manifesto.dm().config.Empresas;
        if (std::none_of(proprias.begin(), proprias.end(),
                         [&cnpj](const Empresa& e) { return e.CNPJ == cnpj; })) {
            ctx.err << "FiscoraCons distribuicao: " << cnpj
                    << " não é uma empresa própria (seção Empresas das configurações).\n";
            return kFalha;
        }
    }
    LotesConsole lotes(ctx.out, ctx.err);
    ContextoCiclo& ciclo = manifesto.ciclo();
    ciclo.lotes = &lotes;

    std::vector<std::string> empresas;
    if (!cnpj.empty()) {
        empresas.push_back(cnpj);
    } else {
        for (const TCerts& e : manifesto.dm().certificados.certificados()) {
            empresas.push_back(e.CNPJ);
        }
    }
    bool ok = true;
    for (const std::string& empresa : empresas) {
        if (!manifesto.dm().certificados.selecionaCertificado(empresa)) {
            ctx.err << "FiscoraCons distribuicao: " << empresa << ": "
                    << kNenhumCertificadoConfigurado << '\n';
            ok = false;
            continue;
        }
        ctx.out << "Notas destinadas a " << empresa << '\n';
        try {
            const ResultadoDistribuicaoEmpresa r = distribuicaoEmpresa(ciclo, empresa, opcoes);
            if (r.consulta.adiada) {
                ok = false;
                continue;
            }
            ctx.out << r.consulta.processados << " documento(s), " << r.consulta.incluidos
                    << " incluído(s), NSU " << nsuSemZeros(r.consulta.nsu) << ". "
                    << r.arquivamento.resumo() << '\n';
            if (r.consulta.interrompida && r.consulta.maisDocumentos) {
                ctx.out << "Atenção! Existem mais documentos a serem processados no site do "
                           "SEFAZ\n";
            }
            if (!r.falhas.empty() || r.arquivamento.falhas > 0 || r.consulta.interrompida) {
                ok = false;
            }
        } catch (const std::exception& e) {
            ctx.err << "FiscoraCons distribuicao: " << e.what() << '\n';
            ok = false;
        }
    }
    return ok ? kSucesso : kFalha;
}

}  // namespace fiscora::cons
