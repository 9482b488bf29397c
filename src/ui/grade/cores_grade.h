#pragma once
// Row colours of the note, CT-e and manifest grids, from the settings CORNFENV (not
// yet verified at SEFAZ), CORNFECN (cancelled) and CORNFEEX (exported, which
// wins over the others).

#include <QColor>
#include <optional>
#include <string>
#include <vector>

#include "core/configuracao.h"
#include "ui/comum/cor_configuracao.h"

namespace fiscora {

struct CoresGrade {
    std::optional<QColor> naoVerificada;  // CORNFENV
    std::optional<QColor> cancelada;      // CORNFECN
    std::optional<QColor> exportada;      // CORNFEEX

    static CoresGrade daConfiguracao(const ConfigOpcoes& opcoes);

    // The background of a row with this status code and export flag; the
    // codes of the note grids unless the grid names its own.
    std::optional<QColor> fundo(const std::string& situacao, const std::string& exportado) const;
    std::optional<QColor> fundo(const std::string& situacao, const std::string& exportado,
                                const std::vector<std::string>& naoVerificadas,
                                const std::vector<std::string>& canceladas) const;
};

}  // namespace fiscora
