/*
 * Shows one manifest note as a read-only form above a grid of its manifestation events. The
 * constructor builds both from the NotaManifesto it is given and keeps no reference to it, so
 * later changes to the note do not reach the window. Each form field is a QLineEdit whose object
 * name is its caption, which is how campo() finds it. Dates go through the two local helpers,
 * which give an empty string for a missing date.
 */
#include "janela_historico_eventos.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QVBoxLayout>

#include "consulta/definicoes_grade.h"
#include "consulta/formatos.h"
#include "ui/comum/texto_qt.h"

namespace fiscora {
namespace {

// Date only, used for the note's emission and processing dates; an absent date gives an empty
// field rather than a placeholder.
std::string soData(const std::optional<DataHora>& d) {
    return d ? formataDataGrade(*d) : std::string();
}

// Date and time joined by one space, used for an event's send and registration times; an absent
// value gives an empty cell.
std::string dataHora(const std::optional<DataHora>& d) {
    return d ? formataDataGrade(*d) + " " + formataHoraGrade(*d) : std::string();
}

// The history's operation names "Ciência da operação" where the grid says
// "Ciência da emissão".
const TabelaSituacao& operacoesHistorico() {
    // A function-local static, so the table is built on the first call and shared by every window
    // after that; code "4" is where this table differs from the grid's wording.
    static const TabelaSituacao t = {{"0", "Sem manifestação"},
                                     {"1", "Confirmação da operação"},
                                     {"2", "Desconhecimento da operação"},
                                     {"3", "Operação não realizada"},
                                     {"4", "Ciência da operação"}};
    return t;
}

}  // namespace

JanelaHistoricoEventos::JanelaHistoricoEventos(const NotaManifesto& n, QWidget* pai)
    : QDialog(pai), campos_(new QFormLayout), eventos_(new QTableWidget(0, 7)) {
    setObjectName(QStringLiteral("frmKvoNfeM_l"));
    setWindowTitle(QStringLiteral("Fiscora - Evento(s) MD-e"));
    resize(760, 520);
    // A total that formataMoeda cannot format shows as an empty field instead of failing the
    // window.
    const std::string valor = formataMoeda(n.valorTotal).value_or("");
    // The order of this array is the order of the form's rows, top to bottom.
    const std::pair<const char*, std::string> campos[] = {
        {"Destinatário", cnpjVisivel(n.destinatario) + " " + n.nomeDestinatario},
        {"Número", n.numero},
        {"Série", n.serie},
        {"Data emissão", soData(n.emissao)},
        {"Data proc.", soData(n.processamento)},
        {"Valor total", valor},
        {"Emitente", cnpjVisivel(n.emitente)},
        {"Razão Social", n.razaoSocial},
        {"Chave", n.chave},
        {"Operação", textoSituacao(situacoesOperacaoManifesto(), n.operacao)},
        {"Situação NFe", textoSituacao(situacoesNFeManifesto(), n.situacaoNFe)},
        {"Situação Manifesto", textoSituacao(situacoesManifestoDestinadas(), n.manifesto)},
    };
    for (const auto& [rotulo, texto] : campos) {
        auto* c = new QLineEdit(qtexto(texto));
        c->setReadOnly(true);
        // The object name equals the caption, so campo("Chave") finds this edit through findChild;
        // captions must stay distinct for that lookup to pick the intended field.
        c->setObjectName(QString::fromUtf8(rotulo));
        campos_->addRow(QString::fromUtf8(rotulo), c);
    }
    eventos_->setObjectName(QStringLiteral("grdEventosNota"));
    eventos_->setHorizontalHeaderLabels({QStringLiteral("Evento"), QStringLiteral("Protocolo"),
                                         QStringLiteral("Data evento"),
                                         QStringLiteral("Data SEFAZ"), QStringLiteral("Operação"),
                                         QStringLiteral("Status"), QStringLiteral("Descrição")});
    eventos_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    eventos_->verticalHeader()->hide();
    eventos_->horizontalHeader()->setStretchLastSection(true);
    // Rows are sized up front and then filled in the note's event order, with linha as the row
    // index.
    eventos_->setRowCount(static_cast<int>(n.eventos.size()));
    int linha = 0;
    for (const EventoManifesto& e : n.eventos) {
        // The order must match the seven header labels above; the 7 in the grid's constructor and
        // in the inner loop must change together with this array.
        const std::string colunas[] = {e.evento,
                                       e.protocolo,
                                       dataHora(e.enviadoEm),
                                       dataHora(e.registradoEm),
                                       textoSituacao(operacoesHistorico(), e.operacao),
                                       e.status,
                                       e.motivo};
        for (int c = 0; c < 7; ++c) {
            eventos_->setItem(linha, c, new QTableWidgetItem(qtexto(colunas[c])));
        }
        ++linha;
    }
    auto* botoes = new QDialogButtonBox(QDialogButtonBox::Close);
    // The only button emits rejected, so exec() always ends with Rejected; the window has no
    // accept path.
    connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(campos_);
    // Stretch factor 1 gives the events grid all the extra height when the window grows.
    layout->addWidget(eventos_, 1);
    layout->addWidget(botoes);
}

QLineEdit* JanelaHistoricoEventos::campo(const QString& rotulo) const {
    return findChild<QLineEdit*>(rotulo);
}

}  // namespace fiscora
