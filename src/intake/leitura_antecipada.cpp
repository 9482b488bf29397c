/*
 * Reads and parses the listed files in order on one worker thread, and toma hands each result out
 * by the file's position in the list. The queue, its byte total and proximoPedido_ are shared
 * under one mutex. Every change is signalled on mudou_, which wakes the worker when room frees up
 * and wakes toma when a reading arrives.
 */
#include "intake/leitura_antecipada.h"

#include <exception>
#include <utility>

#include "fiscal/xml_seguro.h"

namespace fiscora {

LeituraAntecipada::LeituraAntecipada(std::vector<std::filesystem::path> arquivos)
    : LeituraAntecipada(std::move(arquivos), Limites{}) {}

LeituraAntecipada::LeituraAntecipada(std::vector<std::filesystem::path> arquivos, Limites limites)
    : arquivos_(std::move(arquivos)), limites_(limites) {
    // A path listed twice keeps the index of its first occurrence, because emplace does not
    // overwrite an existing key.
    for (std::size_t i = 0; i < arquivos_.size(); ++i) indices_.emplace(arquivos_[i].string(), i);
    // Started last, once the list, the limits and the index map that the worker reads are in
    // place.
    trabalhador_ = std::thread([this] { trabalha(); });
}

LeituraAntecipada::~LeituraAntecipada() {
    {
        const std::lock_guard trava(mutex_);
        parar_ = true;
    }
    mudou_.notify_all();
    trabalhador_.join();
}

void LeituraAntecipada::trabalha() {
    for (std::size_t i = 0; i < arquivos_.size(); ++i) {
        {
            std::unique_lock trava(mutex_);
            // The empty-queue clause always lets one file through, even past the limits: with the
            // default 32 MiB, a 40 MiB file is still read ahead when nothing else is waiting.
            mudou_.wait(trava, [this] {
                return parar_ || prontas_.empty() ||
                       (prontas_.size() < limites_.arquivos && bytesProntos_ < limites_.bytes);
            });
            if (parar_) return;
            if (i < proximoPedido_) continue;  // the run went past it already
        }

        // Read outside the lock, so toma can drop and hand out readings meanwhile; a failure
        // leaves an empty NFeLida, which counts as zero bytes.
        NFeLida leitura;
        try {
            leitura.bytes = leBytesXml(arquivos_[i]);
            leitura.notas = leNFe(leitura.bytes);
            leitura.lida = true;
        } catch (const std::exception&) {
            leitura = NFeLida{};
        }

        {
            const std::lock_guard trava(mutex_);
            if (parar_) return;
            bytesProntos_ += leitura.bytes.size();
            prontas_.push_back({i, std::move(leitura)});
        }
        mudou_.notify_all();
    }
}

std::optional<NFeLida> LeituraAntecipada::toma(const std::filesystem::path& arquivo) {
    const auto procurado = indices_.find(arquivo.string());
    if (procurado == indices_.end()) return std::nullopt;
    const std::size_t indice = procurado->second;

    std::unique_lock trava(mutex_);
    // A file before proximoPedido_ was already handed out or passed over, and the worker will not
    // read it again.
    if (indice < proximoPedido_) return std::nullopt;
    proximoPedido_ = indice;  // the worker passes over what lies before it
    for (;;) {
        while (!prontas_.empty() && prontas_.front().indice < indice) {
            bytesProntos_ -= prontas_.front().leitura.bytes.size();
            prontas_.pop_front();
            mudou_.notify_all();
        }
        if (!prontas_.empty()) break;
        mudou_.wait(trava);
    }
    // The worker skips what was passed over, so the front is this file.
    Pronta pronta = std::move(prontas_.front());
    prontas_.pop_front();
    bytesProntos_ -= pronta.leitura.bytes.size();
    proximoPedido_ = indice + 1;
    trava.unlock();
    mudou_.notify_all();
    return std::move(pronta.leitura);
}

}  // namespace fiscora
