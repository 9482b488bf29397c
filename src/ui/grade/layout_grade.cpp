/*
 * Saves and restores a grid header's layout as JSON: a version, the grid's name, one entry per
 * column (field, visual position, width, hidden) and an optional grouping field. Saving goes
 * through QSaveFile, so the file on disk is replaced only on commit. Restoring reads at most
 * kTamanhoMaximo bytes and checks the whole document in le before it touches the header. It then
 * moves, resizes and hides the sections. A failed check returns false and leaves the header as it
 * was.
 */
#include "layout_grade.h"

#include <QFile>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <algorithm>
#include <optional>
#include <vector>

#include "ui/comum/texto_qt.h"

namespace fiscora {
namespace {

constexpr int kVersao = 1;
// A larger file is refused without being read.
constexpr qint64 kTamanhoMaximo = 256 * 1024;
// Widths are capped at this when saved, and a larger one is refused when read.
constexpr int kLarguraMaxima = 4000;

struct ColunaLayout {
    int logica = 0;
    int posicao = 0;
    int largura = 0;
    bool oculta = false;
};

QString caminhoQt(const std::filesystem::path& p) {
    return qtexto(p.string());
}

// JSON numbers are doubles: 2.0 gives 2, while 3.5, a value outside [minimo, maximo] or a
// non-number gives nothing.
std::optional<int> inteiro(const QJsonValue& v, int minimo, int maximo) {
    if (!v.isDouble()) return std::nullopt;
    const double d = v.toDouble();
    if (d < minimo || d > maximo || d != static_cast<double>(static_cast<int>(d))) {
        return std::nullopt;
    }
    return static_cast<int>(d);
}

struct Layout {
    std::vector<ColunaLayout> colunas;
    std::string agrupamento;
};

std::optional<Layout> le(const QByteArray& bytes, const DefinicaoGrade& definicao) {
    QJsonParseError erro{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &erro);
    if (erro.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    const QJsonObject raiz = doc.object();
    // The version must match, and so must the grid's name, so one grid's layout is never applied
    // to another grid.
    if (raiz.value(QStringLiteral("versao")).toInt(-1) != kVersao ||
        raiz.value(QStringLiteral("grade")).toString() != qtexto(definicao.nome) ||
        !raiz.value(QStringLiteral("colunas")).isArray()) {
        return std::nullopt;
    }
    const int total = static_cast<int>(definicao.colunas.size());
    const QJsonArray lista = raiz.value(QStringLiteral("colunas")).toArray();
    // More entries than the grid has columns cannot name distinct columns.
    if (lista.size() > total) return std::nullopt;
    std::vector<ColunaLayout> colunas;
    std::vector<bool> campoVisto(static_cast<std::size_t>(total), false);
    std::vector<bool> posicaoVista(static_cast<std::size_t>(total), false);
    for (const QJsonValue& v : lista) {
        if (!v.isObject()) return std::nullopt;
        const QJsonObject o = v.toObject();
        const int logica = definicao.indice(utf8(o.value(QStringLiteral("campo")).toString()));
        const auto posicao = inteiro(o.value(QStringLiteral("posicao")), 0, total - 1);
        const auto largura = inteiro(o.value(QStringLiteral("largura")), 0, kLarguraMaxima);
        const QJsonValue oculta = o.value(QStringLiteral("oculta"));
        // A negative index for the field, a bad position or width, or a non-boolean "oculta"
        // rejects the whole document.
        if (logica < 0 || !posicao || !largura || !oculta.isBool()) return std::nullopt;
        const auto l = static_cast<std::size_t>(logica);
        const auto p = static_cast<std::size_t>(*posicao);
        // A field or a position named twice rejects the document, so the restore never puts two
        // columns in one place.
        if (campoVisto[l] || posicaoVista[p]) return std::nullopt;
        campoVisto[l] = true;
        posicaoVista[p] = true;
        colunas.push_back({logica, *posicao, *largura, oculta.toBool()});
    }
    std::string agrupamento;
    // The key may be absent; agrupamento then stays empty, meaning not grouped.
    if (raiz.contains(QStringLiteral("agrupamento"))) {
        const QJsonValue v = raiz.value(QStringLiteral("agrupamento"));
        if (!v.isString()) return std::nullopt;
        agrupamento = utf8(v.toString());
        const ColunaGrade* c = definicao.coluna(agrupamento);
        // The grouping must name a column of this grid that can be grouped.
        if (c == nullptr || !colunaAgrupavel(*c)) return std::nullopt;
    }
    return Layout{std::move(colunas), std::move(agrupamento)};
}

}  // namespace

bool salvaLayoutGrade(const QHeaderView& cabecalho, const DefinicaoGrade& definicao,
                      const std::string& agrupamento, const std::filesystem::path& arquivo) {
    QJsonArray colunas;
    // The smaller count keeps both the header and the definition in range.
    const int total = std::min(cabecalho.count(), static_cast<int>(definicao.colunas.size()));
    for (int i = 0; i < total; ++i) {
        QJsonObject c;
        c.insert(QStringLiteral("campo"),
                 qtexto(definicao.colunas[static_cast<std::size_t>(i)].campo));
        // The visual index records where the user moved the column.
        c.insert(QStringLiteral("posicao"), cabecalho.visualIndex(i));
        // Capped so that the saved width passes le's limit when read back.
        c.insert(QStringLiteral("largura"), std::min(cabecalho.sectionSize(i), kLarguraMaxima));
        c.insert(QStringLiteral("oculta"), cabecalho.isSectionHidden(i));
        colunas.append(c);
    }
    QJsonObject raiz;
    raiz.insert(QStringLiteral("versao"), kVersao);
    raiz.insert(QStringLiteral("grade"), qtexto(definicao.nome));
    raiz.insert(QStringLiteral("colunas"), colunas);
    if (!agrupamento.empty()) raiz.insert(QStringLiteral("agrupamento"), qtexto(agrupamento));
    // Written whole or not at all: a crash mid-write must not leave a
    // half file behind.
    QSaveFile saida(caminhoQt(arquivo));
    if (!saida.open(QIODevice::WriteOnly)) return false;
    saida.write(QJsonDocument(raiz).toJson(QJsonDocument::Indented));
    // On failure the old file is kept, and false is returned.
    return saida.commit();
}

bool restauraLayoutGrade(QHeaderView& cabecalho, const DefinicaoGrade& definicao,
                         const std::filesystem::path& arquivo, std::string* agrupamento) {
    QFile entrada(caminhoQt(arquivo));
    // The size is checked before reading, and the read takes one byte past the limit.
    if (!entrada.open(QIODevice::ReadOnly) || entrada.size() > kTamanhoMaximo) return false;
    const auto layout = le(entrada.read(kTamanhoMaximo + 1), definicao);
    if (!layout) return false;
    const auto& lidas = layout->colunas;
    const int total = cabecalho.count();
    // The header must have exactly the definition's columns, because the indexes from le are
    // logical indexes of the definition.
    if (total != static_cast<int>(definicao.colunas.size())) return false;

    // The file's columns take their places; columns it does not name (new
    // ones) follow in the grid's own order.
    std::vector<int> ordem(static_cast<std::size_t>(total), -1);
    std::vector<bool> colocada(static_cast<std::size_t>(total), false);
    for (const auto& c : lidas) {
        ordem[static_cast<std::size_t>(c.posicao)] = c.logica;
        colocada[static_cast<std::size_t>(c.logica)] = true;
    }
    std::vector<int> restantes;
    for (int i = 0; i < total; ++i) {
        if (!colocada[static_cast<std::size_t>(i)]) restantes.push_back(i);
    }
    std::vector<int> final;
    for (const int logica : ordem) {
        if (logica >= 0) final.push_back(logica);
    }
    final.insert(final.end(), restantes.begin(), restantes.end());
    for (int v = 0; v < total; ++v) {
        // Each step moves the column that belongs at v from wherever it stands now; the positions
        // before v are already set.
        cabecalho.moveSection(cabecalho.visualIndex(final[static_cast<std::size_t>(v)]), v);
    }
    for (const auto& c : lidas) {
        // A hidden column is stored with no width: it keeps its default one.
        if (c.largura > 0) cabecalho.resizeSection(c.logica, c.largura);
        // Hiding is applied after the width, so a hidden column still keeps the width it was
        // given.
        cabecalho.setSectionHidden(c.logica, c.oculta);
    }
    // The grouping is given only when the restore succeeds.
    if (agrupamento != nullptr) *agrupamento = layout->agrupamento;
    return true;
}

}  // namespace fiscora
