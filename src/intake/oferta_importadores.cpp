/*
 * Offers a file to the NF-e, CT-e, cancellation and correction-letter importers in turn, stopping
 * at the first one that takes it. One ResultadoOferta is filled along the way: importaNFe and
 * importaCTe write jaExistia, which then skips later steps. The direction string is shared by
 * reference, so a code that one importer settles reaches the next.
 */
#include "intake/oferta_importadores.h"

#include <cstddef>
#include <string>

#include "intake/importa_cte.h"
#include "intake/importa_evento.h"
#include "intake/importa_nfe.h"

namespace fiscora {

namespace {

using ImportadorEvento = bool (*)(AmbienteIntake&, const std::filesystem::path&, std::string&,
                                  bool);

// Exit before entry: an event whose key is on file on both sides belongs to
// the company's own note.
constexpr ImportadorEvento kCancelamentos[] = {importaCancelamentoSaida,
                                               importaCancelamentoEntrada};
constexpr ImportadorEvento kCartasCorrecao[] = {importaCCeSaida, importaCCeEntrada};

// Tries the importers in array order and stops at the first that takes the file, so the exit
// importer is tried before the entry one.
template <std::size_t N>
bool algumToma(const ImportadorEvento (&importadores)[N], AmbienteIntake& ambiente,
               const std::filesystem::path& arquivo, std::string& direcao, bool deEmail) {
    for (ImportadorEvento importa : importadores) {
        if (importa(ambiente, arquivo, direcao, deEmail)) return true;
    }
    return false;
}

}  // namespace

ResultadoOferta ofereceAosImportadores(AmbienteIntake& ambiente, ConsultaSefaz* sefaz,
                                       const std::filesystem::path& arquivo, bool deEmail) {
    ResultadoOferta resultado;
    std::string direcao = "M";
    // Returns a copy of the result as it stands, keeping any jaExistia set earlier.
    auto tomou = [&resultado](TipoDocumento tipo) {
        resultado.importado = true;
        resultado.tipo = tipo;
        return resultado;
    };

    if (importaNFe(ambiente, arquivo, direcao, deEmail, resultado.jaExistia, sefaz)) {
        return tomou(TipoDocumento::NFe);
    }
    if (!resultado.jaExistia &&
        importaCTe(ambiente, sefaz, arquivo, direcao, deEmail, resultado.jaExistia)) {
        return tomou(TipoDocumento::CTe);
    }
    // An event that is already stored ends the offer as existing, before any event importer runs.
    if (!resultado.jaExistia && eventoJaGuardado(ambiente, arquivo, deEmail)) {
        resultado.jaExistia = true;
        return resultado;
    }
    if (!resultado.jaExistia && algumToma(kCancelamentos, ambiente, arquivo, direcao, deEmail)) {
        return tomou(TipoDocumento::Cancelamento);
    }
    // Correction letters are tried even after jaExistia was reported, unlike the cancellations.
    if (algumToma(kCartasCorrecao, ambiente, arquivo, direcao, deEmail)) {
        return tomou(TipoDocumento::CCe);
    }
    // Said here, once, rather than by each of the four importers that saw it.
    if (!resultado.jaExistia) {
        if (const auto recusado =
                registraEventoNaoRegistrado(ambiente, arquivo, direcao, deEmail)) {
            // The file is still not imported; only its kind is set, for the journal label.
            resultado.tipo = *recusado == EventoRecusado::Cancelamento ? TipoDocumento::Cancelamento
                                                                       : TipoDocumento::CCe;
        } else {
            resultado.aguardaNota = eventoDeNota(ambiente, arquivo, deEmail);
        }
    }
    return resultado;
}

Oferta ofertaPadrao(AmbienteIntake& ambiente, ConsultaSefaz* sefaz) {
    // ambiente is captured by reference and sefaz as a pointer, and every file is offered as not
    // coming from mail.
    return [&ambiente, sefaz](const std::filesystem::path& arquivo) {
        return ofereceAosImportadores(ambiente, sefaz, arquivo, false);
    };
}

}  // namespace fiscora
