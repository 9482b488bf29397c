#include "intake/pasta_processamento.h"

#include <fmt/format.h>

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "core/datas.h"
#include "core/nomes.h"
#include "db/registro_eventos.h"
#include "intake/arquivos_pasta.h"
#include "intake/leitura_antecipada.h"

namespace fs = std::filesystem;
using std::chrono::milliseconds;

namespace fiscora {

namespace {

// Every importer is offered the file as a folder import.
constexpr const char* direcao = "M";

// How often the held-back files are offered again. A file that met another
// program's work waits, before each new pass, as long as that program keeps
// a group of files uncommitted (the same limits as ours, by default a
// second), so that a few passes see it through.
constexpr int kPassagens = 5;

constexpr const char* mensagemNaoReconhecido =
    "Arquivo não reconhecido como Documento Fiscal ou não faz referencia á nenhum documento já "
    "processado!";

std::string comSeparador(const fs::path& pasta) {
    auto texto = pasta.string();
    if (texto.empty() || texto.back() != fs::path::preferred_separator) {
        texto += fs::path::preferred_separator;
    }
    return texto;
}

std::string aparado(const std::string& texto) {
    const auto inicio = texto.find_first_not_of(" \t\r\n");
    if (inicio == std::string::npos) return {};
    const auto fim = texto.find_last_not_of(" \t\r\n");
    return texto.substr(inicio, fim - inicio + 1);
}

std::string semQuebras(std::string texto) {
    std::erase_if(texto, [](char c) { return c == '\r' || c == '\n'; });
    return texto;
}

std::string linhaArquivo(const char* situacao, const char* rotulo, const fs::path& arquivo) {
    return std::string(situacao) + rotulo + " : [ " + arquivo.filename().string() + " ]";
}

bool pastaVisitavel(const fs::directory_entry& entrada) {
    std::error_code ec;
    if (!fs::is_directory(entrada.symlink_status(ec))) return false;
    const auto nome = entrada.path().filename().string();
    return nome.find('.') == std::string::npos && !mesmoNome(nome, "zip");
}

std::vector<fs::path> subpastas(const fs::path& pasta) {
    std::vector<fs::path> pastas;
    std::error_code ec;
    for (fs::directory_iterator it(pasta, ec), fim; !ec && it != fim; it.increment(ec)) {
        if (pastaVisitavel(*it)) pastas.push_back(it->path());
    }
    std::sort(pastas.begin(), pastas.end(), [](const fs::path& a, const fs::path& b) {
        const auto ma = maiusculas(a.filename().string());
        const auto mb = maiusculas(b.filename().string());
        return ma != mb ? ma < mb : a < b;
    });
    return pastas;
}

std::vector<fs::path> arquivosXml(const fs::path& pasta) {
    auto arquivos = arquivosDaPasta(pasta, "*.xml");
    std::erase_if(arquivos, [](const fs::path& p) {
        return maiusculas(p.filename().string()) == "SCONF.XML";
    });
    return arquivos;
}

// A folder strictly inside `raiz` (never `raiz` itself).
bool abaixoDe(const fs::path& pasta, const fs::path& raiz) {
    const fs::path relativa = pasta.lexically_relative(raiz);
    return !relativa.empty() && relativa != "." && *relativa.begin() != "..";
}

// The importers find the folder's read-ahead through the environment while
// its files are offered, and no longer.
class LeituraEmUso {
public:
    LeituraEmUso(AmbienteIntake& ambiente, LeituraAntecipada& leitura)
        : ambiente_(ambiente), anterior_(ambiente.leituraAntecipada) {
        ambiente_.leituraAntecipada = &leitura;
    }
    ~LeituraEmUso() { ambiente_.leituraAntecipada = anterior_; }
    LeituraEmUso(const LeituraEmUso&) = delete;
    LeituraEmUso& operator=(const LeituraEmUso&) = delete;

private:
    AmbienteIntake& ambiente_;
    LeituraAntecipada* anterior_;
};

}  // namespace

std::string textoEstimativa(milliseconds estimado) {
    const auto segundos = std::max<long long>(0, estimado.count() / 1000);
    return fmt::format("Processamento - Tempo estimado : [ {:02}:{:02} ]", segundos / 60,
                       segundos % 60);
}

ProcessamentoPasta::ProcessamentoPasta(AmbienteIntake& ambiente, Journal& journal, Oferta oferta,
                                       std::atomic<bool>& parar, EventosPasta eventos)
    : ambiente_(ambiente),
      journal_(journal),
      oferta_(std::move(oferta)),
      parar_(parar),
      eventos_(std::move(eventos)) {}

bool ProcessamentoPasta::processaTodas(bool automatico) {
    journal_.limpa();
    for (const auto& pasta : ambiente_.config.Saidas.Diretorio) {
        if (!processaPasta(pasta, false, automatico)) return false;
    }
    return true;
}

bool ProcessamentoPasta::processaPasta(const std::string& pastaRaiz, bool limpar,
                                       bool /*automatico*/) {
    if (limpar) journal_.limpa();
    journal_.adiciona(" ");
    journal_.adiciona("Processo iniciado...\r\n");

    const auto pasta = aparado(pastaRaiz);
    std::error_code ec;
    if (pasta.empty() || !fs::is_directory(pasta, ec)) {
        journal_.adiciona("Diretório não existe ou não configurado.\r\n");
        journal_.adiciona("\r\nProcesso encerrado...");
        return true;
    }

    raiz_ = fs::path(pasta).lexically_normal();
    if (!raiz_.has_filename() && raiz_.has_parent_path()) raiz_ = raiz_.parent_path();
    adiados_.clear();
    bool concluido = true;
    if (ambiente_.config.Saidas.ProcSubPastas) {
        percorreSubpastas(raiz_);
    } else {
        concluido = processaArquivos(raiz_);
    }
    // A stopped run leaves the held-back files where they are, untouched,
    // like the files it never reached.
    if (!parar_.load()) retomaAdiados();
    adiados_.clear();

    const bool parado = parar_.load();
    if (parado) {
        journal_.adiciona("  ", CorJornal::Vermelho, true);
        journal_.adiciona("Processamento de pasta INTERROMPIDO pelo usuário!", CorJornal::Vermelho,
                          true);
    }
    reiniciaAndamento();
    journal_.adiciona("\r\nProcesso encerrado...");
    parar_.store(false);
    atualiza();

    if (ambiente_.config.Processamento.DiasCanc > 0 && eventos_.verificaCancelamentos) {
        eventos_.verificaCancelamentos();
    }
    if (eventos_.aoConcluirRaiz) eventos_.aoConcluirRaiz();
    return concluido && !parado;
}

void ProcessamentoPasta::percorreSubpastas(const fs::path& pasta) {
    for (const auto& subpasta : subpastas(pasta)) percorreSubpastas(subpasta);
    atualiza();
    if (parar_.load()) return;
    processaArquivos(pasta);
    // The watched folder itself stays even when empty: removing it would
    // make every later run report it missing.
    if (ambiente_.config.Processamento.DelDirVazio && pasta != raiz_) removePasta(pasta, true);
}

bool ProcessamentoPasta::processaArquivos(const fs::path& pasta) {
    journal_.adiciona("Carregando arquivos... [" + comSeparador(pasta) + "]" + "\r\n");
    andamento_.pasta = pasta;

    for (const char* mascara : {"*.zip", "*.rar", "*.7z"}) {
        for (const auto& compactado : arquivosDaPasta(pasta, mascara)) {
            const auto extracao =
                descompactaArquivo(ambiente_.config, journal_, compactado, raiz_, limites_);
            // An unattended run leaves no other trace of an archive it could
            // not open.
            if (!extracao.ok) {
                registra(compactado, "Erro na descompactação : " + semQuebras(extracao.motivo), "");
            }
            atualiza();
        }
    }

    const auto arquivos = arquivosXml(pasta);
    const int total = static_cast<int>(arquivos.size());
    andamento_.total = total;
    andamento_.posicao = 0;
    andamento_.contador = "0/" + std::to_string(total);
    andamento_.podeParar = true;
    andamento_.decorrido = milliseconds(0);
    andamento_.estimado = milliseconds(0);
    atualiza();

    const auto inicio = std::chrono::steady_clock::now();
    bool concluido = true;
    LeituraAntecipada leitura(arquivos);
    const LeituraEmUso emUso(ambiente_, leitura);
    LoteArquivos lote(ambiente_.conexao, limitesLote_);
    for (int i = 0; i < total; ++i) {
        if (i % 1000 == 0) {
            fechaLote(lote);
            if (eventos_.aoRecarregar) eventos_.aoRecarregar();
            atualiza();
        }
        andamento_.contador = std::to_string(i + 1) + "/" + std::to_string(total);
        atualiza();
        if (parar_.load()) {
            concluido = false;
            break;
        }

        const auto& arquivo = arquivos[static_cast<std::size_t>(i)];
        if (const auto adiamento = ofereceArquivo(arquivo, lote, Adiavel{})) {
            adiados_.push_back({arquivo, *adiamento});
        }
        if (lote.cheio()) fechaLote(lote);

        andamento_.posicao = i + 1;
        andamento_.decorrido =
            std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - inicio);
        const auto decorrido = static_cast<double>(andamento_.decorrido.count());
        andamento_.estimado = milliseconds(static_cast<long long>(
            static_cast<double>(total) / static_cast<double>(i + 1) * decorrido - decorrido));
        andamento_.status = textoEstimativa(andamento_.estimado);
        atualiza();
    }
    fechaLote(lote);

