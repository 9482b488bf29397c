// One statement through SOCI with typed binding on both sides.
//
// SOCI's dynamic rows cannot carry what this program stores: its Firebird
// backend rejects BLOB columns in them and hands scaled NUMERICs over as
// double. So each column is described from the engine's own metadata (the
// XSQLDA on Firebird, SQLDescribeCol on ODBC) and read into a holder of the
// exact type: scaled numbers as text, blobs as bytes.
//
// Preparing a statement and describing it costs the engine several times
// what running it does, so each connection keeps its recent statements
// prepared and bound to their holders, and a run only puts new values in.

#include <charconv>
#include <list>
#include <memory>
#include <stdexcept>
#include <unordered_map>
#include <variant>

#include "core/nomes.h"
#include "db/conexao_descricao.h"
#include "db/conexao_interno.h"

namespace fiscora::banco {
namespace {

// Where a bound value or a read column lives between runs of a statement.
struct Suporte {
    std::string texto;
    long long inteiro = 0;
    double real = 0;
    std::tm data{};
    std::unique_ptr<soci::blob> blob;
    soci::indicator indicador = soci::i_ok;
    TamanhoOdbc tamanhoOdbc = 0;  // a binary value's length for the ODBC driver
};

std::string nomeVinculo(std::size_t i) {
    return "p" + std::to_string(i + 1);
}

// Callers mostly list the values in the order of the placeholders, so the
// value at `provavel` is tried first: wide INSERTs would otherwise search
// the whole list for each of their many columns.
const Valor& valorDe(const Parametros& parametros, const std::string& nome,
                     std::size_t provavel = 0) {
    if (provavel < parametros.size() && mesmoNome(parametros[provavel].first, nome)) {
        return parametros[provavel].second;
    }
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

// How a placeholder's holder is tied to the statement. A NULL goes through
// any of them, since only its indicator is read; SQL Server's NULLs are
// written into the text and tie nothing. On ODBC a Blob is bound by us, not
// by SOCI, each time its value is put in.
enum class Vinculo : unsigned char { Qualquer, Nenhum, Texto, Inteiro, Data, Blob };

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

// SQL Server types a NULL parameter as the character type the driver binds
// it with, and refuses to put that into a binary column; a NULL literal has
// no type of its own.
bool nuloLiteral(TipoBanco tipo, const Valor& valor) {
    return tipo == TipoBanco::SqlServer && std::holds_alternative<Nulo>(valor);
}

Vinculo vinculoFirebird(const Valor& valor, const ParametroFirebird& destino) {
    using Tipo = ParametroFirebird::Tipo;
    if (std::holds_alternative<Nulo>(valor)) return Vinculo::Qualquer;
    if (std::holds_alternative<DataHora>(valor)) return Vinculo::Data;
    if (std::holds_alternative<std::int64_t>(valor) && destino.tipo != Tipo::Texto &&
        destino.tipo != Tipo::Blob) {
        return Vinculo::Inteiro;
    }
    // The driver writes text into a blob only through a blob object.
    if (destino.tipo == Tipo::Blob) return Vinculo::Blob;
    return Vinculo::Texto;
}

// What a NULL is first bound as: whatever the column's values will most
// likely need later, so that the first real value does not rebind.
Vinculo vinculoParaNuloFirebird(const ParametroFirebird& destino) {
    using Tipo = ParametroFirebird::Tipo;
    switch (destino.tipo) {
        case Tipo::Blob:
            return Vinculo::Blob;
        case Tipo::Data:
            return Vinculo::Data;
        case Tipo::Numero:
            return destino.escala == 0 ? Vinculo::Inteiro : Vinculo::Texto;
        default:
            return Vinculo::Texto;
    }
}

Vinculo vinculoOdbc(TipoBanco tipo, const Valor& valor) {
    if (nuloLiteral(tipo, valor)) return Vinculo::Nenhum;
    if (std::holds_alternative<Nulo>(valor)) return Vinculo::Qualquer;
    if (std::holds_alternative<DataHora>(valor)) return Vinculo::Data;
    if (std::holds_alternative<std::int64_t>(valor)) return Vinculo::Inteiro;
    if (std::holds_alternative<Binario>(valor)) return Vinculo::Blob;
    return Vinculo::Texto;
}

void poeValorFirebird(Suporte& s, Vinculo vinculo, const ParametroFirebird& destino,
                      const std::string& nome, const Valor& valor) {
    if (std::holds_alternative<Nulo>(valor)) {
        s.indicador = soci::i_null;
        return;
    }
    s.indicador = soci::i_ok;
    switch (vinculo) {
        case Vinculo::Data:
            s.data = tmDe(std::get<DataHora>(valor));
            break;
        case Vinculo::Inteiro:
            s.inteiro = std::get<std::int64_t>(valor);
            break;
        case Vinculo::Blob: {
            const std::string bytes = textoDe(valor, nome);
            recomecaBlobFirebird(*s.blob);
            if (!bytes.empty()) s.blob->write(0, bytes.data(), bytes.size());
            break;
        }
        default:
            s.texto = textoDe(valor, nome);
            if (std::holds_alternative<Decimal>(valor) &&
                destino.tipo == ParametroFirebird::Tipo::Numero) {
                try {
                    s.texto = decimalNaEscala(s.texto, destino.escala, destino.bits);
                } catch (const std::out_of_range&) {
                    throw ErroBanco("O valor " + s.texto + " não cabe no parâmetro :" + nome + ".");
                }
            }
            break;
    }
}

void poeValorOdbc(Suporte& s, Vinculo vinculo, const std::string& nome, const Valor& valor) {
    if (std::holds_alternative<Nulo>(valor)) {
        s.indicador = soci::i_null;
        return;
    }
    s.indicador = soci::i_ok;
    switch (vinculo) {
        case Vinculo::Data:
            s.data = tmDe(std::get<DataHora>(valor));
            break;
        case Vinculo::Inteiro:
            s.inteiro = std::get<std::int64_t>(valor);
            break;
        default:
            // Decimals are converted by the engine, exactly.
            s.texto = textoDe(valor, nome);
            break;
    }
}

// The bytes are bound where the caller holds them, which outlives the run;
// every run binds its own value again.
void poeBinarioOdbc(soci::statement& st, int posicao, Suporte& s, const Valor& valor) {
    const auto* binario = std::get_if<Binario>(&valor);
    vinculaBinarioOdbc(st, posicao, binario ? &binario->bytes : nullptr, s.tamanhoOdbc);
}

// The statement text with every placeholder renamed to a unique name, so
// that a name used twice is bound twice.
std::string reescreve(std::string_view sql, const std::vector<Marcador>& ms,
                      const Parametros& parametros, TipoBanco tipo) {
    std::string texto;
    std::size_t desde = 0;
    for (std::size_t i = 0; i < ms.size(); ++i) {
        texto.append(sql.substr(desde, ms[i].inicio - desde));
        const Valor& valor = valorDe(parametros, ms[i].nome, i);
        texto += nuloLiteral(tipo, valor) ? std::string("NULL") : ":" + nomeVinculo(i);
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
            if (!s.blob) s.blob = std::make_unique<soci::blob>(sessao);
            st.exchange(soci::into(*s.blob, s.indicador));
            break;
        default:
            st.exchange(soci::into(s.texto, s.indicador));
            break;
    }
}

// Reads a blob column's bytes and lets go of the engine's handle at once.
std::string bytesDoBlob(soci::blob& blob) {
    std::string bytes = leBlob(blob);
    soltaBlobFirebird(blob);
    return bytes;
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
            return Binario{bytesDoBlob(*s.blob)};
        case Leitura::BlobTexto:
            return bytesDoBlob(*s.blob);
    }
    return Nulo{};
}

// An integer column as the ODBC driver writes it: digits, perhaps with a
// fraction of zeros (NUMBER without scale on Oracle).
std::int64_t inteiroDeTexto(const std::string& texto, const std::string& nome) {
    std::string t = normalizaDecimal(texto);
    const auto ponto = t.find('.');
    if (ponto != t.npos && t.find_first_not_of('0', ponto + 1) == t.npos) t.erase(ponto);
    std::int64_t n = 0;
    const auto [fim, erro] = std::from_chars(t.data(), t.data() + t.size(), n);
    if (t.empty() || erro != std::errc() || fim != t.data() + t.size()) {
        throw ErroBanco("A coluna " + nome + " não trouxe um número inteiro: \"" + texto + "\".");
    }
    return n;
}

Valor valorDoCampoOdbc(Leitura leitura, CampoOdbc& campo, const std::string& nome) {
    if (campo.nulo) return Nulo{};
    switch (leitura) {
        case Leitura::Inteiro:
            return inteiroDeTexto(campo.texto, nome);
        case Leitura::TextoFixo:
            return semEspacosAoFim(std::move(campo.texto));
        case Leitura::Decimal:
        case Leitura::Real:
            return Decimal{normalizaDecimal(std::move(campo.texto))};
        case Leitura::Data:
            return dataHoraDe(campo.data);
        case Leitura::Binario:
            return Binario{std::move(campo.texto)};
        default:
            return std::move(campo.texto);
    }
}

// ---- prepared statements ----

// Statements that only read or change rows. Anything else may change the
// tables a kept statement was prepared against, and Firebird refuses to
// change a table that a prepared statement still holds.
bool reaproveitavel(std::string_view sql) {
    std::size_t i = 0;
    while (i < sql.size()) {
        const char c = sql[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '(') {
            ++i;
        } else if (sql.substr(i, 2) == "--") {
            const auto fim = sql.find('\n', i);
            i = fim == sql.npos ? sql.size() : fim + 1;
        } else if (sql.substr(i, 2) == "/*") {
            const auto fim = sql.find("*/", i + 2);
            i = fim == sql.npos ? sql.size() : fim + 2;
        } else {
            break;
        }
    }
    std::size_t fim = i;
    while (fim < sql.size() &&
           ((sql[fim] >= 'A' && sql[fim] <= 'Z') || (sql[fim] >= 'a' && sql[fim] <= 'z'))) {
        ++fim;
    }
    const std::string palavra = maiusculas(std::string(sql.substr(i, fim - i)));
    // Savepoints change no table either, and a unit of work sets one for
    // each step: dropping the kept statements there would prepare them all
    // again for every document.
    for (const char* dml : {"SELECT", "INSERT", "UPDATE", "DELETE", "MERGE", "WITH", "EXECUTE",
                            "SAVEPOINT", "SAVE", "RELEASE", "ROLLBACK"}) {
        if (palavra == dml) return true;
    }
    return false;
}

// One prepared statement with what the engine said about it and the holders
// its values travel in. SOCI keeps the holders' addresses, so the vectors
// are sized once, before anything is bound.
struct Preparado {
    Preparado(soci::session& s, TipoBanco t) : sessao(s), tipo(t), st(s) {}
    Preparado(const Preparado&) = delete;
    Preparado& operator=(const Preparado&) = delete;
    ~Preparado() { solta(); }

