// The ribbon's commands and their icons. scripts/icones-faixa.sh reads the
// icon names of this table to copy the icons into src/ui/faixa/icones: keep one
// entry per line.

#include "comandos_faixa.h"

#include <QAction>

// The bundled icons live in a static library: nothing would pull their
// resource object into a program unless it is named once.
static void iniciaIconesEmbutidos() {
    // Runs once, on iconeFaixa's first use, before any :/icones path is read.
    Q_INIT_RESOURCE(icones);
}

namespace fiscora {
namespace {

// Short names keep each table row on one line: G marks the large buttons and P the small ones.
constexpr TamanhoComando G = TamanhoComando::Grande;
constexpr TamanhoComando P = TamanhoComando::Pequeno;

}  // namespace

// Built on the first call and kept for the program's life, so aparenciaDe can hand out pointers
// into it. The keys are action object names. Some rows are menu captions, such as "Visualizar" and
// "Exportar", because GrupoFaixa::menu names a menu's action after its caption. Several rows may
// share one icon name.
const std::vector<AparenciaComando>& aparenciaComandos() {
    static const std::vector<AparenciaComando> tabela = {
        // Searches of every page, and putting their filters back.
        {"btnPesqT", "edit-find", G},
        {"btnPesqN", "edit-find", G},
        {"btnPesquisarCTe", "edit-find", G},
        {"btnPesqManifesto", "edit-find", G},
        {"btnPesqM", "edit-find", G},
        {"btnPesqG", "edit-find", G},
        {"btnPesqL", "edit-find", G},
        {"btnParLimpa", "edit-clear", P},
        {"btnLimparNotas", "edit-clear", P},
        {"btnRedefineCT", "edit-clear", P},
        {"btnRedefineManifesto", "edit-clear", P},
        {"btnLimparFiltroM", "edit-clear", P},
        {"btnRedefineG", "edit-clear", P},
        {"btnRedefineL", "edit-clear", P},
        {"btnEliminaM", "edit-delete", P},
        {"btnEliminaL", "edit-delete", P},
        // The table tools.
        {"btnToolsAgrupar", "view-group", P},
        {"btnToolsColunas", "view-file-columns", P},
        {"btnToolsFiltro", "view-filter", P},
        {"btnExportarTabela", "document-export", G},
        {"btnExportaTabelaXML", "text-xml", P},
        {"btnExportaTabelaExcel", "x-office-spreadsheet", P},
        {"btnExportaTabelaHTML", "text-html", P},
        {"btnExportaTabelaTexto", "text-plain", P},
        // Entidades.
        {"btnConsultaCNPJ", "user-identity", G},
        // NF-e and CT-e.
        {"Situação mercadoria", "view-pim-tasks", G},
        {"btnSituacaoR", "dialog-ok-apply", P},
        {"btnSituacaoP", "chronometer", P},
        {"btnSituacaoD", "edit-undo", P},
        {"btnSituacaoC", "checkmark", P},
        {"btnSituacaoL", "document-import", P},
        {"Manifestação (MD-e)", "document-edit-sign", G},
        {"btnManifestaNFeCiência da emissão", "view-visible", P},
        {"btnManifestaNFeConfirmação da operação", "dialog-ok", P},
        {"btnManifestaNFeDesconhecimento da operação", "dialog-cancel", P},
        {"btnManifestaNFeOperação não realizada", "process-stop", P},
        {"btnDANFe", "document-print", G},
        {"btnDACTe", "document-print", G},
        {"btnConsultarNFe", "globe", G},
        {"btnConsultarCTe", "globe", G},
        {"btnItensNFe", "view-list-details", G},
        {"btnCFOP", "office-chart-bar", P},
        {"Visualizar", "document-preview", P},
        {"btnVisualizaNFeProtocolo", "document-properties", P},
        {"btnVisualizaNFeCancelamento", "dialog-cancel", P},
        {"btnVisualizaNFeCC-e", "document-edit", P},
        {"btnVisualizaNFeManifesto", "document-edit-sign", P},
        {"btnVisualizaCTeProtocolo", "document-properties", P},
        {"Exportar", "document-export", P},
        {"btnExportaNFeXML individual", "text-xml", P},
        {"btnExportaNFeCompactado", "archive-insert", P},
        {"btnExportaNFeEnviar por Email", "mail-send", P},
        {"btnExportaCTeXML individual", "text-xml", P},
        {"btnExportaCTeCompactado", "archive-insert", P},
        {"btnExportaCTeEnviar por Email", "mail-send", P},
        // S@T/NFC-e.
        {"btnItensSAT", "view-list-details", G},
        {"btnExportaSAT", "text-xml", P},
        // Processamento.
        {"btnRecebeEmail", "mail-receive", G},
        {"btnStopEmail", "process-stop", P},
        {"btnSelDirProcEnt", "document-open-folder", P},
        {"btnProcArq", "run-build", G},
        {"btnStopProcFolder", "process-stop", P},
        {"btnRecuperaXML", "cloud-download", G},
        // Gerencial and Registros.
        {"btnGrafico", "office-chart-bar", G},
        {"btnTabela", "table", G},
        {"btnSalvarPNG", "document-save", P},
        {"btnAnalisaXML", "tools-check-spelling", P},
        // Backup.
        {"btnSelArqBackup", "document-open-folder", P},
        {"btnBackup", "document-save", G},
        {"btnBackupEmail", "mail-send", P},
        {"btnBackupFTP", "folder-remote", P},
        // Fiscora.
        {"btnCorBlue", "color-picker-white", P},
        {"btnCorSilver", "color-picker-grey", P},
        {"btnCorBlack", "color-picker-black", P},
        {"btnParametros", "configure", G},
        {"btnSobre", "help-about", G},
    };
    return tabela;
}

// A linear search over the table. If two rows share a name, the first one is returned. The pointer
// stays valid because the table never changes.
const AparenciaComando* aparenciaDe(const QString& comando) {
    for (const auto& a : aparenciaComandos()) {
        if (comando == QString::fromUtf8(a.comando)) return &a;
    }
    return nullptr;
}

QIcon iconeFaixa(const char* nome) {
    // A function-local static is initialised only once, even when several threads call, so the
    // resource is registered when the first icon is requested.
    static const bool iniciados = (iniciaIconesEmbutidos(), true);
    (void)iniciados;
    // fromLatin1 reads the name byte by byte; every icon name in the table is plain ASCII.
    const QString tema = QString::fromLatin1(nome);
    QIcon embutido;
    // The fallback icon carries both bundled sizes, so small buttons draw from the 16-pixel file
    // and large ones from the 32-pixel file; for "edit-find" the paths are
    // :/icones/16/edit-find.png and :/icones/32/edit-find.png.
    for (const int tamanho : {kIconePequeno, kIconeGrande}) {
        embutido.addFile(QStringLiteral(":/icones/%1/%2.png").arg(tamanho).arg(tema),
                         QSize(tamanho, tamanho));
    }
    return QIcon::fromTheme(tema, embutido);
}

// When the table has no row for the action's object name, the action keeps whatever icon it had.
bool aplicaIcone(QAction& acao) {
    const AparenciaComando* a = aparenciaDe(acao.objectName());
    if (a == nullptr) return false;
    acao.setIcon(iconeFaixa(a->icone));
    return true;
}

}  // namespace fiscora
