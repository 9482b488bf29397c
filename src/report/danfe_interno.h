#pragma once
// What the DANFE's blocks, its item table and its pagination share.

#include <QImage>
#include <QString>
#include <vector>

#include "danfe.h"
#include "desenho.h"

namespace fiscora::relatorio::danfe {

// Heights of the fixed blocks, in millimetres.
inline constexpr double kCanhoto = 20;      // receipt stub with its cut line
inline constexpr double kCabecalho = 47;    // issuer, DANFE box, key, nature, registrations
inline constexpr double kTitulo = 3.5;      // a block's title
inline constexpr double kLinhaCampo = 7.5;  // a row of fields
inline constexpr double kLinhaDuplicata = 7;
inline constexpr double kDadosAdicionais = 28;
inline constexpr double kRodape = 3.5;  // the system line
inline constexpr double kLarguraRetrato = 196;
inline constexpr int kDuplicatasPorLinha = 8;

// The page: its size and the area inside the margins (in landscape without
// the stub's strip on the left).
struct Geometria {
    bool paisagem = false;
    double largura = 0, altura = 0;     // the sheet
    double x = 0, y = 0, l = 0, a = 0;  // where the blocks go
    double canhotoX = 0;                // landscape: the stub's strip
    // Widths are given for the portrait's 196 mm and stretched by this.
    double escala() const { return l / kLarguraRetrato; }
};

struct Contexto {
    const NFe& nfe;
    const OpcoesDanfe& opcoes;
    Geometria g;
    QImage logo;
    bool simples = false;  // CSOSN instead of CST
    int folhas = 1;
};

// The fixed blocks; each returns the height it took.
double canhoto(Desenho& d, const Contexto& c, double x, double y, double l);
double cabecalho(Desenho& d, const Contexto& c, double y, int folha);
double destinatario(Desenho& d, const Contexto& c, double y);
double duplicatas(Desenho& d, const Contexto& c, double y);
double impostos(Desenho& d, const Contexto& c, double y);
double transporte(Desenho& d, const Contexto& c, double y);
double issqn(Desenho& d, const Contexto& c, double y);
void dadosAdicionais(Desenho& d, const Contexto& c, double y, double a,
                     const std::vector<QString>& linhas);
void continuacaoDadosAdicionais(Desenho& d, const Contexto& c, double y, double a,
                                const std::vector<QString>& linhas);
void rodape(Desenho& d, const Contexto& c);
void marcas(Desenho& d, const Contexto& c);

double alturaDuplicatas(const NFe& nfe);
double alturaTransporte(const NFe& nfe);
bool temIssqn(const NFe& nfe);
// Font of the additional information and its line height.
inline constexpr double kFonteAdicionais = 6;
double larguraInformacoes(const Geometria& g);
// The additional information as one text: contingency, fisco, taxpayer.
QString textoAdicional(const NFe& nfe);

// The item table: its columns stretched to the width, each row measured once.
class TabelaItens {
public:
    TabelaItens(Desenho& d, const Contexto& c);
    double alturaCabecalho() const { return 6; }
    double alturaLinha(std::size_t i) const { return linhas_[i].altura; }
    std::size_t quantidade() const { return linhas_.size(); }
    // The title, the column captions and the column rules down to y + a.
    void moldura(double y, double a);
    void linha(std::size_t i, double y, bool alternada);

private:
    struct Coluna {
        QString rotulo;
        double largura;
        Qt::Alignment alinhamento;
    };
    struct Linha {
        std::vector<QString> codigo, descricao;
        double fonteCodigo;
        std::vector<QString> valores;  // the other columns, in order
        double altura;
    };
    Desenho& d_;
    const Contexto& c_;
    std::vector<Coluna> colunas_;
    std::vector<Linha> linhas_;
};

}  // namespace fiscora::relatorio::danfe
