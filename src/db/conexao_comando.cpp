// One statement through SOCI with typed binding on both sides.
//
// SOCI's dynamic rows cannot carry what this program stores: its Firebird
// backend rejects BLOB columns in them and hands scaled NUMERICs over as
// double. So each column is described from the engine's own metadata (the
// XSQLDA on Firebird, SQLDescribeCol on ODBC) and read into a holder of the
// exact type: scaled numbers as text, blobs as bytes.

#include <charconv>
#include <memory>
#include <stdexcept>
#include <variant>

#include "core/nomes.h"
#include "db/conexao_descricao.h"
#include "db/conexao_interno.h"

namespace fiscora::banco {
namespace {

// Where a bound value or a read column lives while the statement runs. The
// vectors holding them are sized once, so the addresses SOCI keeps stay valid.
struct Suporte {
    std::string texto;
    long long inteiro = 0;
    double real = 0;
    std::tm data{};
    std::unique_ptr<soci::blob> blob;
    soci::indicator indicador = soci::i_ok;
};

std::string nomeVinculo(std::size_t i) {
    return "p" + std::to_string(i + 1);
}

const Valor& valorDe(const Parametros& parametros, const std::string& nome) {
    for (const auto& [n, v] : parametros) {
        if (mesmoNome(n, nome)) return v;
    }
    throw ErroBanco("O parâmetro :" + nome + " não recebeu valor.");
}

std::tm tmDe(const DataHora& d) {
    std::tm t{};
    t.tm_year = d.ano - 1900;
    t.tm_mon = d.mes - 1;
    t.tm_mday = d.dia;
    t.tm_hour = d.hora;
    t.tm_min = d.minuto;
    t.tm_sec = d.segundo;
    t.tm_isdst = 0;
    return t;
}

DataHora dataHoraDe(const std::tm& t) {
    DataHora d;
    // A time-of-day column has no date: it reads on the default date.
    if (t.tm_mday != 0) {
        d.ano = t.tm_year + 1900;
        d.mes = t.tm_mon + 1;
        d.dia = t.tm_mday;
    }
    d.hora = t.tm_hour;
    d.minuto = t.tm_min;
    d.segundo = t.tm_sec;
    return d;
}

std::string hexDe(std::string_view bytes) {
    static constexpr char digitos[] = "0123456789ABCDEF";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        hex += digitos[b >> 4];
        hex += digitos[b & 0x0F];
    }
    return hex;
}

int valorHex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    throw ErroBanco("O driver devolveu um valor binário em formato inesperado.");
}

std::string bytesDeHex(std::string_view hex) {
    if (hex.size() % 2 != 0) throw ErroBanco("O driver devolveu um valor binário incompleto.");
    std::string bytes(hex.size() / 2, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>(valorHex(hex[2 * i]) * 16 + valorHex(hex[2 * i + 1]));
    }
    return bytes;
}

std::string semEspacosAoFim(std::string texto) {
    texto.erase(texto.find_last_not_of(' ') + 1);
    return texto;
}

std::string textoDeReal(double valor) {
    char buffer[400];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, valor, std::chars_format::fixed);
    return normalizaDecimal(std::string(buffer, r.ptr));
}

std::string leBlob(soci::blob& blob) {
    const std::size_t tamanho = blob.get_len();
    std::string bytes(tamanho, '\0');
    if (tamanho > 0) blob.read(0, bytes.data(), tamanho);
    return bytes;
}

// ---- parameters ----

const std::string& decimalDe(const Decimal& d, const std::string& nome) {
    if (!decimalValido(d.texto)) {
        throw ErroBanco("O parâmetro :" + nome + " não é um número decimal: \"" + d.texto + "\".");
    }
    return d.texto;
}

// The text or bytes a value travels as when it is not bound natively.
std::string textoDe(const Valor& valor, const std::string& nome) {
    if (const auto* n = std::get_if<std::int64_t>(&valor)) return std::to_string(*n);
    if (const auto* t = std::get_if<std::string>(&valor)) return *t;
    if (const auto* d = std::get_if<Decimal>(&valor)) return decimalDe(*d, nome);
    if (const auto* b = std::get_if<Binario>(&valor)) return b->bytes;
    throw ErroBanco("O parâmetro :" + nome + " não aceita um valor de data e hora.");
}

