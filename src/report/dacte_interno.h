#pragma once
// What the DACTE's blocks and its pagination share.

#include <QImage>
#include <QString>
#include <vector>

#include "dacte.h"
#include "desenho.h"

namespace fiscora::relatorio::dacte {

// Heights in millimetres.
inline constexpr double kCanhoto = 21;  // receipt stub with its cut line
inline constexpr double kCabecalho = 54.5;
inline constexpr double kTitulo = 3.5;
inline constexpr double kLinhaCampo = 7.5;
inline constexpr double kParticipante = 17;
inline constexpr double kTomador = 11;
inline constexpr double kLinhaDocumento = 3.2;
inline constexpr double kObservacoes = 16;
inline constexpr double kReservado = 12;
inline constexpr double kRodape = 3.5;
inline constexpr double kFonteObservacoes = 6;

// The area inside the margins.
struct Geometria {
    double x = 0, y = 0, l = 0, a = 0;
};

struct Contexto {
    const CTe& cte;
    const OpcoesDacte& opcoes;
    Geometria g;
    QImage logo;
    int folhas = 1;
};

// A captioned value of the modal block.
struct CampoModal {
    QString rotulo, valor;
};

// The fixed blocks; each returns the height it took.
double canhoto(Desenho& d, const Contexto& c, double y);
double cabecalho(Desenho& d, const Contexto& c, double y, int folha);
double participantes(Desenho& d, const Contexto& c, double y);
double carga(Desenho& d, const Contexto& c, double y);
double componentes(Desenho& d, const Contexto& c, double y);
double imposto(Desenho& d, const Contexto& c, double y);
double modal(Desenho& d, const Contexto& c, double y);
double reservado(Desenho& d, const Contexto& c, double y);
void rodape(Desenho& d, const Contexto& c);
void marcas(Desenho& d, const Contexto& c);

double alturaCarga(const CTe& cte);
double alturaComponentes(const CTe& cte);
double alturaModal(const CTe& cte);

// The originating documents, two to a row: the title and caption row, then
// the rows from `inicio` to `fim` (documents 2*inicio ...), framed down to y + a.
std::size_t linhasDocumentos(const CTe& cte);
double alturaCabecalhoDocumentos();
void documentos(Desenho& d, const Contexto& c, double y, double a, std::size_t inicio,
                std::size_t fim, bool continuacao);

// The observations as one text: contingency, the issuer's, the fields, the fisco's.
QString textoObservacoes(const CTe& cte);
double larguraObservacoes(const Geometria& g);
void observacoes(Desenho& d, const Contexto& c, double y, double a,
                 const std::vector<QString>& linhas, bool continuacao);

// The modal's title ("RODOVIÁRIO") and its fields with their captions.
QString nomeModal(const CTe& cte);
std::vector<CampoModal> camposModal(const CTe& cte);

}  // namespace fiscora::relatorio::dacte
