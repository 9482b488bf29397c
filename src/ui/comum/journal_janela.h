#pragma once
// A coloured journal on a read-only rich-text box (the processing page's
// "SAÍDAS" and "ENTRADAS").

#include <QPointer>

#include "core/journal.h"

class QTextEdit;

namespace fiscora {

class JournalJanela final : public Journal {
public:
    explicit JournalJanela(QTextEdit& caixa);

    void adiciona(std::string_view texto, CorJornal cor = CorJornal::Padrao,
                  bool negrito = false) override;
    void limpa() override;

private:
    QPointer<QTextEdit> caixa_;
    bool primeira_ = true;
};

}  // namespace fiscora
