#pragma once
// XML colouring for the analysis tool's editor: tags, attribute names,
// attribute values and comments.

#include <QRegularExpression>
#include <QSyntaxHighlighter>

namespace fiscora {

class RealceXml final : public QSyntaxHighlighter {
public:
    explicit RealceXml(QTextDocument* documento);

protected:
    void highlightBlock(const QString& texto) override;

private:
    struct Regra {
        QRegularExpression padrao;
        QTextCharFormat formato;
    };
    std::vector<Regra> regras_;
};

}  // namespace fiscora
