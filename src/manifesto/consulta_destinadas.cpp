#include "manifesto/consulta_destinadas.h"

#include <fmt/format.h>

#include <algorithm>
#include <exception>
#include <fstream>
#include <iterator>

#include "core/arquivo_inteiro.h"
#include "core/datas.h"
#include "db/manifesto_nota_entrada.h"
#include "db/manifesto_pendente.h"
#include "db/registro_eventos.h"
#include "fiscal/chave_acesso.h"
#include "fiscal/documento_distribuido.h"
#include "fiscal/nfe.h"
#include "intake/manifesto_nota.h"
#include "intake/notas_destinadas.h"
#include "manifesto/nsu_empresa.h"
#include "sefaz/servico_distribuicao.h"

namespace fiscora {
namespace {

namespace fs = std::filesystem;
using std::chrono::sys_seconds;

constexpr auto kHoraDeEspera = std::chrono::hours(1);

// The misuse answer: 656 for NF-e services (678 is the CT-e services' code
// for the same rule).
bool consumoIndevido(std::string_view cStat) {
    return cStat == "656" || cStat == "678";
}

std::string semQuebras(std::string texto) {
    std::erase_if(texto, [](char c) { return c == '\r' || c == '\n'; });
    return texto;
}

std::string textoData(const DataHoraDocumento& d) {
    if (!d.lida) return {};
    return fmt::format("{:02}/{:02}/{:04}", d.dia, d.mes, d.ano);
}

std::string textoMomento(sys_seconds instante) {
    const std::time_t t = std::chrono::system_clock::to_time_t(instante);
    std::tm local{};
    localtime_r(&t, &local);
    return fmt::format("{:02}/{:02}/{:04} {:02}:{:02}:{:02}", local.tm_mday, local.tm_mon + 1,
                       local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec);
}

std::string leArquivo(const fs::path& arquivo) {
    std::ifstream in(arquivo, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class Consulta {
public:
    Consulta(ContextoDestinadas& contexto, std::string_view cnpj, const OpcoesDestinadas& opcoes)
        : c_(contexto),
          a_(contexto.ambiente),
          cnpj_(cnpj),
          opcoes_(opcoes),
          downloads_(pastaDownloads(a_.config, contexto.pastaPrograma)) {}

    ResultadoDestinadas executa();

private:
    sys_seconds agora() const { return std::chrono::floor<std::chrono::seconds>(c_.agora()); }
    void registra(const std::string& mensagem, const std::string& chave = {});
    void falha(const std::string& texto, const std::string& chave = {});
    // A failure that gets its log row whoever watches.
    void anomalia(const std::string& texto, const std::string& chave = {});
    // false when the batch must not count as done (its NSU is not stored).
    bool processaDocumento(const DocumentoDistribuido& documento, int& processados, int& incluidos,
                           std::string& data);
    // The documents of one answer in one unit of work, their files on disk
    // before it commits; false when they could not all be kept.
    bool processaLote(const std::vector<DocumentoDistribuido>& documentos, int& processados,
                      int& incluidos, std::string& data);
    bool arquivaEvento(const DocumentoDistribuido& documento, const EventoDistribuido& evento);
    bool mantem(const NotaDistribuida& nota) const;
    void guardaCursor(const std::optional<sys_seconds>& naoAntes);
    bool adiada(CursorNSU& cursor);
    void buscaCompletasFaltantes(std::optional<sys_seconds>& naoAntes);
    std::vector<sys_seconds> avulsasDaUltimaHora() const;

    ContextoDestinadas& c_;
    AmbienteIntake& a_;
    std::string cnpj_;
    OpcoesDestinadas opcoes_;
    fs::path downloads_;
    ResultadoDestinadas r_;
    std::string nsu_;
    bool escreveuArquivo_ = false;
    std::vector<sys_seconds> avulsas_;  // the single-document queries sent lately
};

void Consulta::registra(const std::string& mensagem, const std::string& chave) {
    EntradaLog entrada;
    entrada.tipoLog = "P";
    entrada.tipoDocumento = "M";
    entrada.mensagem = mensagem;
    entrada.chave = chave;
    gravaLog(a_.conexao, a_.prompt, entrada, a_.isGerouLog);
}

void Consulta::falha(const std::string& texto, const std::string& chave) {
    ++r_.falhas;
    r_.erros.push_back(texto);
    if (opcoes_.automatico) {
        registra(texto, chave);
    } else if (c_.acompanhamento != nullptr) {
        c_.acompanhamento->falha(texto);
    }
}

void Consulta::anomalia(const std::string& texto, const std::string& chave) {
    if (!opcoes_.automatico) registra(texto, chave);
    falha(texto, chave);
}

bool Consulta::mantem(const NotaDistribuida& nota) const {
    if (!a_.config.Processamento.ManifestoSoDest) return true;
    try {
        if (nota.completa) return nota.cnpjDestinatario == cnpj_;
        const fs::path completo = downloads_ / (nota.chave + "-nfe.xml");
        std::error_code ec;
        if (fs::exists(completo, ec)) {
            try {
                const std::vector<NFe> notas = leNFe(leArquivo(completo));
                return !notas.empty() && !notas.front().nNF.empty() &&
                       notas.front().dest.documento() == cnpj_;
            } catch (const std::exception&) {
                return true;  // unreadable: kept
            }
        }
        return temNotaEntrada(a_.conexao, nota.chave, cnpj_);
    } catch (const std::exception&) {
        return false;
    }
}

bool Consulta::processaDocumento(const DocumentoDistribuido& documento, int& processados,
                                 int& incluidos, std::string& data) {
    if (!documento.erro.empty()) {
        falha("Erro ao processar notas destinadas. >> NSU " + documento.nsu + ": " +
              semQuebras(documento.erro));
        return true;
    }
    if (!nsuValido(documento.nsu) || comparaNSU(documento.nsu, "0") == 0) {
        // Its row cannot be placed in the company's sequence; the document
        // itself is still taken as far as it goes.
        anomalia("Documento da distribuição com NSU ilegível (\"" +
                 semQuebras(documento.nsu.substr(0, 20)) + "\", schema " +
                 semQuebras(documento.schema.substr(0, 40)) + ").");
    }
    DocumentoDistribuidoLido lido;
    try {
        lido = leDocumentoDistribuido(documento.xml);
    } catch (const std::exception& e) {
        falha("Erro ao processar notas destinadas. >> NSU " + documento.nsu + ": " +
              semQuebras(e.what()));
        return true;
    }
    if (const auto* nota = std::get_if<NotaDistribuida>(&lido)) {
        if (nota->chave.empty()) return true;
        // The key names a file: only a well-formed one does.
        if (!chaveAcessoValida(nota->chave)) {
            falha("Erro ao processar notas destinadas. >> NSU " + documento.nsu +
                  ": chave de acesso inválida \"" + semQuebras(nota->chave.substr(0, 60)) +
                  "\"; documento ignorado.");
            return true;
        }
        const fs::path completo = downloads_ / (nota->chave + "-nfe.xml");
        if (!mantem(*nota)) {
            std::error_code ec;
            fs::remove(completo, ec);
            return true;
        }
        ++processados;
        data = textoData(nota->emissao);
        if (nota->completa) {
            // On disk before the NSU that brought it is stored.
            try {
                std::error_code ec;
                fs::create_directories(downloads_, ec);
                // Made durable with the rest of the batch, before its NSU.
                gravaArquivoInteiro(completo, documento.xml, 0644, false);
                escreveuArquivo_ = true;
                ++r_.arquivos;
            } catch (const std::exception& e) {
                falha("Erro ao processar notas destinadas. >> " + semQuebras(e.what()),
                      nota->chave);
                return false;
            }
        }
        try {
            // The full document is here, whether it makes the row or comes
            // after it; left 'N', the re-query window would ask for it again
            // at every run.
            const bool baixada = nota->completa && !a_.config.Processamento.ManifestoDownloadP;
            const ResultadoGravacaoDestinada g = gravaNotaDestinada(
                a_.conexao, cnpj_, *nota, documento.nsu, diaLocal(c_.agora()), baixada);
            if (g.gravacao == GravacaoDestinada::Criada ||
                g.gravacao == GravacaoDestinada::Completada) {
                ++incluidos;
                r_.linhas.push_back(g.idNota);
            } else if (baixada) {
                marcaManifestoProcessado(a_.conexao, nota->chave, true, false);
            }
        } catch (const std::exception& e) {
            falha("Erro ao processar notas destinadas. >> " + semQuebras(e.what()), nota->chave);
            return false;
        }
        return true;
    }
    if (const auto* evento = std::get_if<EventoDistribuido>(&lido)) {
        if (evento->chave.empty()) return true;
        ++processados;
        data = textoData(evento->dhEvento);
        if (!arquivaEvento(documento, *evento)) return false;
        // Events that are no manifestation nor a cancellation (a CC-e, for
        // one) leave the manifest state as it is.
        const int codigo = codigoDoTipoEvento(evento->tpEvento);
        if (codigo == kSemManifestacao) return true;
        try {
            if (const auto id = idManifesto(a_.conexao, evento->chave, cnpj_)) {
                atualizaManifesto(a_.conexao, *id, "", codigo);
            }
        } catch (const std::exception& e) {
            falha("Erro ao processar notas destinadas. >> " + semQuebras(e.what()), evento->chave);
            return false;
        }
    }
    return true;
}

// A cancellation or a CC-e that SEFAZ sent whole goes to the download
// folder, where the folder run files it with its note as it files any event
// file (the event importer: the XML kept, the note marked cancelled). Other
// events (manifestations) change only the manifest row.
bool Consulta::arquivaEvento(const DocumentoDistribuido& documento,
                             const EventoDistribuido& evento) {
    if (tipoDocumentoDistribuido(documento.schema) != "procEventoNFe") return true;
    if (evento.tpEvento != "110111" && evento.tpEvento != "110112" && evento.tpEvento != "110110") {
        return true;
    }
    // The key and the NSU name a file: only well-formed ones do.
    if (!chaveAcessoValida(evento.chave)) {
        falha("Erro ao processar notas destinadas. >> NSU " + documento.nsu +
              ": chave de acesso inválida \"" + semQuebras(evento.chave.substr(0, 60)) +
              "\"; evento ignorado.");
        return true;
    }
    const std::string nsu = nsuValido(documento.nsu) ? nsuSemZeros(documento.nsu) : "0";
    const fs::path arquivo =
        downloads_ / (evento.chave + "-" + evento.tpEvento + "-" + nsu + "-procEventoNFe.xml");
    try {
        std::error_code ec;
        fs::create_directories(downloads_, ec);
        // Made durable with the rest of the batch, before its NSU.
        gravaArquivoInteiro(arquivo, documento.xml, 0644, false);
        escreveuArquivo_ = true;
        ++r_.arquivos;
    } catch (const std::exception& e) {
        falha("Erro ao processar notas destinadas. >> " + semQuebras(e.what()), evento.chave);
        return false;
    }
    return true;
}

std::vector<sys_seconds> Consulta::avulsasDaUltimaHora() const {
    std::vector<sys_seconds> recentes;
    const sys_seconds limite = agora() - kHoraDeEspera;
    for (const sys_seconds m : avulsas_) {
        if (m > limite) recentes.push_back(m);
    }
    return recentes;
}

void Consulta::guardaCursor(const std::optional<sys_seconds>& naoAntes) {
    CursorNSU cursor;
    cursor.nsu = nsuValido(nsu_) ? nsu_ : "0";
    cursor.naoConsultarAntes = naoAntes;
    cursor.consultasAvulsas = avulsasDaUltimaHora();
    // A starting point the user chose may lie behind the stored one.
    const bool recuo = opcoes_.inicio != InicioConsulta::UltimoNSU;
    gravaCursorNSU(c_.pastaPrograma, cnpj_, cursor, recuo);
}

bool Consulta::processaLote(const std::vector<DocumentoDistribuido>& documentos, int& processados,
                            int& incluidos, std::string& data) {
    bool completo = true;
    escreveuArquivo_ = false;
    const std::size_t linhasAntes = r_.linhas.size();
    {
        // The batch's rows in one unit of work (each document a savepoint
        // inside it): committed, with the batch's files flushed to the
        // disk, before its NSU is stored.
        UnidadeTrabalho unidade(a_.conexao);
        for (const DocumentoDistribuido& documento : documentos) {
            if (c_.acompanhamento != nullptr) c_.acompanhamento->avancaDocumento();
            if (!processaDocumento(documento, processados, incluidos, data)) {
                completo = false;
                break;
            }
        }
        try {
            if (completo && escreveuArquivo_) sincronizaPasta(downloads_);
            if (completo) unidade.confirma();
        } catch (const std::exception& e) {
            falha("Erro ao processar notas destinadas. >> " + semQuebras(e.what()));
            completo = false;
        }
    }
    r_.processados += processados;
    r_.incluidos += incluidos;
    if (!completo) r_.linhas.resize(linhasAntes);
    return completo;
}

// A moment further than the hour SEFAZ asks for can only come from a clock
// that was moved back since it was stored; left alone it would hold the
// company back for as long. Stored capped, so the next run sees the same.
bool Consulta::adiada(CursorNSU& cursor) {
    if (!cursor.naoConsultarAntes) return false;
    const sys_seconds teto = agora() + kHoraDeEspera;
    if (*cursor.naoConsultarAntes > teto) {
        cursor.naoConsultarAntes = teto;
        try {
            gravaCursorNSU(c_.pastaPrograma, cnpj_, cursor);
        } catch (const std::exception&) {  // NOLINT(bugprone-empty-catch): capped again next run
        }
    }
    if (agora() >= *cursor.naoConsultarAntes) return false;
    r_.adiada = true;
    r_.aguardarAte = cursor.naoConsultarAntes;
    r_.nsu = cursor.nsu;
    const std::string texto =
        "Consulta de notas destinadas ao CNPJ " + cnpj_ +
        " não enviada: o SEFAZ só aceita nova consulta a partir de " +
        textoMomento(*cursor.naoConsultarAntes) +
        " (uma hora depois da última resposta sem documentos ou do consumo indevido).";
    if (opcoes_.automatico) {
        registra(texto);
    } else {
        a_.prompt.erro(texto, "Consumo indevido");
    }
    return true;
}

// Notes recorded in the last days whose full document never came, though
// the company manifested, are asked for by key: never by winding the NSU
// back, which SEFAZ treats as misuse and which would fetch everything after
// it again. A few per run, and never more than the service allows an hour.
void Consulta::buscaCompletasFaltantes(std::optional<sys_seconds>& naoAntes) {
    const int dias = a_.config.Processamento.ManifestoDiasNSURet > 0
                         ? a_.config.Processamento.ManifestoDiasNSURet
                         : 30;
    const int livres =
        std::min(opcoes_.maximoBuscas,
                 kMaximoBuscasPorHora - static_cast<int>(avulsasDaUltimaHora().size()));
    if (livres <= 0) return;
    std::vector<std::string> chaves;
    try {
        const auto desde = std::chrono::year_month_day{std::chrono::sys_days{diaLocal(c_.agora())} -
                                                       std::chrono::days{dias}};
        chaves =
            notasSemDocumentoCompleto(a_.conexao, cnpj_, desde, static_cast<std::size_t>(livres));
    } catch (const std::exception& e) {
        falha("Erro ao consultar notas destinadas. >> " + semQuebras(e.what()));
        return;
    }
    std::string data;
    for (const std::string& chave : chaves) {
        if (c_.parar != nullptr && c_.parar->load()) {
            r_.interrompida = true;
            break;
        }
        PedidoDistribuicao pedido;
        pedido.ufAutor = a_.config.SEFAZ.UF;
        pedido.cnpjCpf = cnpj_;
        pedido.tipo = TipoDistribuicao::Chave;
        pedido.valor = chave;
        ResultadoDistribuicao resposta;
        avulsas_.push_back(agora());
        ++r_.buscasPorChave;
        try {
            const ClienteSoap& cliente = c_.sefaz.cliente(cnpj_);
            resposta = consultaDistribuicao(cliente, c_.sefaz.nfe(), c_.sefaz.enderecos(), pedido);
        } catch (const std::exception& e) {
            falha("Erro ao consultar notas destinadas. >> " + semQuebras(e.what()), chave);
            break;
        }
        ++r_.lotes;
        if (consumoIndevido(resposta.cStat)) {
            naoAntes = agora() + kHoraDeEspera;
            falha("Erro ao consultar notas destinadas. >> " + resposta.cStat + " | " +
                      semQuebras(resposta.xMotivo),
                  chave);
            break;
        }
        if (resposta.cStat == "138") {
            int processados = 0;
            int incluidos = 0;
            if (!processaLote(resposta.documentos, processados, incluidos, data)) break;
        } else if (resposta.cStat != "137" && resposta.cStat != "632") {
            // 137 and 632: nothing for the key (yet, or any more); it is
            // asked for again while it stays in the window.
            falha("Erro ao consultar notas destinadas. >> " + resposta.cStat + " | " +
                      semQuebras(resposta.xMotivo),
                  chave);
        }
    }
    try {
        guardaCursor(naoAntes);
    } catch (const std::exception& e) {
        falha("Erro ao gravar o NSU. >> " + semQuebras(e.what()));
    }
}

ResultadoDestinadas Consulta::executa() {
    CursorNSU cursor = leCursorNSU(c_.pastaPrograma, cnpj_, c_.configuracao);
    avulsas_ = cursor.consultasAvulsas;
    if (adiada(cursor)) return r_;
    nsu_ = opcoes_.inicio == InicioConsulta::Ultimos3Meses ? std::string("0") : cursor.nsu;
    std::optional<sys_seconds> naoAntes;
    const bool especifico = opcoes_.inicio == InicioConsulta::NSUEspecifico;
    bool continua = true;
    bool encerradaBem = false;  // ended on an answer, not on a failure
    int lote = 0;
    std::string data;
    while (continua) {
        continua = false;
        if (lote >= opcoes_.maximoConsultas) {
            // The next run goes on from here; SEFAZ still holds more.
            continua = true;
            registra("Consulta de notas destinadas ao CNPJ " + cnpj_ + " encerrada após " +
                     std::to_string(lote) +
                     " consultas nesta execução; continua na próxima, a "
                     "partir do NSU " +
                     nsuSemZeros(nsu_) + ".");
            encerradaBem = true;
            break;
        }
        ++lote;
        PedidoDistribuicao pedido;
        pedido.ufAutor = a_.config.SEFAZ.UF;
        pedido.cnpjCpf = cnpj_;
        pedido.tipo = especifico ? TipoDistribuicao::NSU : TipoDistribuicao::UltimoNSU;
        pedido.valor = especifico ? opcoes_.nsuEspecifico : nsu_;
        ResultadoDistribuicao resposta;
        try {
            const ClienteSoap& cliente = c_.sefaz.cliente(cnpj_);
            resposta = consultaDistribuicao(cliente, c_.sefaz.nfe(), c_.sefaz.enderecos(), pedido);
        } catch (const std::exception& e) {
            falha("Erro ao consultar notas destinadas. >> " + semQuebras(e.what()));
            break;
        }
        ++r_.lotes;
        if (consumoIndevido(resposta.cStat)) {
            // Blocked for an hour from now; asking again before that would
            // restart it. The answer says where the company's sequence is.
            naoAntes = agora() + kHoraDeEspera;
            if (nsuValido(resposta.ultNSU) && comparaNSU(resposta.ultNSU, "0") > 0) {
                nsu_ = resposta.ultNSU;
            }
            falha("Erro ao consultar notas destinadas. >> " + resposta.cStat + " | " +
                  semQuebras(resposta.xMotivo));
            try {
                guardaCursor(naoAntes);
            } catch (const std::exception& e) {
                falha("Erro ao gravar o NSU. >> " + semQuebras(e.what()));
            }
            break;
        }
        if (resposta.cStat != "137" && resposta.cStat != "138") {
            falha("Erro ao consultar notas destinadas. >> " + resposta.cStat + " | " +
                  semQuebras(resposta.xMotivo));
            break;
        }
        if (c_.acompanhamento != nullptr) {
            c_.acompanhamento->iniciaLote(lote, nsuSemZeros(resposta.maxNSU),
                                          static_cast<int>(resposta.documentos.size()));
        }
        int processados = 0;
        int incluidos = 0;
        // A batch whose documents could not all be kept leaves the NSU where
        // it was: the next run asks for them again.
        if (!processaLote(resposta.documentos, processados, incluidos, data)) break;
        const std::string nsuEnviado = nsu_;
        if (nsuValido(resposta.ultNSU)) nsu_ = resposta.ultNSU;
        bool parado = false;
        if (!especifico) {
            const bool semMais =
                resposta.cStat == "137" ||
                (nsuValido(resposta.maxNSU) && comparaNSU(resposta.ultNSU, resposta.maxNSU) >= 0);
            if (semMais) {
                naoAntes = agora() + kHoraDeEspera;
            } else if (!nsuValido(resposta.ultNSU) ||
                       comparaNSU(resposta.ultNSU, nsuEnviado) <= 0) {
                // More announced, yet nothing moved: asking again at once
                // would get the same answer for ever.
                anomalia("Consulta de notas destinadas ao CNPJ " + cnpj_ +
                         " encerrada: o SEFAZ respondeu sem avançar o NSU (enviado " +
                         nsuSemZeros(nsuEnviado) + ", ultNSU " + nsuSemZeros(resposta.ultNSU) +
                         ", maxNSU " + nsuSemZeros(resposta.maxNSU) + ").");
                if (comparaNSU(nsu_, nsuEnviado) < 0) nsu_ = nsuEnviado;
                parado = true;
            } else {
                continua = true;
            }
        }
        try {
            guardaCursor(naoAntes);
        } catch (const std::exception& e) {
            falha("Erro ao gravar o NSU. >> " + semQuebras(e.what()));
            continua = false;
            break;
        }
        if (c_.acompanhamento != nullptr) {
            c_.acompanhamento->concluiLote(processados, incluidos, nsuSemZeros(nsu_), data);
        }
        if (parado) break;
        encerradaBem = !continua;
        if (c_.parar != nullptr && c_.parar->load()) {
            r_.interrompida = true;
            break;
        }
        if (especifico) break;
        if (opcoes_.limiteLotes > 0 && opcoes_.limiteLotes < lote) {
            encerradaBem = true;
            break;
        }
    }
    r_.maisDocumentos = continua;
    if (encerradaBem && opcoes_.automatico && !r_.interrompida) buscaCompletasFaltantes(naoAntes);
    r_.aguardarAte = naoAntes;
    r_.nsu = nsu_;
    return r_;
}

}  // namespace

fs::path pastaDownloads(const Configuracao& config, const fs::path& pastaPrograma) {
    const fs::path temporaria = config.Processamento.DirTemp.empty()
                                    ? pastaPrograma / "tmp"
                                    : fs::path(config.Processamento.DirTemp);
    return temporaria / "downloads";
}

ResultadoDestinadas consultaDestinadas(ContextoDestinadas& contexto, std::string_view cnpj,
                                       const OpcoesDestinadas& opcoes) {
    (void)arquivoNSU(contexto.pastaPrograma, cnpj);
    Consulta consulta(contexto, cnpj, opcoes);
    return consulta.executa();
}

}  // namespace fiscora
