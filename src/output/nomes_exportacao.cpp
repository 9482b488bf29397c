/*
 * Builds the base names of exported document files and the folders they are filed in, from one
 * document's values. nomeArquivo gets the pattern of a naming mode from nomeDoModo, gives
 * cancellations and correction letters their own suffix where the mode would give them the note's
 * name, and passes the result through componenteSeguro. pastaDoDocumento adds one folder level per
 * configured token below the target, each also passed through componenteSeguro. Party names are
 * shortened by dropping the characters of kRetirados and then cut by UTF-8 characters, not bytes.
 */
#include "output/nomes_exportacao.h"

#include <array>

#include "core/nomes.h"

namespace fiscora {
namespace {

namespace fs = std::filesystem;

// Characters dropped from party names when they go into file names.
constexpr std::array<std::string_view, 8> kRetirados = {",", "-", ".", "/", "@", "\\", "_", "º"};

// Bytes no name may hold here or on the systems the archives travel to.
bool proibido(unsigned char c) {
    // Control bytes and DEL are refused before the switch; bytes of 0x80 and above pass, so the
    // UTF-8 letters of party names survive.
    if (c < 0x20 || c == 0x7f) return true;
    switch (c) {
        case '/':
        case '\\':
        case ':':
        case '*':
        case '?':
        case '"':
        case '<':
        case '>':
        case '|':
            return true;
        default:
            return false;
    }
}

// The limit on a component's length in bytes, applied by componenteSeguro after the forbidden
// bytes are replaced.
constexpr std::size_t kMaxBytesComponente = 180;

// A byte of the form 10xxxxxx continues a UTF-8 character; lead bytes and ASCII bytes do not.
bool continuacaoUtf8(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

std::string semRetirados(std::string_view nome, bool semEspacos) {
    std::string r;
    r.reserve(nome.size());
    // At each position the entries of kRetirados are tried in order, and a match skips all its
    // bytes, so multi-byte entries go whole; with semEspacos a space is skipped too. Example:
    // "A.B-C Ltda" gives "ABC Ltda", and "ABCLtda" when compact.
    for (std::size_t i = 0; i < nome.size();) {
        bool retirado = semEspacos && nome[i] == ' ';
        std::size_t passo = 1;
        for (const auto s : kRetirados) {
            if (nome.substr(i, s.size()) == s) {
                retirado = true;
                passo = s.size();
                break;
            }
        }
        if (!retirado) r += nome[i];
        i += passo;
    }
    return r;
}

// "dd/mm/yyyy" read by position, as the folder levels and mode 3 take it.
std::string trecho(std::string_view texto, std::size_t inicio, std::size_t n) {
    // A start past the end gives an empty piece instead of throwing, and a short text gives what
    // is there, so a malformed date yields short or empty parts. Example: "25/03/2024" gives
    // "2024" from 6, "03" from 3 and "25" from 0.
    if (inicio >= texto.size()) return {};
    return std::string(texto.substr(inicio, n));
}

// The protocol number, or for a note never authorised its number and party.
std::string protocoloOuNome(const DadosDocumento& d) {
    if (!d.protocolo.empty()) return d.protocolo;
    // Without a protocol the name is the number, an underscore and at most 30 characters of the
    // compact party name.
    return std::to_string(d.numero) + "_" + primeirosCaracteres(nomeCompacto(d.nomeParte), 30);
}

std::string nomeDoModo(int modo, TipoArquivo tipo, const DadosDocumento& d) {
    const std::string sufixo(sufixoTipo(tipo));
    const std::string numero = std::to_string(d.numero);
    // Modes 1 to 4 and the default add the kind's suffix; modes 5, 6 and 7 do not, so there every
    // kind of one note gets the same name. Example: mode 3, issued "25/03/2024", protocol "P"
    // gives "20240325_P-procNFe".
    switch (modo) {
        case 1:
            return d.chave + sufixo;
        case 2:
            return numero + "_" + protocoloOuNome(d) + sufixo;
        case 3:
            return trecho(d.emissao, 6, 4) + trecho(d.emissao, 3, 2) + trecho(d.emissao, 0, 2) +
                   "_" + protocoloOuNome(d) + sufixo;
        case 4:
            return std::to_string(d.id) + "_" + protocoloOuNome(d) + sufixo;
        case 5:
            return numero + "-" + primeirosCaracteres(nomeCompacto(d.nomeParte), 30);
        case 6:
            return d.chave;
        case 7:
            return primeirosCaracteres(nomeCurto(d.nomeParte), 30) + " " + d.chave;
        default:
            // Mode 0 and any value outside 1 to 7 land here.
            return protocoloOuNome(d) + "_v" + d.versao + sufixo;
    }
}

}  // namespace

// NFe leaves the switch to the same return as any value the switch does not list.
std::string_view sufixoTipo(TipoArquivo tipo) {
    switch (tipo) {
        case TipoArquivo::CTe:
            return "-procCTe";
        case TipoArquivo::CartaCorrecao:
            return "-procCCe";
        case TipoArquivo::Cancelamento:
            return "-procCanc";
        case TipoArquivo::NFe:
            break;
    }
    return "-procNFe";
}

std::string nomeCompacto(std::string_view nome) {
    return semRetirados(nome, true);
}
std::string nomeCurto(std::string_view nome) {
    return semRetirados(nome, false);
}

// Only lead bytes are counted, so the cut falls just before the lead byte of character n+1 and
// never inside a character; n = 0 gives empty text. Example: "Ação" with n = 2 counts A and ç and
// returns "Aç", 3 bytes.
std::string primeirosCaracteres(std::string_view texto, std::size_t n) {
    std::size_t caracteres = 0;
    for (std::size_t i = 0; i < texto.size(); ++i) {
        if (continuacaoUtf8(texto[i])) continue;
        if (caracteres == n) return std::string(texto.substr(0, i));
        ++caracteres;
    }
    return std::string(texto);
}

std::string nomeArquivo(int modo, TipoArquivo tipo, const DadosDocumento& dados) {
    std::string nome = nomeDoModo(modo, tipo, dados);
    // The name is compared with the NFe name in the same mode; only when they match, as in modes 5
    // to 7, does the kind's suffix go on, so modes that already carry it don't get it twice.
    if ((tipo == TipoArquivo::Cancelamento || tipo == TipoArquivo::CartaCorrecao) &&
        nome == nomeDoModo(modo, TipoArquivo::NFe, dados)) {
        nome += sufixoTipo(tipo);
    }
    return componenteSeguro(nome);
}

std::string componenteSeguro(std::string_view texto) {
    std::string r;
    r.reserve(texto.size());
    // Each forbidden byte becomes exactly one '_', so the length in bytes is unchanged before the
    // cut.
    for (const char c : texto) r += proibido(static_cast<unsigned char>(c)) ? '_' : c;
    if (r.size() > kMaxBytesComponente) {
        // Steps back while the byte at the cut continues a character, so the kept part ends on a
        // whole character.
        std::size_t corte = kMaxBytesComponente;
        while (corte > 0 && continuacaoUtf8(r[corte])) --corte;
        r.resize(corte);
    }
    while (!r.empty() && (r.back() == '.' || r.back() == ' ')) r.pop_back();
    if (r.empty() || r == "." || r == "..") return "_";
    return r;
}

std::string cnpjDeArquivamento(const ConfigExporta& config, Acervo acervo,
                               const DadosDocumento& dados) {
    switch (acervo) {
        case Acervo::Entrada:
            // For entries a set CNPJEntrada files under the recipient's CNPJ, otherwise under the
            // issuer's; exits mirror this with CNPJSaida; CT-e always files under the issuer.
            return config.CNPJEntrada != 0 ? dados.cnpjDestinatario : dados.cnpjEmitente;
        case Acervo::Saida:
            return config.CNPJSaida != 0 ? dados.cnpjEmitente : dados.cnpjDestinatario;
        case Acervo::CTe:
            break;
    }
    return dados.cnpjEmitente;
}

fs::path pastaDoDocumento(const ConfigExporta& config, const fs::path& alvo, Acervo acervo,
                          const DadosDocumento& dados) {
    fs::path pasta = alvo;
    if (!config.EXPESTRU) return pasta;
    std::string_view resto = config.DirExpEstru;
    // Tokens are separated by ';' and trimmed of spaces; an unknown token or an empty value adds
    // no level. Example: "tipo; ano ;mes" for an exit issued "25/03/2024" gives
    // alvo/NFe_Saida/2024/03.
    while (!resto.empty()) {
        const auto fim = resto.find(';');
        std::string_view token = resto.substr(0, fim);
        resto = fim == std::string_view::npos ? std::string_view{} : resto.substr(fim + 1);
        while (!token.empty() && token.front() == ' ') token.remove_prefix(1);
        while (!token.empty() && token.back() == ' ') token.remove_suffix(1);
        std::string nivel;
        if (mesmoNome(token, "tipo")) {
            nivel = acervo == Acervo::Entrada ? "NFe_Entrada"
                    : acervo == Acervo::Saida ? "NFe_Saida"
                                              : "CTe";
        } else if (mesmoNome(token, "ano")) {
            nivel = trecho(dados.emissao, 6, 4);
        } else if (mesmoNome(token, "mes")) {
            nivel = trecho(dados.emissao, 3, 2);
        } else if (mesmoNome(token, "cnpj")) {
            nivel = cnpjDeArquivamento(config, acervo, dados);
        }
        // Every level goes through componenteSeguro, so a value holding '/' cannot add extra
        // levels or leave alvo.
        if (!nivel.empty()) pasta /= componenteSeguro(nivel);
    }
    return pasta;
}

}  // namespace fiscora
