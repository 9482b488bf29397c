/*
 * Colours XML text one line at a time. The constructor builds four pattern-and-format rules, and
 * highlightBlock, which the highlighter calls for each text block, applies every rule's matches in
 * turn, so a later rule's format replaces an earlier one wherever they overlap.
 */
#include "realce_xml.h"

namespace fiscora {
namespace {

// A character format with the given text colour, bold only when asked; only the tag rule asks.
QTextCharFormat cor(const QColor& c, bool negrito = false) {
    QTextCharFormat f;
    f.setForeground(c);
    if (negrito) f.setFontWeight(QFont::Bold);
    return f;
}

}  // namespace

RealceXml::RealceXml(QTextDocument* documento) : QSyntaxHighlighter(documento) {
    // Later rules paint over earlier ones: values and comments win.
    regras_.push_back({QRegularExpression(QStringLiteral("</?[A-Za-z_][\\w:.-]*|/?>")),
                       cor(QColor(0, 0, 160), true)});
    // In `<a b="1">`, the tag rule colours `<a` and `>`, this rule colours `b` because `=` follows
    // it, and the value rule then colours `"1"`.
    regras_.push_back({QRegularExpression(QStringLiteral("\\b[A-Za-z_][\\w:.-]*(?=\\s*=)")),
                       cor(QColor(160, 0, 0))});
    regras_.push_back(
        {QRegularExpression(QStringLiteral("\"[^\"]*\"|'[^']*'")), cor(QColor(0, 120, 0))});
    regras_.push_back(
        {QRegularExpression(QStringLiteral("<!--.*-->|<\\?.*\\?>")), cor(QColor(120, 120, 120))});
}

void RealceXml::highlightBlock(const QString& texto) {
    for (const Regra& r : regras_) {
        auto it = r.padrao.globalMatch(texto);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            setFormat(static_cast<int>(m.capturedStart()), static_cast<int>(m.capturedLength()),
                      r.formato);
        }
    }
}

}  // namespace fiscora
