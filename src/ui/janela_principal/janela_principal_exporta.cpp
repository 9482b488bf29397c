// The main window's exports: "XML individual" and "Compactado" of the NF-e
// and CT-e pages (the stored files of the selected documents, to a folder
// or one archive, the rows then marked exported) and "Exportar dados da
// tabela" (the current grid, all its rows, to one file).

#include <QFileDialog>
#include <QStackedWidget>
#include <algorithm>
#include <exception>

#include "app/pdf_exportacao.h"
#include "output/exporta_pacote.h"
#include "output/grava_tabela.h"
#include "ui/comum/janela_progresso.h"
#include "ui/comum/prompt_janela.h"
#include "ui/comum/texto_qt.h"
#include "ui/dialogos/janela_escolha_exportacao.h"
#include "ui/grade/grade.h"
#include "ui/grade/modelo_consulta.h"
#include "ui/grade/selecao_grade.h"
#include "ui/janela_principal/janela_principal.h"
#include "ui/paginas/pagina_gerencial.h"

namespace fiscora {
namespace {

namespace fs = std::filesystem;

// Asked when the default export folder is empty or is not a directory. The answer only decides
// whether the folder picked in the dialog that follows becomes the new default; the dialog opens
// whatever the answer.
constexpr const char* kPastaInexistente =
    "Diretório informado nos parâmetros não existe!\r\rDeseja selecionar um novo diretório como "
    "padrão ?";
// Error boxes one after another would hold the user for every failed row.
constexpr std::size_t kFalhasMostradas = 15;

// Joins at most kFalhasMostradas messages, each followed by "\r", then counts the rest. For
// example, 20 failures give the first 15 lines and then "... e mais 5 erro(s).". An empty list
// gives an empty string.
std::string listaFalhas(const std::vector<std::string>& falhas) {
    std::string texto;
    for (std::size_t i = 0; i < falhas.size() && i < kFalhasMostradas; ++i) {
        texto += falhas[i] + "\r";
    }
    if (falhas.size() > kFalhasMostradas) {
        texto += "... e mais " + std::to_string(falhas.size() - kFalhasMostradas) + " erro(s).";
    }
    return texto;
}

// The heading the user knows, then the reason when the error says more.
std::string falhaExportacao(const fs::path& arquivo, const std::exception& e) {
    std::string texto = "Erro na exportação do arquivo " + arquivo.string();
    // The reason is added only when it differs from the heading, so an error whose message already
    // is the heading is not shown twice.
    if (texto != e.what()) texto += "\n" + std::string(e.what());
    return texto;
}

}  // namespace

// Takes the CT-e grid or the current notes grid. A connection and a focused id are needed,
// otherwise the "nothing selected" error is shown. It then gathers the selected ids, dropping
// zeros, and runs the chooser dialog with the EXPDANFE setting. It returns nullopt when there is
// nothing to export, or when on the NF-e pages no type was chosen.
std::optional<JanelaPrincipal::EscolhaExportacao> JanelaPrincipal::escolheExportacao(bool cte) {
    Grade* g = cte ? grade("sfnetct") : gradeNotas();
    const char* campoId = cte ? "ID_CT" : "ID_NOTA";
    if (g == nullptr || !dm_.conexao || !g->valorFocado(campoId)) {
        prompt_.erro(kNenhumSelecionado);
        return std::nullopt;
    }
    // The focused row is kept so that repetePesquisa can put the focus back after the export.
    EscolhaExportacao e{g, acervoDe(g), g->linhaFocada(), {}, {}};
    for (const Valor& v : g->valoresSelecionados(campoId)) {
        if (const std::int64_t id = idDe(v); id != 0) e.ids.push_back(id);
    }
    JanelaEscolhaExportacao escolha(dm_.config.Exporta.EXPDANFE, this);
    prompt_.executa(escolha);
    e.tipos = escolha.escolha();
    // The CT-e page exports its CT-e whatever the chooser returned.
    if (cte) {
        // Only the chooser's pdf flag survives. cte is forced on, and every other flag takes the
        // default of TiposExportacao.
        e.tipos = TiposExportacao{.cte = true, .pdf = e.tipos.pdf};
    } else if (!escolha.algumTipo()) {
        return std::nullopt;
    }
    return e;
}

// Picks a destination first: an archive file from a save dialog, or a folder. The folder is the
// configured default, or one chosen when the default is unusable. It then exports the chosen ids,
// marks the exported rows, reports failures and successes, and reruns the grid's search.
void JanelaPrincipal::exportaXml(bool compactado, bool cte) {
    const std::optional<EscolhaExportacao> escolha = escolheExportacao(cte);
    if (!escolha) return;
    Grade* g = escolha->grade;
    const Acervo acervo = escolha->acervo;
    const int focada = escolha->focada;
    const std::vector<std::int64_t>& ids = escolha->ids;
    const TiposExportacao& tipos = escolha->tipos;

    fs::path pasta;
    fs::path arquivo;
    if (compactado) {
        QFileDialog dialogo(this,
                            QStringLiteral("Salvar arquivo compactado (zip ou 7z; RAR não pode ser "
                                           "gravado por nenhuma biblioteca livre)"));
        dialogo.setAcceptMode(QFileDialog::AcceptSave);
        dialogo.setNameFilters(
            {QStringLiteral("Arquivo compactado(*.zip)"), QStringLiteral("Seven Zip(*.7z)")});
        dialogo.setDefaultSuffix(QStringLiteral("zip"));
        if (!dm_.config.Exporta.DirExpPadrao.empty()) {
            dialogo.setDirectory(qtexto(dm_.config.Exporta.DirExpPadrao));
        }
        dialogo.selectFile(QStringLiteral("Fiscora.zip"));
        if (prompt_.executa(dialogo) != QDialog::Accepted || dialogo.selectedFiles().isEmpty()) {
            return;
        }
        arquivo = fs::path(utf8(dialogo.selectedFiles().front()));
        // A name with no known archive extension gets the suffix of the selected filter. For
        // example, "Fiscora" saved under the Seven Zip filter becomes "Fiscora.7z". Any other
        // unknown name gets ".zip" appended.
        if (!formatoPelaExtensao(arquivo)) {
            arquivo += dialogo.selectedNameFilter().contains(QStringLiteral("7z")) ? ".7z" : ".zip";
        }
        pasta = arquivo.parent_path();
    } else {
        pasta = dm_.config.Exporta.DirExpPadrao;
        std::error_code ec;
        if (pasta.empty() || !fs::is_directory(pasta, ec)) {
            // The question comes before the dialog, and its answer (default false) is held until a
            // folder has been accepted.
            const bool padrao = prompt_.confirma(kPastaInexistente, false);
            QFileDialog dialogo(this, QStringLiteral("Fiscora - Selecionar diretório"));
            dialogo.setFileMode(QFileDialog::Directory);
            dialogo.setOption(QFileDialog::ShowDirsOnly);
            // The dialog starts in the first configured output directory when there is one.
            const auto& processadas = dm_.config.Saidas.Diretorio;
            if (!processadas.empty() && !processadas.front().empty()) {
                dialogo.setDirectory(qtexto(processadas.front()));
            }
            if (prompt_.executa(dialogo) != QDialog::Accepted ||
                dialogo.selectedFiles().isEmpty()) {
                return;
            }
            pasta = fs::path(utf8(dialogo.selectedFiles().front()));
            if (padrao) {
                // Appending an empty path element stores the default with a trailing separator.
                // ConfigIni(true) is then called with the updated setting. A cancelled dialog
                // returned earlier, so nothing is stored.
                dm_.config.Exporta.DirExpPadrao = (pasta / "").string();
                dm_.ConfigIni(true);
            }
        }
    }

    const GeradorPdf geraPdf = geradorPdfRelatorio(dm_.config, dm_.FilePath);
    ResultadoExportacao r;
    try {
        r = compactado ? exportaEmPacote(*dm_.conexao, dm_.config, acervo, ids, arquivo, tipos,
                                         geraPdf, progresso_.get())
                       : exportaDocumentos(*dm_.conexao, dm_.config.Exporta, acervo, ids, pasta,
                                           tipos, geraPdf, progresso_.get());
        // The progress text appears only when more than one document was exported, while their
        // rows are marked.
        if (r.exportados.size() > 1) progresso_->exibe(1, "Atualizando registros...");
        // Marking runs inside the try. If it throws, the progress is hidden and the error is
        // shown, with no success message and no repeated search.
        marcaExportados(*dm_.conexao, acervo, r.exportados);
        progresso_->oculta();
    } catch (const std::exception& e) {
        progresso_->oculta();
        prompt_.erro(e.what());
        return;
    }
    // Failures and the success message can both appear, failures first, when only some documents
    // went out.
    if (!r.falhas.empty()) prompt_.erro(listaFalhas(r.falhas));
    if (!r.exportados.empty()) {
        prompt_.informacao(
            compactado ? "Arquivo compactado gerado com sucesso!\rLocal: " + arquivo.string()
                       : std::to_string(r.exportados.size()) +
                             " arquivo(s) exportado(s) com sucesso!\rLocal: " + pasta.string());
    }
    // Rerunning the search shows the rows' new exported state and restores the focused row.
    repetePesquisa(*g, focada);
}

void JanelaPrincipal::exportaTabela(FormatoTabela formato) {
    Grade* g = gradeAtual();
    // The management page's tax table is no grid, but exports the same way.
    const bool tabelaGerencial = g == nullptr && gerencial_ != nullptr &&
                                 paginas_->currentWidget() == gerencial_->parentWidget() &&
                                 gerencial_->modoTabela();
    // Nothing happens on a page that has neither a grid nor the management table.
    if (g == nullptr && !tabelaGerencial) return;
    // The result is used without an end check, so formato must be one of the formats listed by
    // opcoesTabela().
    const auto opcao = std::find_if(opcoesTabela().begin(), opcoesTabela().end(),
                                    [&](const OpcaoTabela& o) { return o.formato == formato; });
    QFileDialog dialogo(this, QStringLiteral("Exportar dados da tabela"));
    dialogo.setAcceptMode(QFileDialog::AcceptSave);
    dialogo.setNameFilter(QString::fromUtf8(opcao->filtro));
    dialogo.selectFile(QString::fromUtf8(opcao->nomeProposto));
    if (prompt_.executa(dialogo) != QDialog::Accepted || dialogo.selectedFiles().isEmpty()) return;
    const fs::path arquivo(utf8(dialogo.selectedFiles().front()));
    if (tabelaGerencial) {
        try {
            gravaTabela(gerencial_->tabelaExportada(), arquivo, formato);
        } catch (const std::exception& e) {
            prompt_.erro(falhaExportacao(arquivo, e));
            return;
        }
        prompt_.informacao("Arquivo : " + arquivo.string() + " exportado");
        return;
    }

    // The grid on screen: its visible columns, every row of its search, the
    // values typed where the file keeps types and as shown elsewhere.
    ModeloConsulta& modelo = g->modelo();
    const DefinicaoGrade& definicao = modelo.definicao();
    TabelaExportada tabela;
    tabela.titulo = definicao.nome;
    std::vector<int> colunas;
    // colunas maps each exported field to its model column. Columns hidden by the definition or by
    // the view are skipped. Column types other than the four listed become text.
    for (int c = 0; c < modelo.columnCount(); ++c) {
        const ColunaGrade& coluna = definicao.colunas.at(static_cast<std::size_t>(c));
        if (coluna.oculta || g->visao().isColumnHidden(c)) continue;
        colunas.push_back(c);
        TipoCampo tipo = TipoCampo::Texto;
        if (coluna.tipo == TipoColunaGrade::Inteiro) tipo = TipoCampo::Inteiro;
        if (coluna.tipo == TipoColunaGrade::Moeda) tipo = TipoCampo::Moeda;
        if (coluna.tipo == TipoColunaGrade::Data) tipo = TipoCampo::Data;
        if (coluna.tipo == TipoColunaGrade::Hora) tipo = TipoCampo::Hora;
        tabela.campos.push_back({coluna.titulo, tipo});
    }
    try {
        const int total = modelo.rowCount();
        // Rows are loaded in blocks of 500 before their values are read. For example, 1234 rows
        // load as 0–499, 500–999 and 1000–1233.
        constexpr int kBloco = 500;
        for (int primeira = 0; primeira < total; primeira += kBloco) {
            const int ultima = std::min(total, primeira + kBloco) - 1;
            modelo.leLinhas(primeira, ultima);
            for (int linha = primeira; linha <= ultima; ++linha) {
                std::vector<Valor> valores;
                valores.reserve(colunas.size());
                for (std::size_t i = 0; i < colunas.size(); ++i) {
                    const ColunaGrade& coluna =
                        definicao.colunas.at(static_cast<std::size_t>(colunas[i]));
                    // Text fields take the text shown in the grid. Typed fields take the raw value
                    // by field name.
                    if (tabela.campos[i].tipo == TipoCampo::Texto) {
                        valores.emplace_back(utf8(modelo.texto(linha, colunas[i])));
                    } else {
                        valores.push_back(modelo.valor(linha, coluna.campo));
                    }
                }
                tabela.linhas.push_back(std::move(valores));
            }
        }
        // The file is written once every row has been gathered. An error while reading or writing
        // shows the export failure and skips the success message.
        gravaTabela(tabela, arquivo, formato);
    } catch (const std::exception& e) {
        prompt_.erro(falhaExportacao(arquivo, e));
        return;
    }
    prompt_.informacao("Arquivo : " + arquivo.string() + " exportado");
}

}  // namespace fiscora