void vinculaFirebird(soci::statement& st, soci::session& sessao, Suporte& s, std::size_t posicao,
                     const std::string& nome, const Valor& valor) {
    const std::string vinculo = nomeVinculo(posicao);
    const ParametroFirebird destino = parametroFirebird(st, posicao);
    using Tipo = ParametroFirebird::Tipo;

    if (std::holds_alternative<Nulo>(valor)) {
        s.indicador = soci::i_null;
        st.exchange(soci::use(s.texto, s.indicador, vinculo));
    } else if (const auto* data = std::get_if<DataHora>(&valor)) {
        s.data = tmDe(*data);
        st.exchange(soci::use(s.data, s.indicador, vinculo));
    } else if (std::holds_alternative<std::int64_t>(valor) && destino.tipo != Tipo::Texto &&
               destino.tipo != Tipo::Blob) {
        s.inteiro = std::get<std::int64_t>(valor);
        st.exchange(soci::use(s.inteiro, s.indicador, vinculo));
    } else if (destino.tipo == Tipo::Blob) {
        // The driver writes text into a blob only through a blob object.
        s.blob = std::make_unique<soci::blob>(sessao);
        const std::string bytes = textoDe(valor, nome);
        if (!bytes.empty()) s.blob->write(0, bytes.data(), bytes.size());
        st.exchange(soci::use(*s.blob, s.indicador, vinculo));
    } else {
        s.texto = textoDe(valor, nome);
        if (std::holds_alternative<Decimal>(valor) && destino.tipo == Tipo::Numero) {
            try {
                s.texto = decimalNaEscala(s.texto, destino.escala, destino.bits);
            } catch (const std::out_of_range&) {
                throw ErroBanco("O valor " + s.texto + " não cabe no parâmetro :" + nome + ".");
            }
        }
        st.exchange(soci::use(s.texto, s.indicador, vinculo));
    }
}

void vinculaOdbc(soci::statement& st, Suporte& s, std::size_t posicao, const std::string& nome,
                 const Valor& valor) {
    const std::string vinculo = nomeVinculo(posicao);
    if (std::holds_alternative<Nulo>(valor)) {
        s.indicador = soci::i_null;
        st.exchange(soci::use(s.texto, s.indicador, vinculo));
    } else if (const auto* data = std::get_if<DataHora>(&valor)) {
        s.data = tmDe(*data);
        st.exchange(soci::use(s.data, s.indicador, vinculo));
    } else if (const auto* n = std::get_if<std::int64_t>(&valor)) {
        s.inteiro = *n;
        st.exchange(soci::use(s.inteiro, s.indicador, vinculo));
    } else {
        // Decimals are converted by the engine, exactly; binary values go
        // as hex into the decoding the placeholder was wrapped in.
        const auto* binario = std::get_if<Binario>(&valor);
        s.texto = binario ? hexDe(binario->bytes) : textoDe(valor, nome);
        st.exchange(soci::use(s.texto, s.indicador, vinculo));
    }
}

// SQL Server types a NULL parameter as the character type the driver binds
// it with, and refuses to put that into a binary column; a NULL literal has
// no type of its own.
bool nuloLiteral(TipoBanco tipo, const Valor& valor) {
    return tipo == TipoBanco::SqlServer && std::holds_alternative<Nulo>(valor);
}

// The statement text with every placeholder renamed to a unique name, so
// that a name used twice is bound twice; binary values on ODBC travel as hex
// and are decoded by the engine.
std::string reescreve(std::string_view sql, const std::vector<Marcador>& ms,
                      const Parametros& parametros, TipoBanco tipo) {
    std::string texto;
    std::size_t desde = 0;
    for (std::size_t i = 0; i < ms.size(); ++i) {
        texto.append(sql.substr(desde, ms[i].inicio - desde));
        const std::string vinculo = ":" + nomeVinculo(i);
        const Valor& valor = valorDe(parametros, ms[i].nome);
        const bool binario = std::holds_alternative<Binario>(valor);
        if (nuloLiteral(tipo, valor)) {
            texto += "NULL";
        } else if (binario && tipo == TipoBanco::SqlServer) {
            texto += "CONVERT(VARBINARY(MAX), " + vinculo + ", 2)";
        } else if (binario && tipo == TipoBanco::Oracle) {
            texto += "HEXTORAW(" + vinculo + ")";
        } else {
            texto += vinculo;
        }
        desde = ms[i].fim;
    }
    texto.append(sql.substr(desde));
    return texto;
}

