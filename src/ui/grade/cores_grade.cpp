/*
 * Reads three colours from the settings and picks a row's background. The status is checked
 * against the not-verified and cancelled code lists, then the export flag, and each later match
 * overwrites the earlier one.
 */
#include "cores_grade.h"

#include <algorithm>

namespace fiscora {

CoresGrade CoresGrade::daConfiguracao(const ConfigOpcoes& opcoes) {
    return {corDaConfiguracao(opcoes.CORNFENV), corDaConfiguracao(opcoes.CORNFECN),
            corDaConfiguracao(opcoes.CORNFEEX)};
}

std::optional<QColor> CoresGrade::fundo(const std::string& situacao,
                                        const std::string& exportado) const {
    // Default lists: "999" is not verified; "101" and "151" are cancelled.
    return fundo(situacao, exportado, {"999"}, {"101", "151"});
}

std::optional<QColor> CoresGrade::fundo(const std::string& situacao, const std::string& exportado,
                                        const std::vector<std::string>& naoVerificadas,
                                        const std::vector<std::string>& canceladas) const {
    const auto em = [&situacao](const std::vector<std::string>& codigos) {
        return std::find(codigos.begin(), codigos.end(), situacao) != codigos.end();
    };
    std::optional<QColor> cor;
    if (em(naoVerificadas)) cor = naoVerificada;
    // A code in both lists takes the cancelled colour.
    if (em(canceladas)) cor = cancelada;
    // Only "S" with an export colour set overrides; without one the status colour stays.
    if (exportado == "S" && exportada) cor = exportada;
    return cor;
}

}  // namespace fiscora
