// Filing one document on one side: a new note (consulted, then header, file
// and items in one transaction) or the completion of a note already on file.

#include <charconv>
#include <optional>
#include <stdexcept>

#include "core/datas.h"
#include "db/notas_destinadas_banco.h"
#include "db/notas_fiscais.h"
#include "intake/classifica_nota.h"
#include "intake/exclusao_nota.h"
#include "intake/importa_nfe.h"
#include "intake/importa_nfe_interno.h"
#include "intake/manifesto_nota.h"

namespace fiscora::importacao_nfe {
namespace {

std::int64_t numeroDe(std::string_view texto) {
    std::int64_t n = 0;
    const auto [fim, erro] = std::from_chars(texto.data(), texto.data() + texto.size(), n);
    return (erro == std::errc() && fim == texto.data() + texto.size()) ? n : 0;
}

Valor textoOuNulo(const std::string& texto) {
    if (texto.empty()) return Nulo{};
    return texto;
}

const char* const kXmlIncompativel = "XML incompativel com o registro.";

// The stored file must give back the same document: read the blob again
// from the database and compare its key with the document's and the
// header's.
void confereArquivoGravado(const Documento& d, Acervo lado, std::int64_t id,
                           const std::string& chaveCabecalho) {
    const std::string gravado = arquivoDaNota(d.ambiente.conexao, lado, id).value_or(std::string());
    if (gravado.empty()) throw std::runtime_error("XML não pôde ser importado.");
    // The very bytes that were read and checked a moment ago: reading them
    // again would find the same note under the same key.
    if (gravado == d.bytes) return;

    std::vector<NFe> relidas;
    try {
        relidas = leNFe(gravado);
    } catch (const std::exception&) {
        throw std::runtime_error(kXmlIncompativel);
    }
    if (d.indice >= relidas.size()) throw std::runtime_error(kXmlIncompativel);
    const std::string& chaveRelida = relidas[d.indice].chave;
    if (chaveRelida != d.nfe.chave || chaveRelida != chaveCabecalho) {
        throw std::runtime_error(kXmlIncompativel);
    }
}

Parametros cabecalho(const Documento& d, Acervo lado, const ProtocoloConsulta& protocolo) {
    const NFe& nfe = d.nfe;
    Conexao& conexao = d.ambiente.conexao;
    Valor emissao = Nulo{};
    if (nfe.emissao.lida) {
        emissao = DataHora{nfe.emissao.ano, nfe.emissao.mes, nfe.emissao.dia, 0, 0, 0};
    }
    // The file's own protocol says more than the consultation's answer.
    std::string textoProtocolo = protocolo.resposta;
    if (nfe.temProtocolo() && !nfe.protocoloXml.empty()) textoProtocolo = nfe.protocoloXml;
    // A plate that does not fit is left out rather than failing the note.
    const bool placaCabe = nfe.placa.size() <= 10;

    Parametros p{
        // A blank key would collide with every other blank one in the
        // store's unique key; NULL is no key at all.
        {"nr_chave", textoOuNulo(nfe.chave)},
        {"nr_nota", numeroDe(nfe.nNF)},
        {"ds_serie", nfe.serie},
        {"dt_emissao", emissao},
        {"dt_proc", dataHoraDoDia(hoje())},
        {"vr_total", Decimal{nfe.vNF.empty() ? "0" : nfe.vNF}},
        {"nr_cnpje", d.cnpjEmitente},
        {"nr_cnpjd", textoOuNulo(d.cnpjDestinatario)},
        {"ds_versao", formataVersao(std::string_view(nfe.versao))},
        {"fg_proc", std::string("N")},
        {"nr_protocolo", textoOuNulo(protocolo.numero)},
        {"ds_protocolo", textoOuNulo(textoProtocolo)},
        {"st_nfe", statusNumerico(protocolo.status)},
        {"st_manifesto", std::int64_t{situacaoManifesto(conexao, d.cnpjDestinatario, nfe.chave)}},
        {"nr_placa", placaCabe ? textoOuNulo(nfe.placa) : Valor{Nulo{}}},
    };
    if (lado == Acervo::Entrada) {
        p.emplace_back("fg_ent", std::string("P"));
        if (d.deEmail && d.ambiente.mensagem != nullptr) {
            const MensagemOrigem& m = *d.ambiente.mensagem;
            p.emplace_back("dt_msg", m.data);
            p.emplace_back("hr_msg", m.hora);
            p.emplace_back("sq_msg", m.sequencia);
        }
    }
    return p;
}

enum class Arquivamento {
    Arquivada,
    Recusada,     // the consultation refused it (logged)
    JaArquivada,  // the store already holds a note with its key
};

Arquivamento arquivaNova(const Documento& d, Acervo lado) {
    const NFe& nfe = d.nfe;
    AmbienteIntake& ambiente = d.ambiente;
    Conexao& conexao = ambiente.conexao;

    ProtocoloConsulta protocolo;
    protocolo.numero = nfe.nProt;
    const bool pode =
        consultaProtocolo(ambiente.config, ambiente.prompt, d.sefaz,
                          lado == Acervo::Entrada ? Acervo::Entrada : Acervo::Saida, nfe.chave,
                          d.cnpjDestinatario, protocolo, "", nfe.emit.endereco.UF);
    if (!pode) {
        registra(d, protocolo.mensagem,
                 lado == Acervo::Entrada ? FormaOrigem::SemBarra : FormaOrigem::ComBarra);
        return Arquivamento::Recusada;
    }

    const bool arquivou = emTransacao(conexao, [&] {
        // The header goes first: when the store refuses it, nothing of the
        // note has been written.
        std::int64_t id = 0;
        try {
            id = insereNota(conexao, lado, cabecalho(d, lado, protocolo));
        } catch (const ErroDuplicidade&) {
            return false;
        }
        if (protocolo.status == "101" || protocolo.status == "151") {
            marcaNotaDestinadaCancelada(conexao, nfe.chave);
        }
        insereArquivoNota(conexao, lado, id, d.bytes);
        confereArquivoGravado(d, lado, id, nfe.chave);
        gravaItensNFe(conexao, nfe, lado, id);
        return true;
    });
    if (!arquivou) return Arquivamento::JaArquivada;
    marcaManifestoProcessado(conexao, nfe.chave, ambiente.config.Processamento.ManifestoDownloadP,
                             true);
    return Arquivamento::Arquivada;
}

// In automatic and manifest runs a note found on file is worth a log row.
void registraJaExistente(const Documento& d, Acervo lado) {
    const AmbienteIntake& ambiente = d.ambiente;
    if (ambiente.modos.ProcAuto || ambiente.modos.ProcManifesto) {
        registra(d, "NFe já existente.",
                 lado == Acervo::Entrada ? FormaOrigem::SemBarra : FormaOrigem::ComBarra);
    }
}

// A note on file may lack its file (listed before it was downloaded) or its
// items: complete what is missing and leave the rest alone.
bool completaExistente(const Documento& d, Acervo lado, std::int64_t id, bool& jaExiste) {
    AmbienteIntake& ambiente = d.ambiente;
    Conexao& conexao = ambiente.conexao;

    const bool gravouArquivo = emTransacao(conexao, [&] {
        const std::optional<std::string> arquivo = arquivoDaNota(conexao, lado, id);
        bool gravou = false;
        if (!arquivo) {
            insereArquivoNota(conexao, lado, id, d.bytes);
            gravou = true;
        } else if (arquivo->empty()) {
            atualizaArquivoNota(conexao, lado, id, d.bytes);
            gravou = true;
        }
        const auto itens = contaItensNota(conexao, lado, id);
        if (itens == 0) gravaItensNFe(conexao, d.nfe, lado, id);
        return gravou;
    });

    marcaManifestoProcessado(conexao, d.nfe.chave, ambiente.config.Processamento.ManifestoDownloadP,
                             true);
    jaExiste = true;
    registraJaExistente(d, lado);
    return gravouArquivo;
}

// A note is the issuer's number and series, whatever its key says.
std::optional<NotaNumerada> procuraNota(const Documento& d, Acervo lado) {
    return notaDoNumero(d.ambiente.conexao, lado, d.cnpjEmitente, numeroDe(d.nfe.nNF), d.nfe.serie);
}

}  // namespace

bool arquivaNoLado(const Documento& d, Acervo lado, bool& jaExiste) {
    const std::optional<NotaNumerada> nota = procuraNota(d, lado);
    // ST_NFE 1 marks a note to be taken again from a new file.
    if (nota && nota->status != 1) return completaExistente(d, lado, nota->id, jaExiste);

    if (nota) excluiNota(d.ambiente.conexao, lado, nota->id);
    switch (arquivaNova(d, lado)) {
        case Arquivamento::Arquivada:
            return true;
        case Arquivamento::Recusada:
            return false;
        case Arquivamento::JaArquivada:
            break;
    }
    // Another program filed the note between the look-up and the insert
    // (several workstations on one database): from here on it is a note on
    // file like any other.
    if (const auto arquivada = procuraNota(d, lado); arquivada && arquivada->status != 1) {
        return completaExistente(d, lado, arquivada->id, jaExiste);
    }
    // The engine also refuses the key while another program's copy is still
    // uncommitted (once the wait for it ends), and that copy may yet be
    // rolled back: only a committed one makes this file a copy.
    if (!chaveNotaNoArquivo(d.ambiente.conexao, lado, d.nfe.chave)) {
        throw ErroConflito("Outro programa está arquivando a mesma NF-e (chave " + d.nfe.chave +
                           ") e ainda não a confirmou.");
    }
    // Its key is on file under another number or series.
    jaExiste = true;
    registraJaExistente(d, lado);
    return false;
}

}  // namespace fiscora::importacao_nfe