// ---- columns ----

void preparaSaida(soci::statement& st, soci::session& sessao, const Coluna& coluna, Suporte& s) {
    switch (coluna.leitura) {
        case Leitura::Inteiro:
            st.exchange(soci::into(s.inteiro, s.indicador));
            break;
        case Leitura::Real:
            st.exchange(soci::into(s.real, s.indicador));
            break;
        case Leitura::Data:
            st.exchange(soci::into(s.data, s.indicador));
            break;
        case Leitura::Binario:
        case Leitura::BlobTexto:
            s.blob = std::make_unique<soci::blob>(sessao);
            st.exchange(soci::into(*s.blob, s.indicador));
            break;
        default:
            st.exchange(soci::into(s.texto, s.indicador));
            break;
    }
}

Valor valorLido(Leitura leitura, Suporte& s, const std::string& nome) {
    if (s.indicador == soci::i_null) return Nulo{};
    if (s.indicador == soci::i_truncated) {
        throw ErroBanco("O valor da coluna " + nome + " veio truncado pelo driver.");
    }
    switch (leitura) {
        case Leitura::Inteiro:
            return static_cast<std::int64_t>(s.inteiro);
        case Leitura::Texto:
            return s.texto;
        case Leitura::TextoFixo:
            // CHAR columns come padded to their full width.
            return semEspacosAoFim(s.texto);
        case Leitura::Decimal:
            return Decimal{normalizaDecimal(s.texto)};
        case Leitura::Real:
            return Decimal{textoDeReal(s.real)};
        case Leitura::Data:
            return dataHoraDe(s.data);
        case Leitura::Binario:
            return Binario{leBlob(*s.blob)};
        case Leitura::BlobTexto:
            return leBlob(*s.blob);
        case Leitura::Hex:
            return Binario{bytesDeHex(s.texto)};
    }
    return Nulo{};
}

}  // namespace

SaidaComando rodaComando(soci::session& sessao, TipoBanco tipo, std::string_view sql,
                         const Parametros& parametros, std::size_t limite) {
    const auto ms = marcadores(sql);
    const std::string texto = reescreve(sql, ms, parametros, tipo);
    const bool firebird = tipo == TipoBanco::Firebird;

    soci::statement st(sessao);
    st.alloc();
    st.prepare(texto);

    if (firebird && quantosParametrosFirebird(st) != ms.size()) {
        // A colon inside a quoted name or a comment, taken as a placeholder
        // by the driver.
        throw ErroBanco("Os parâmetros do comando não puderam ser identificados.");
    }
    std::vector<Suporte> entradas(ms.size());
    for (std::size_t i = 0; i < ms.size(); ++i) {
        const Valor& valor = valorDe(parametros, ms[i].nome);
        if (firebird) {
            vinculaFirebird(st, sessao, entradas[i], i, ms[i].nome, valor);
        } else if (!nuloLiteral(tipo, valor)) {
            vinculaOdbc(st, entradas[i], i, ms[i].nome, valor);
        }
    }

    const std::vector<Coluna> colunas = firebird ? colunasFirebird(st) : colunasOdbc(st);
    std::vector<Suporte> saidas(colunas.size());
    for (std::size_t i = 0; i < colunas.size(); ++i) {
        preparaSaida(st, sessao, colunas[i], saidas[i]);
    }

    st.define_and_bind();
    SaidaComando saida;
    for (const auto& c : colunas) saida.resultado.colunas.push_back(c.nome);
    bool temLinha = st.execute(true);
    while (temLinha) {
        std::vector<Valor> linha;
        linha.reserve(colunas.size());
        for (std::size_t i = 0; i < colunas.size(); ++i) {
            linha.push_back(valorLido(colunas[i].leitura, saidas[i], colunas[i].nome));
        }
        saida.resultado.linhas.push_back(std::move(linha));
        if (limite != 0 && saida.resultado.linhas.size() >= limite) break;
        temLinha = st.fetch();
    }
    if (colunas.empty()) {
        try {
            saida.afetadas = st.get_affected_rows();
        } catch (const soci::soci_error&) {
            // Statements without row counts (DDL, generators) change no row.
            saida.afetadas = 0;
        }
    }
    return saida;
}

}  // namespace fiscora::banco