    andamento_.podeParar = false;
    journal_.adiciona(" ");
    atualiza();
    return concluido;
}

void ProcessamentoPasta::retomaAdiados() {
    if (adiados_.empty()) return;
    std::vector<Adiado> pendentes = std::exchange(adiados_, {});
    const std::vector<Adiado> todos = pendentes;
    LoteArquivos lote(ambiente_.conexao, limitesLote_);
    for (int passagem = 1; !pendentes.empty() && !parar_.load(); ++passagem) {
        const bool ultima = passagem == kPassagens;
        // Documents first: the events may refer to them.
        const auto fimConflitos =
            std::stable_partition(pendentes.begin(), pendentes.end(),
                                  [](const Adiado& a) { return a.motivo == Adiamento::Conflito; });
        // The other program is most likely filing the same few documents
        // at the end of its own run: give its group the time to commit.
        if (passagem > 1 && fimConflitos != pendentes.begin()) {
            atualiza();
            std::this_thread::sleep_for(limitesLote_.duracao);
        }
        std::vector<Adiado> seguintes;
        for (const Adiado& adiado : pendentes) {
            atualiza();
            if (parar_.load()) break;
            // An event waits for its note another pass only while a
            // document held back before it (its note, perhaps) is still
            // waiting.
            const Adiavel adiavel{!ultima && !seguintes.empty(), !ultima};
            if (const auto adiamento = ofereceArquivo(adiado.arquivo, lote, adiavel)) {
                seguintes.push_back({adiado.arquivo, *adiamento});
            }
            // What another program also wants is held no longer than needed.
            if (adiado.motivo == Adiamento::Conflito || lote.cheio()) fechaLote(lote);
        }
        // Committed before the next pass, so that another program waiting
        // for these rows can go on.
        fechaLote(lote);
        pendentes = std::move(seguintes);
    }
    removePastasEsvaziadas(todos);
}

