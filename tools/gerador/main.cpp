// GeraDocumentos: writes synthetic NF-e, CT-e and NF-e events into a folder,
// for tests, the demo and the benchmarks.

#include <charconv>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gerador_documentos.h"

namespace {

using fiscora::gerador::DocumentoGerado;
using fiscora::gerador::GeradorDocumentos;

// Printed for --help, after an unknown option, and when --saida is missing.
constexpr std::string_view kUso =
    "Uso: GeraDocumentos --saida PASTA [opções]\n"
    "Grava NF-e, CT-e e eventos sintéticos (homologação, assinatura fictícia) em PASTA.\n"
    "\n"
    "  --saida PASTA          pasta de destino (criada se não existir)\n"
    "  --nfe N                quantas NF-e (padrão 10)\n"
    "  --itens K              itens por NF-e, 1 a 990 (padrão 5)\n"
    "  --cte N                quantos CT-e (padrão 0); levam chaves das NF-e geradas\n"
    "  --eventos              uma CC-e para cada NF-e e um cancelamento para cada segunda\n"
    "  --semente S            semente; a mesma semente grava os mesmos bytes (padrão 1)\n"
    "  --emitente CNPJ        emitente das NF-e e remetente dos CT-e\n"
    "  --destinatario CNPJ    destinatário das NF-e e dos CT-e (11 dígitos: CPF)\n"
    "  --alfanumerico         CNPJs sorteados com letras (regra de 2026)\n"
    "  --participantes N      emitentes, destinatários e demais partes sorteados entre N\n"
    "                         empresas fixas, como num cadastro real (padrão 0: uma nova\n"
    "                         empresa para cada documento)\n"
    "  --help                 esta ajuda\n";

// The counts are long long so that interpreta can range-check them before executa narrows them.
struct Argumentos {
    std::filesystem::path saida;
    long long nfe = 10;
    long long itens = 5;
    long long cte = 0;
    bool eventos = false;
    std::uint64_t semente = 1;
    std::string emitente;
    std::string destinatario;
    bool alfanumerico = false;
    long long participantes = 0;
    bool ajuda = false;
};

// Succeeds only if the whole text parses. "12x", an empty text and a leading '+' all fail, and a
// '-' fails for the unsigned seed.
template <typename T>
bool numero(std::string_view texto, T& valor) {
    const auto fim = texto.data() + texto.size();
    const auto [ponteiro, erro] = std::from_chars(texto.data(), fim, valor);
    return erro == std::errc{} && ponteiro == fim;
}

// nullopt after printing the reason.
std::optional<Argumentos> interpreta(int argc, char** argv) {
    Argumentos args;
    const std::vector<std::string_view> lista(argv + 1, argv + argc);
    for (std::size_t i = 0; i < lista.size(); ++i) {
        const std::string_view opcao = lista[i];
        // Consumes the next argument, advancing i so that it is not read again as an option. It
        // returns nullopt when the option is the last argument.
        const auto valor = [&]() -> std::optional<std::string_view> {
            if (i + 1 >= lista.size()) return std::nullopt;
            return lista[++i];
        };
        // Parses the value and then checks it against [minimo, maximo]. On failure destino may
        // hold a parsed value, but interpreta then gives up.
        const auto inteiro = [&](long long& destino, long long minimo, long long maximo) {
            const auto texto = valor();
            return texto && numero(*texto, destino) && destino >= minimo && destino <= maximo;
        };
        bool certo = true;
        if (opcao == "--help" || opcao == "-h") {
            args.ajuda = true;
        } else if (opcao == "--saida") {
            const auto texto = valor();
            // An empty path is rejected here because an empty saida is what signals a missing
            // --saida below.
            certo = texto && !texto->empty();
            if (certo) args.saida = std::string(*texto);
        } else if (opcao == "--nfe") {
            certo = inteiro(args.nfe, 0, 100'000'000);
        } else if (opcao == "--itens") {
            certo = inteiro(args.itens, 1, 990);
        } else if (opcao == "--cte") {
            certo = inteiro(args.cte, 0, 100'000'000);
        } else if (opcao == "--eventos") {
            args.eventos = true;
        } else if (opcao == "--semente") {
            const auto texto = valor();
            certo = texto && numero(*texto, args.semente);
        } else if (opcao == "--emitente") {
            const auto texto = valor();
            // An empty value is accepted and leaves the issuer to be drawn.
            certo = texto.has_value();
            if (certo) args.emitente = std::string(*texto);
        } else if (opcao == "--destinatario") {
            const auto texto = valor();
            certo = texto.has_value();
            if (certo) args.destinatario = std::string(*texto);
        } else if (opcao == "--alfanumerico") {
            args.alfanumerico = true;
        } else if (opcao == "--participantes") {
            certo = inteiro(args.participantes, 0, 10'000'000);
        } else {
            // Unknown options stop parsing at once and print the usage text.
            std::fprintf(stderr, "Opção desconhecida: %.*s\n%.*s", static_cast<int>(opcao.size()),
                         opcao.data(), static_cast<int>(kUso.size()), kUso.data());
            return std::nullopt;
        }
        if (!certo) {
            std::fprintf(stderr, "Valor ausente ou inválido para %.*s\n",
                         static_cast<int>(opcao.size()), opcao.data());
            return std::nullopt;
        }
    }
    // --help waives --saida, but later options are still parsed, so an invalid one after --help
    // still fails.
    if (!args.ajuda && args.saida.empty()) {
        std::fprintf(stderr, "Falta --saida PASTA\n%.*s", static_cast<int>(kUso.size()),
                     kUso.data());
        return std::nullopt;
    }
    return args;
}

// Binary mode keeps the generator's bytes unchanged and trunc overwrites existing files. Checking
// the stream after close catches both write and close failures.
void grava(const std::filesystem::path& caminho, const std::string& conteudo) {
    std::ofstream arquivo(caminho, std::ios::binary | std::ios::trunc);
    arquivo.write(conteudo.data(), static_cast<std::streamsize>(conteudo.size()));
    arquivo.close();
    if (!arquivo) throw std::runtime_error("não foi possível gravar " + caminho.string());
}

struct NotaGerada {
    std::string chave;
    std::string protocolo;
};

int executa(const Argumentos& args) {
    // Succeeds when the folder already exists and throws on failure; main reports that and returns
    // 1.
    std::filesystem::create_directories(args.saida);
    GeradorDocumentos gerador(args.semente);
    // A value of 0 keeps a new party for each document. Every document then comes from this single
    // generator, so the order of the calls below fixes the bytes.
    gerador.defineParticipantes(static_cast<std::size_t>(args.participantes), args.alfanumerico);
    std::vector<NotaGerada> notas;
    notas.reserve(static_cast<std::size_t>(args.nfe));
    long long eventos = 0;

    for (long long i = 0; i < args.nfe; ++i) {
        fiscora::gerador::OpcoesNFe opcoes;
        opcoes.itens = static_cast<int>(args.itens);
        opcoes.cnpjEmitente = args.emitente;
        opcoes.destinatario = args.destinatario;
        opcoes.alfanumerico = args.alfanumerico;
        const DocumentoGerado nfe = gerador.geraNFe(opcoes);
        grava(args.saida / (nfe.chave + "-procNFe.xml"), nfe.xml);
        if (args.eventos) {
            fiscora::gerador::OpcoesEvento evento;
            evento.chaveNFe = nfe.chave;
            evento.protocoloNFe = nfe.protocolo;
            // The same options serve the cancellation too. Both events use sequence 1, and their
            // ids differ by tpEvento.
            const DocumentoGerado cce = gerador.geraCartaCorrecao(evento);
            grava(args.saida / (nfe.chave + "-110110-procEventoNFe.xml"), cce.xml);
            ++eventos;
            // Notes at odd i, meaning the second, fourth and so on, also get a cancellation.
            if (i % 2 == 1) {
                const DocumentoGerado cancelamento = gerador.geraCancelamento(evento);
                grava(args.saida / (nfe.chave + "-110111-procEventoNFe.xml"), cancelamento.xml);
                ++eventos;
            }
        }
        // Kept so that the CT-e loop can quote these keys.
        notas.push_back({nfe.chave, nfe.protocolo});
    }

    // Each CT-e carries one to three of the notes just written, taken in turn,
    // and the payer kinds alternate between sender, recipient and toma4.
    constexpr int kTomadores[] = {0, 3, 4};
    std::size_t proximaNota = 0;
    for (long long i = 0; i < args.cte; ++i) {
        fiscora::gerador::OpcoesCTe opcoes;
        // i % 3 picks both the payer and the key count: 0 gives payer 0 with one key, 1 gives
        // payer 3 with two, and 2 gives payer 4 with three.
        opcoes.tomador = kTomadores[i % 3];
        opcoes.cnpjRemetente = args.emitente;
        // Only a 14-character value is passed as the CT-e recipient; a CPF leaves it drawn.
        if (args.destinatario.size() == 14) opcoes.cnpjDestinatario = args.destinatario;
        opcoes.alfanumerico = args.alfanumerico;
        // Keys are taken round-robin. With two notes, i=0 takes note 0, i=1 takes 1 and 0, and i=2
        // takes 1, 0 and 1. With no notes the CT-e gets no keys.
        for (long long k = 0; k <= i % 3 && !notas.empty(); ++k) {
            opcoes.chavesNFe.push_back(notas[proximaNota].chave);
            proximaNota = (proximaNota + 1) % notas.size();
        }
        const DocumentoGerado cte = gerador.geraCTe(opcoes);
        grava(args.saida / (cte.chave + "-procCTe.xml"), cte.xml);
    }

    // The total counts every file: the NF-e, the CT-e and each event written.
    std::printf("%lld arquivos gravados em %s: %lld NF-e, %lld CT-e, %lld eventos\n",
                args.nfe + args.cte + eventos, args.saida.string().c_str(), args.nfe, args.cte,
                eventos);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const auto args = interpreta(argc, argv);
    // Argument errors exit with 2, exceptions from executa with 1, and success or help with 0.
    if (!args) return 2;
    if (args->ajuda) {
        std::fwrite(kUso.data(), 1, kUso.size(), stdout);
        return 0;
    }
    try {
        return executa(*args);
    } catch (const std::exception& erro) {
        std::fprintf(stderr, "GeraDocumentos: %s\n", erro.what());
        return 1;
    }
}
