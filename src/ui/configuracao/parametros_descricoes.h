#pragma once
// What the parameters editor shows for each key of kvoDEdA.ini: the
// Portuguese label, a tip, and the kind of editor when the key's type alone
// does not say it (a list of choices, a colour, a file or a folder).

#include <string_view>
#include <vector>

namespace fiscora {

enum class TipoEditor {
    PorTipo,  // by the value's type: check box, spin box, text, password
    Escolha,  // a fixed list of numbered choices
    Cor,      // a colour name or number, with a colour picker
    Arquivo,  // a file path, with a file picker
    Pasta,    // a folder path, with a folder picker
    Empresa,  // one of the own companies' CNPJs
};

struct OpcaoEscolha {
    int valor;
    const char* texto;
};

struct DescricaoChave {
    const char* secao;
    const char* chave;  // mailbox keys without their index
    const char* rotulo;
    const char* dica = "";
    TipoEditor editor = TipoEditor::PorTipo;
    std::vector<OpcaoEscolha> opcoes = {};
};

// nullptr for a key the editor does not know. Mailbox keys are looked up
// without their index ("POP3Host", not "POP3Host0").
const DescricaoChave* descricaoChave(std::string_view secao, std::string_view chave);

}  // namespace fiscora
