#include "intake/importa_cte.h"

#include <charconv>
#include <chrono>
#include <cstdint>
#include <exception>
#include <optional>
#include <stdexcept>
#include <vector>

#include "core/datas.h"
#include "db/registro_eventos.h"
#include "fiscal/cte.h"
#include "fiscal/xml_seguro.h"
#include "intake/entidade.h"
#include "intake/importa_cte_linhas.h"

namespace fiscora {

namespace {

std::optional<std::int64_t> inteiro(const std::string& texto) {
    std::int64_t valor = 0;
    const char* fim = texto.data() + texto.size();
    const auto [ptr, ec] = std::from_chars(texto.data(), fim, valor);
    if (ec != std::errc() || ptr != fim) return std::nullopt;
    return valor;
}

// "001" is series 1, as the other documents of the issuer store it.
std::string serieDecimal(const std::string& serie) {
    const auto valor = inteiro(serie);
    return valor ? std::to_string(*valor) : serie;
}

// "3.00" -> "3", "3.10" -> "3.1": the column is five characters wide.
std::string versaoCurta(std::string versao) {
    if (versao.find('.') == std::string::npos) return versao;
    while (!versao.empty() && versao.back() == '0') versao.pop_back();
    if (!versao.empty() && versao.back() == '.') versao.pop_back();
    return versao;
}

std::optional<std::chrono::year_month_day> diaEmissao(const DataHoraDocumento& emissao) {
    if (!emissao.lida) return std::nullopt;
    const std::chrono::year_month_day dia{std::chrono::year{emissao.ano},
                                          std::chrono::month{static_cast<unsigned>(emissao.mes)},
                                          std::chrono::day{static_cast<unsigned>(emissao.dia)}};
    if (!dia.ok()) return std::nullopt;
    return dia;
}

// What every log row of one file shares, and the mail sender and subject
// that mail imports append to the message.
class RegistroCTe {
public:
    RegistroCTe(AmbienteIntake& ambiente, const std::filesystem::path& arquivo,
                const std::string& direcao, bool deEmail)
        : ambiente_(ambiente) {
        base_.tipoLog = deEmail ? "M" : "A";
        base_.tipoDocumento = direcao;
        base_.arquivo = arquivo.string();
        if (deEmail && ambiente.mensagem != nullptr) {
            remetente_ = ambiente.mensagem->remetente;
            assunto_ = ambiente.mensagem->assunto;
        }
        deEmail_ = deEmail;
    }

    void documento(const CTe& cte, std::int64_t numero, const std::string& serie) {
        base_.chave = cte.chave;
        base_.entidade = cte.emit.xNome;
        base_.numeroNota = numero;
        base_.serie = serie;
        const auto dia = diaEmissao(cte.emissao);
        base_.emissao = dia ? std::optional<DataHora>(dataHoraDoDia(*dia)) : std::nullopt;
    }

    // Duplicates and refused consultations name the sender without a bar
    // before the subject; failures with one. Both shapes are what the log
    // readers have always seen.
    std::string deEmail(std::string mensagem, bool barraAssunto) const {
        if (!deEmail_) return mensagem;
        return mensagem + " | De: " + remetente_ + (barraAssunto ? " | Assunto: " : " Assunto: ") +
               assunto_;
    }

    void grava(std::string mensagem) {
        EntradaLog entrada = base_;
        entrada.mensagem = std::move(mensagem);
        gravaLog(ambiente_.conexao, ambiente_.prompt, entrada, ambiente_.isGerouLog);
    }