// The walk removes a subfolder left empty after its files were handled; one
// that still held files waiting for the end of the run is removed now that
// they are handled, and so is a parent that held only it.
void ProcessamentoPasta::removePastasEsvaziadas(const std::vector<Adiado>& adiados) {
    if (!ambiente_.config.Saidas.ProcSubPastas || !ambiente_.config.Processamento.DelDirVazio) {
        return;
    }
    std::vector<fs::path> pastas;
    for (const Adiado& a : adiados) pastas.push_back(a.arquivo.parent_path().lexically_normal());
    // Deepest first.
    std::sort(pastas.begin(), pastas.end(), [](const fs::path& a, const fs::path& b) {
        return std::distance(a.begin(), a.end()) > std::distance(b.begin(), b.end());
    });
    for (fs::path pasta : pastas) {
        while (abaixoDe(pasta, raiz_)) {
            std::error_code ec;
            if (fs::exists(pasta, ec)) {
                removePasta(pasta, true);
                if (fs::exists(pasta, ec)) break;
            }
            pasta = pasta.parent_path();
        }
    }
}

std::optional<ProcessamentoPasta::Adiamento> ProcessamentoPasta::ofereceArquivo(
    const fs::path& arquivo, LoteArquivos& lote, Adiavel adiavel) {
    SituacaoArquivo situacao;
    const char* rotulo = rotuloTipo(TipoDocumento::Arquivo);
    ambiente_.isGerouLog = false;
    lote.preparaArquivo();
    try {
        // Whatever this file did is undone alone when it fails.
        UnidadeTrabalho unidade(ambiente_.conexao);
        // Listed a moment ago, but another program (a mail harvest, a user)
        // may have taken it since.
        std::error_code ec;
        if (!fs::is_regular_file(arquivo, ec)) {
            throw std::runtime_error("Arquivo não encontrado: " + arquivo.string());
        }
        const ResultadoOferta resultado = oferta_(arquivo);
        // Nothing is said or done about the file until its note had its
        // chance to be filed.
        if (adiavel.aguardaNota && resultado.aguardaNota && !ambiente_.isGerouLog) {
            return Adiamento::AguardaNota;
        }
        unidade.confirma();
        situacao.jaExistia = resultado.jaExistia;
        if (resultado.importado) {
            rotulo = rotuloTipo(resultado.tipo);
            journal_.adiciona(linhaArquivo("PROCESSADO   - ", rotulo, arquivo), CorJornal::Verde);
        } else {
            situacao.naoReconhecido = true;
            rotulo = rotuloTipo(resultado.tipo);
            if (resultado.jaExistia) {
                journal_.adiciona(linhaArquivo("JA EXISTENTE - ", rotulo, arquivo),
                                  CorJornal::Roxo);
            } else if (maiusculas(arquivo.filename().string()).find("-RESNFE.XML") ==
                       std::string::npos) {
                // Summary notes (resNFe) from the distribution query are
                // expected to go unfiled; they are logged but not journalled.
                journal_.adiciona(linhaArquivo("IGNORADO     - ", rotulo, arquivo),
                                  CorJornal::Roxo);
            }
            if (!ambiente_.isGerouLog) registra(arquivo, mensagemNaoReconhecido, "0");
        }
    } catch (const ErroConflito& erro) {
        // Another program (another workstation) is filing the same document
        // or changing the same note right now; once it commits, this file
        // finds the document on file.
        if (adiavel.conflito) return Adiamento::Conflito;
        // Still in the way after every pass: the file stays where it is,
        // neither moved nor deleted, and the next run offers it again.
        situacao.falhou = true;
        journal_.adiciona(linhaArquivo("IGNORADO     - ", rotulo, arquivo), CorJornal::Vermelho);
        registra(arquivo, "Exception >> " + semQuebras(erro.what()), "");
        concluiArquivo(arquivo, situacao);
        return std::nullopt;
    } catch (const std::exception& erro) {
        situacao.falhou = true;
        journal_.adiciona(linhaArquivo("IGNORADO     - ", rotulo, arquivo), CorJornal::Vermelho);
        registra(arquivo, "Exception >> " + semQuebras(erro.what()), "");
    } catch (...) {
        situacao.falhou = true;
        journal_.adiciona(linhaArquivo("IGNORADO     - ", rotulo, arquivo), CorJornal::Vermelho);
        registra(arquivo, "Exception >> erro desconhecido", "");
    }
    // The XML analysis window of watched runs (Opcoes.Analise, in a run
    // that is not automatic) takes the place of the post-processing here
    // once the desktop has it.
    lote.aposConfirmar(arquivo, [this, arquivo, situacao] {
        trataArquivo(ambiente_.config, raiz_, arquivo, situacao);
        concluiArquivo(arquivo, situacao);
    });
    return std::nullopt;
}