    // SOCI drops the engine's statement from a destructor, which ends the
    // program if the engine refuses; a connection that is gone refuses.
    void solta() noexcept {
        try {
            st.clean_up();
            return;
        } catch (...) {
            // Refused, whatever SOCI threw: forgotten below instead.
        }
        if (tipo == TipoBanco::Firebird) esqueceComandoFirebird(st);
        try {
            st.clean_up();
        } catch (...) {
            // Nothing left to release on this side.
        }
    }

    soci::session& sessao;
    const TipoBanco tipo;
    std::string chave;
    std::vector<Marcador> marcadores;
    std::vector<ParametroFirebird> destinos;
    // On ODBC, where each placeholder stands among the driver's "?" (from 1;
    // 0 for a NULL written into the text).
    std::vector<int> posicoesOdbc;
    std::vector<Coluna> colunas;
    std::vector<std::string> nomesColunas;
    bool vinculado = false;
    std::vector<Vinculo> vinculos;  // how each holder is bound, once `vinculado`
    std::vector<Suporte> entradas;
    std::vector<Suporte> saidas;
    soci::statement st;  // last: goes before the holders it points to
};

// However the run ends, no cursor stays open into the next transaction.
class CursorFechado {
public:
    explicit CursorFechado(Preparado& p) : p_(p) {}
    CursorFechado(const CursorFechado&) = delete;
    CursorFechado& operator=(const CursorFechado&) = delete;
    ~CursorFechado() {
        if (p_.colunas.empty()) return;
        if (p_.tipo == TipoBanco::Firebird) {
            fechaCursorFirebird(p_.st);
        } else {
            fechaCursorOdbc(p_.st);
        }
    }

private:
    Preparado& p_;
};

std::unique_ptr<Preparado> prepara(soci::session& sessao, TipoBanco tipo, std::string chave,
                                   std::string_view sql, std::vector<Marcador> ms,
                                   const Parametros& parametros) {
    const std::string texto = reescreve(sql, ms, parametros, tipo);
    const bool firebird = tipo == TipoBanco::Firebird;
    auto p = std::make_unique<Preparado>(sessao, tipo);
    p->chave = std::move(chave);
    p->marcadores = std::move(ms);
    p->st.alloc();
    p->st.prepare(texto);
    if (firebird) {
        if (quantosParametrosFirebird(p->st) != p->marcadores.size()) {
            // A colon inside a quoted name or a comment, taken as a
            // placeholder by the driver.
            throw ErroBanco("Os parâmetros do comando não puderam ser identificados.");
        }
        for (std::size_t i = 0; i < p->marcadores.size(); ++i) {
            p->destinos.push_back(parametroFirebird(p->st, i));
        }
    } else {
        int posicao = 0;
        for (std::size_t i = 0; i < p->marcadores.size(); ++i) {
            const Valor& valor = valorDe(parametros, p->marcadores[i].nome, i);
            p->posicoesOdbc.push_back(nuloLiteral(tipo, valor) ? 0 : ++posicao);
        }
    }
    p->colunas = firebird ? colunasFirebird(p->st) : colunasOdbc(p->st);
    for (const auto& c : p->colunas) p->nomesColunas.push_back(c.nome);
    p->entradas.resize(p->marcadores.size());
    p->saidas.resize(p->colunas.size());
    return p;
}

// Ties every holder to the statement, the parameters as `vinculos` says.
// SOCI fixes each holder's type when it is bound, so a value of another kind
// needs the statement's bindings redone (but not the statement prepared again).
void vincula(Preparado& p, const std::vector<Vinculo>& vinculos) {
    p.vinculado = false;
    p.st.bind_clean_up();
    for (std::size_t i = 0; i < vinculos.size(); ++i) {
        Suporte& s = p.entradas[i];
        const std::string nome = nomeVinculo(i);
        switch (vinculos[i]) {
            case Vinculo::Nenhum:
                break;
            case Vinculo::Inteiro:
                p.st.exchange(soci::use(s.inteiro, s.indicador, nome));
                break;
            case Vinculo::Data:
                p.st.exchange(soci::use(s.data, s.indicador, nome));
                break;
            case Vinculo::Blob:
                if (p.tipo != TipoBanco::Firebird) break;
                if (!s.blob) s.blob = std::make_unique<soci::blob>(p.sessao);
                p.st.exchange(soci::use(*s.blob, s.indicador, nome));
                break;
            default:
                p.st.exchange(soci::use(s.texto, s.indicador, nome));
                break;
        }
    }
    // ODBC's columns are read without anything bound to them.
    if (p.tipo == TipoBanco::Firebird) {
        for (std::size_t i = 0; i < p.colunas.size(); ++i) {
            preparaSaida(p.st, p.sessao, p.colunas[i], p.saidas[i]);
        }
    }
    p.st.define_and_bind();
    p.vinculos = vinculos;
    p.vinculado = true;
}

// Runs the statement without SOCI fetching anything and reads the rows
// itself, column after column.
void leLinhasOdbc(Preparado& p, std::size_t limite, Resultado& resultado) {
    p.st.execute(false);
    CampoOdbc campo;
    while ((limite == 0 || resultado.linhas.size() < limite) && proximaLinhaOdbc(p.st)) {
        std::vector<Valor> linha;
        linha.reserve(p.colunas.size());
        for (std::size_t i = 0; i < p.colunas.size(); ++i) {
            const Coluna& coluna = p.colunas[i];
            leCampoOdbc(p.st, static_cast<int>(i + 1), coluna.leitura, campo);
            linha.push_back(valorDoCampoOdbc(coluna.leitura, campo, coluna.nome));
        }
        resultado.linhas.push_back(std::move(linha));
    }
}

SaidaComando executaPreparado(Preparado& p, const Parametros& parametros, std::size_t limite) {
    const bool firebird = p.tipo == TipoBanco::Firebird;
    const std::size_t n = p.marcadores.size();
    std::vector<const Valor*> valores(n);
    std::vector<Vinculo> pedidos(n);
    bool revincula = !p.vinculado;
    for (std::size_t i = 0; i < n; ++i) {
        valores[i] = &valorDe(parametros, p.marcadores[i].nome, i);
        pedidos[i] = firebird ? vinculoFirebird(*valores[i], p.destinos[i])
                              : vinculoOdbc(p.tipo, *valores[i]);
        if (pedidos[i] != Vinculo::Qualquer && !revincula && pedidos[i] != p.vinculos[i]) {
            revincula = true;
        }
    }
    if (revincula) {
        for (std::size_t i = 0; i < n; ++i) {
            if (pedidos[i] != Vinculo::Qualquer) continue;
            if (p.vinculado) {
                pedidos[i] = p.vinculos[i];
            } else {
                pedidos[i] = firebird ? vinculoParaNuloFirebird(p.destinos[i]) : Vinculo::Texto;
            }
        }
        vincula(p, pedidos);
    }
    for (std::size_t i = 0; i < n; ++i) {
        const std::string& nome = p.marcadores[i].nome;
        if (firebird) {
            poeValorFirebird(p.entradas[i], p.vinculos[i], p.destinos[i], nome, *valores[i]);
        } else if (p.vinculos[i] == Vinculo::Blob) {
            poeBinarioOdbc(p.st, p.posicoesOdbc[i], p.entradas[i], *valores[i]);
        } else if (p.vinculos[i] != Vinculo::Nenhum) {
            poeValorOdbc(p.entradas[i], p.vinculos[i], nome, *valores[i]);
        }
    }

    const CursorFechado fechado(p);
    SaidaComando saida;
    saida.resultado.colunas = p.nomesColunas;
    if (!firebird && !p.colunas.empty()) {
        leLinhasOdbc(p, limite, saida.resultado);
        return saida;
    }
    bool temLinha = p.st.execute(true);
    while (temLinha) {
        std::vector<Valor> linha;
        linha.reserve(p.colunas.size());
        for (std::size_t i = 0; i < p.colunas.size(); ++i) {
            linha.push_back(valorLido(p.colunas[i].leitura, p.saidas[i], p.colunas[i].nome));
        }
        saida.resultado.linhas.push_back(std::move(linha));
        if (limite != 0 && saida.resultado.linhas.size() >= limite) break;
        temLinha = p.st.fetch();
    }
    if (p.colunas.empty()) {
        try {
            saida.afetadas = p.st.get_affected_rows();
        } catch (const soci::soci_error&) {
            // Statements without row counts (DDL, generators) change no row.
            saida.afetadas = 0;
        }
    }
    return saida;
}

}  // namespace

// The connection's prepared statements, most recently used first; the least
// recently used goes when there are more than `capacidade`.
class Preparados {
public:
    Preparados(soci::session& sessao, TipoBanco tipo, std::size_t capacidade)
        : sessao_(sessao), tipo_(tipo), capacidade_(capacidade) {}
    Preparados(const Preparados&) = delete;
    Preparados& operator=(const Preparados&) = delete;
    ~Preparados() { esvazia(); }

