#include "intake/importa_nfe.h"

#include <charconv>
#include <exception>
#include <optional>
#include <utility>

#include "db/registro_eventos.h"
#include "fiscal/xml_seguro.h"
#include "intake/classifica_nota.h"
#include "intake/entidade.h"
#include "intake/importa_nfe_interno.h"
#include "intake/leitura_antecipada.h"

namespace fiscora {
namespace importacao_nfe {
namespace {

std::int64_t numeroDe(std::string_view texto) {
    std::int64_t n = 0;
    const auto [fim, erro] = std::from_chars(texto.data(), texto.data() + texto.size(), n);
    return (erro == std::errc() && fim == texto.data() + texto.size()) ? n : 0;
}

// Line breaks would split the log grid's line; they read as separators.
std::string quebrasComoTraco(std::string_view texto) {
    std::string r;
    for (std::size_t i = 0; i < texto.size(); ++i) {
        if (texto[i] == '\r' || texto[i] == '\n') {
            if (texto[i] == '\r' && i + 1 < texto.size() && texto[i + 1] == '\n') ++i;
            r += " - ";
        } else {
            r += texto[i];
        }
    }
    return r;
}

void gravaParte(AmbienteIntake& ambiente, const Participante& p, std::string& cnpj,
                std::string_view papel) {
    const Endereco& e = p.endereco;
    gravaEntidade(ambiente, cnpj, p.IE, papel, e.UF, e.xMun, e.CEP, e.xBairro, e.nro, e.xLgr,
                  p.xNome);
}

// The direction code the caller gets back.
void devolveDirecao(std::string& direcao) {
    if (direcao == "E") direcao = "NE";
    if (direcao == "S") direcao = "NS";
}

struct DevolveDirecao {
    std::string& direcao;
    ~DevolveDirecao() { devolveDirecao(direcao); }
};

}  // namespace

void registra(const Documento& d, const std::string& mensagem, FormaOrigem forma) {
    const NFe& nfe = d.nfe;
    EntradaLog entrada;
    entrada.tipoLog = d.deEmail ? "M" : "A";
    entrada.tipoDocumento = d.direcao;
    entrada.mensagem = mensagem;
    if (d.deEmail && d.ambiente.mensagem != nullptr) {
        entrada.mensagem += " | De: " + d.ambiente.mensagem->remetente +
                            (forma == FormaOrigem::ComBarra ? " | Assunto: " : " Assunto: ") +
                            d.ambiente.mensagem->assunto;
    }
    // Cut to the log's columns: the row reports the failure of an
    // oversized document and must not fail for the same reason.
    entrada.chave = cortaTexto(nfe.chave, 50);
    entrada.entidade = cortaTexto(nfe.emit.xNome, 100);
    entrada.numeroNota = numeroDe(nfe.nNF);
    entrada.serie = cortaTexto(nfe.serie, 10);
    if (nfe.emissao.lida) {
        entrada.emissao = DataHora{nfe.emissao.ano, nfe.emissao.mes, nfe.emissao.dia, 0, 0, 0};
    }
    entrada.arquivo = d.arquivo;
    gravaLog(d.ambiente.conexao, d.ambiente.prompt, entrada, d.ambiente.isGerouLog);
}

}  // namespace importacao_nfe

bool importaNFe(AmbienteIntake& ambiente, const std::filesystem::path& arquivo,
                std::string& direcao, bool deEmail, bool& jaExiste, ConsultaSefaz* sefaz) {
    using namespace importacao_nfe;
    const DevolveDirecao aoSair{direcao};

    // Mail attachments are saved under their bare names in the temporary folder.
    std::filesystem::path caminho = arquivo;
    if (deEmail) caminho = std::filesystem::path(ambiente.config.Processamento.DirTemp) / arquivo;

    std::string bytes;
    std::vector<NFe> notas;
    std::optional<NFeLida> antecipada;
    if (!deEmail && ambiente.leituraAntecipada != nullptr) {
        antecipada = ambiente.leituraAntecipada->toma(caminho);
    }
    if (antecipada) {
        if (!antecipada->lida) return false;
        bytes = std::move(antecipada->bytes);
        notas = std::move(antecipada->notas);
    } else {
        try {
            bytes = leBytesXml(caminho);
            notas = leNFe(bytes);
        } catch (const std::exception&) {
            return false;  // not an NF-e this importer can read: the caller reports the file
        }
    }

    bool importou = false;
    for (std::size_t i = 0; i < notas.size(); ++i) {
        const NFe& nfe = notas[i];
        if (nfe.mod != "55") continue;
        if (ambiente.config.Processamento.NProcXMLSP && !nfe.temProtocolo()) return false;

        Documento documento{ambiente,         sefaz,   nfe,     i,  bytes,
                            caminho.string(), direcao, deEmail, {}, {}};
        try {
            if (numeroDe(nfe.nNF) == 0) continue;
            documento.cnpjEmitente = nfe.emit.documento();
            documento.cnpjDestinatario = nfe.dest.documento();
            if (direcao == "M") {
                direcao = classificaNota(ambiente.config, documento.cnpjEmitente,
                                         documento.cnpjDestinatario, nfe.tpNF);
            }
            gravaParte(ambiente, nfe.emit, documento.cnpjEmitente, "EMI");
            gravaParte(ambiente, nfe.dest, documento.cnpjDestinatario, "DES");

            if (direcao == "E" || direcao == "ES") {
                if (arquivaNoLado(documento, Acervo::Entrada, jaExiste)) importou = true;
            }
            if (direcao == "S" || direcao == "ES") {
                if (arquivaNoLado(documento, Acervo::Saida, jaExiste)) importou = true;
            }
        } catch (const ErroConflito&) {
            // Another program's filing in progress: not a fault of the
            // document, and the file is worth offering again.
            throw;
        } catch (const std::exception& e) {
            // The failing step has undone its own work on the way out; what
            // the document filed before it stays, as it would alone.
            registra(documento, quebrasComoTraco(e.what()), FormaOrigem::ComBarra);
            importou = false;
        }
    }
    return importou;
}

}  // namespace fiscora