void ProcessamentoPasta::concluiArquivo(const fs::path& arquivo, const SituacaoArquivo& situacao) {
    if (eventos_.aoConcluirArquivo) eventos_.aoConcluirArquivo(arquivo, situacao);
}

void ProcessamentoPasta::fechaLote(LoteArquivos& lote) {
    try {
        lote.fecha();
    } catch (const ErroLote& erro) {
        // The files stay where they are; the next run files them again.
        for (const auto& arquivo : erro.arquivos) {
            journal_.adiciona(
                linhaArquivo("IGNORADO     - ", rotuloTipo(TipoDocumento::Arquivo), arquivo),
                CorJornal::Vermelho);
            registra(arquivo, "Exception >> " + semQuebras(erro.what()), "");
            SituacaoArquivo situacao;
            situacao.falhou = true;
            concluiArquivo(arquivo, situacao);
        }
    }
}

void ProcessamentoPasta::registra(const fs::path& arquivo, std::string mensagem,
                                  std::string chave) {
    EntradaLog entrada;
    entrada.tipoLog = "A";
    entrada.tipoDocumento = direcao;
    entrada.arquivo = arquivo.string();
    entrada.emissao = dataHoraDoDia(hoje());
    entrada.numeroNota = 0;
    entrada.chave = std::move(chave);
    entrada.mensagem = std::move(mensagem);
    gravaLog(ambiente_.conexao, ambiente_.prompt, entrada, ambiente_.isGerouLog);
}

void ProcessamentoPasta::atualiza() {
    if (eventos_.aoAtualizar) eventos_.aoAtualizar(andamento_);
}

void ProcessamentoPasta::reiniciaAndamento() {
    andamento_ = AndamentoPasta{};
}

}  // namespace fiscora