    SaidaComando roda(std::string_view sql, const Parametros& parametros, std::size_t limite);

    void esvazia() noexcept {
        indice_.clear();
        lista_.clear();
    }

private:
    using Lista = std::list<std::unique_ptr<Preparado>>;

    Preparado* procura(std::string_view chave) {
        const auto achado = indice_.find(chave);
        if (achado == indice_.end()) return nullptr;
        lista_.splice(lista_.begin(), lista_, achado->second);
        return lista_.front().get();
    }

    Preparado& guarda(std::unique_ptr<Preparado> p) {
        lista_.push_front(std::move(p));
        indice_.emplace(lista_.front()->chave, lista_.begin());
        if (lista_.size() > capacidade_) {
            indice_.erase(lista_.back()->chave);
            lista_.pop_back();
        }
        return *lista_.front();
    }

    void descarta(std::string_view chave) noexcept {
        const auto achado = indice_.find(chave);
        if (achado == indice_.end()) return;
        const auto posicao = achado->second;
        indice_.erase(achado);
        lista_.erase(posicao);
    }

    soci::session& sessao_;
    const TipoBanco tipo_;
    const std::size_t capacidade_;
    Lista lista_;
    // Keys are views of each statement's own `chave`, which lives as long as
    // the entry.
    std::unordered_map<std::string_view, Lista::iterator> indice_;
};

SaidaComando Preparados::roda(std::string_view sql, const Parametros& parametros,
                              std::size_t limite) {
    const bool guardavel = reaproveitavel(sql);
    // Firebird will not alter or drop a table that a prepared statement of
    // any connection still holds, and a kept statement would go on running
    // against the table as it was.
    if (!guardavel) esvazia();
    if (!guardavel || capacidade_ == 0) {
        const auto p = prepara(sessao_, tipo_, {}, sql, marcadores(sql), parametros);
        return executaPreparado(*p, parametros, limite);
    }

    std::vector<Marcador> ms;
    std::string chaveOdbc;
    std::string_view chave = sql;
    if (tipo_ != TipoBanco::Firebird) {
        // On SQL Server the statement's text depends on which values are
        // NULL, so that is part of what it is kept by.
        ms = marcadores(sql);
        chaveOdbc.assign(sql);
        chaveOdbc += '\0';
        for (const auto& m : ms) {
            chaveOdbc += nuloLiteral(tipo_, valorDe(parametros, m.nome)) ? 'N' : '-';
        }
        chave = chaveOdbc;
    }
    Preparado* p = procura(chave);
    if (p == nullptr) {
        if (tipo_ == TipoBanco::Firebird) ms = marcadores(sql);
        p = &guarda(prepara(sessao_, tipo_, std::string(chave), sql, std::move(ms), parametros));
    }
    try {
        return executaPreparado(*p, parametros, limite);
    } catch (const soci::soci_error&) {
        // The statement still describes its tables as they were when it was
        // prepared; another connection may have changed them since (a wider
        // column refuses values the old one could not hold). The next run
        // prepares it again.
        descarta(chave);
        throw;
    }
}

void ApagaPreparados::operator()(Preparados* preparados) const noexcept {
    delete preparados;
}

PreparadosDaConexao criaPreparados(soci::session& sessao, TipoBanco tipo, std::size_t capacidade) {
    return PreparadosDaConexao(new Preparados(sessao, tipo, capacidade));
}

SaidaComando rodaComando(Preparados& preparados, std::string_view sql, const Parametros& parametros,
                         std::size_t limite) {
    return preparados.roda(sql, parametros, limite);
}

}  // namespace fiscora::banco