    // A file that could not be read names no document.
    void gravaLeitura(const std::string& erro) {
        EntradaLog entrada;
        entrada.tipoLog = base_.tipoLog;
        entrada.tipoDocumento = base_.tipoDocumento;
        entrada.arquivo = base_.arquivo;
        entrada.mensagem = deEmail_ ? deEmail(erro, true) : "Exception >> " + erro;
        gravaLog(ambiente_.conexao, ambiente_.prompt, entrada, ambiente_.isGerouLog);
    }

private:
    AmbienteIntake& ambiente_;
    EntradaLog base_;
    bool deEmail_ = false;
    std::string remetente_;
    std::string assunto_;
};

struct Partes {
    std::string emitente, destinatario, remetente, expedidor, recebedor, tomador;
};

void grava(AmbienteIntake& ambiente, std::string& cnpj, const Participante& parte,
           std::string_view papel) {
    const Endereco& e = parte.endereco;
    gravaEntidade(ambiente, cnpj, parte.IE, papel, e.UF, e.xMun, e.CEP, e.xBairro, e.nro, e.xLgr,
                  parte.xNome);
}

// The six parties into snfete; each call may settle a party's CNPJ (one
// without CNPJ takes that of the entity on file with its name).
Partes gravaPartes(AmbienteIntake& ambiente, const CTe& cte) {
    Partes p{cte.emit.documento(),  cte.dest.documento(),  cte.rem.documento(),
             cte.exped.documento(), cte.receb.documento(), cte.tomador().documento()};
    // Only a payer with data of its own (toma4) gets an entity row as payer
    // (an absent toma4 has no name, so nothing is written); one named by
    // toma3 is written under its own role below.
    grava(ambiente, p.tomador, cte.toma4, "TOM");
    grava(ambiente, p.emitente, cte.emit, "EMI");
    grava(ambiente, p.destinatario, cte.dest, "DES");
    grava(ambiente, p.remetente, cte.rem, "REM");
    grava(ambiente, p.expedidor, cte.exped, "EXP");
    grava(ambiente, p.recebedor, cte.receb, "REC");
    if (!cte.toma4.presente) {
        if (cte.toma == "0") p.tomador = p.remetente;
        if (cte.toma == "1") p.tomador = p.expedidor;
        if (cte.toma == "2") p.tomador = p.recebedor;
        if (cte.toma == "3") p.tomador = p.destinatario;
    }
    return p;
}

// One CT-e of the file; returns whether it was filed. Throws for the
// failures that the caller logs.
bool importaUmCTe(AmbienteIntake& ambiente, ConsultaSefaz* sefaz, const CTe& cte,
                  const std::string& bytes, bool deEmail, bool& jaExiste, RegistroCTe& registro) {
    const std::string serie = serieDecimal(cte.serie);
    const std::optional<std::int64_t> numero = inteiro(cte.nCT);
    registro.documento(cte, numero.value_or(0), serie);
    if (!numero || *numero < 1) {
        throw std::runtime_error("Número do CT-e inválido: '" + cte.nCT + "'");
    }

    const Partes partes = gravaPartes(ambiente, cte);

    auto jaArquivado = [&] {
        jaExiste = true;
        if (ambiente.modos.ProcAuto || ambiente.modos.ProcManifesto) {
            registro.grava(registro.deEmail("CTe já existente.", false));
        }
        return false;
    };
    if (cteNoArquivo(ambiente.conexao, partes.emitente, *numero, serie)) return jaArquivado();

    ProtocoloConsulta protocolo;
    protocolo.numero = cte.nProt;
    const auto dia = diaEmissao(cte.emissao);
    const std::string marcador = dia ? "PROC|" + formataData(*dia) : std::string();
    if (!consultaProtocolo(ambiente.config, ambiente.prompt, sefaz, Acervo::CTe, cte.chave, "",
                           protocolo, marcador, cte.emit.endereco.UF)) {
        registro.grava(registro.deEmail(protocolo.mensagem, false));
        return false;
    }

    CabecalhoCTe cabecalho;
    cabecalho.chave = cte.chave;
    cabecalho.numero = *numero;
    cabecalho.serie = serie;
    if (dia) cabecalho.emissao = dataHoraDoDia(*dia);
    cabecalho.valorTotal = cte.vRec;
    cabecalho.formaPagamento = cte.forPag;
    cabecalho.cnpjEmitente = partes.emitente;
    cabecalho.cnpjDestinatario = partes.destinatario;
    cabecalho.cnpjRemetente = partes.remetente;
    cabecalho.cnpjExpedidor = partes.expedidor;
    cabecalho.cnpjRecebedor = partes.recebedor;
    cabecalho.cnpjTomador = partes.tomador;
    cabecalho.versao = versaoCurta(cte.versao);
    cabecalho.protocolo = cte.nProt;
    cabecalho.respostaConsulta = protocolo.resposta;
    cabecalho.status = inteiro(protocolo.status).value_or(999);
    cabecalho.mensagem = deEmail ? ambiente.mensagem : nullptr;
    // Another program (another workstation) may have filed it since the
    // look-up; the store's unique key refuses the second copy. The engine
    // refuses it too while that program's copy is uncommitted (once the wait
    // for it ends), and that copy may yet be rolled back.
    if (gravaCTe(ambiente.conexao, cabecalho, bytes, cte.chavesNFe)) return true;
    if (chaveCTeNoArquivo(ambiente.conexao, cte.chave)) return jaArquivado();
    throw ErroConflito("Outro programa está arquivando o mesmo CT-e (chave " + cte.chave +
                       ") e ainda não o confirmou.");
}

}  // namespace

bool importaCTe(AmbienteIntake& ambiente, ConsultaSefaz* sefaz,
                const std::filesystem::path& arquivo, std::string& direcao, bool deEmail,
                bool& jaExiste) {
    if (direcao.empty()) direcao = "C";
    const std::filesystem::path caminho =
        deEmail ? std::filesystem::path(ambiente.config.Processamento.DirTemp) / arquivo.filename()
                : arquivo;
    RegistroCTe registro(ambiente, caminho, direcao, deEmail);

    std::string bytes;
    std::vector<CTe> conhecimentos;
    try {
        bytes = leBytesXml(caminho);
        conhecimentos = leCTe(bytes);
    } catch (const std::exception& erro) {
        registro.gravaLeitura(erro.what());
        return false;
    }

    bool importou = false;
    for (const CTe& cte : conhecimentos) {
        // Documents without their authorisation are not wanted at all.
        if (ambiente.config.Processamento.NProcXMLSP && !cte.temProtocolo()) return importou;
        try {
            if (importaUmCTe(ambiente, sefaz, cte, bytes, deEmail, jaExiste, registro)) {
                importou = true;
            }
        } catch (const ErroConflito&) {
            throw;  // another program's filing in progress: the caller offers the file again
        } catch (const std::exception& erro) {
            // The failing step has undone its own work on the way out.
            registro.grava(registro.deEmail(erro.what(), true));
        }
    }
    return importou;
}

}  // namespace fiscora
