#pragma once
// Reading ahead: while the folder run files one document, a second thread
// reads and parses the next files of the folder as NF-e, so that reading and
// parsing overlap with the database work. Only that: the worker touches no
// database, no setting and no log; what it found is handed to the NF-e
// importer, which files it exactly as if it had read the file itself (the
// bytes kept are the bytes parsed). The read-ahead is bounded in files and
// in bytes, so memory does not grow with the size of the folder.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "fiscal/nfe.h"

namespace fiscora {

// One file as read and parsed ahead. `lida` is false when reading or parsing
// failed (not an NF-e, too large, gone): the importer then turns the file
// down, as it would after failing itself.
struct NFeLida {
    bool lida = false;
    std::string bytes;
    std::vector<NFe> notas;
};

class LeituraAntecipada {
public:
    struct Limites {
        std::size_t arquivos = 16;
        std::size_t bytes = std::size_t{32} * 1024 * 1024;
    };

    // Starts reading `arquivos` in this order.
    explicit LeituraAntecipada(std::vector<std::filesystem::path> arquivos);
    LeituraAntecipada(std::vector<std::filesystem::path> arquivos, Limites limites);
    ~LeituraAntecipada();
    LeituraAntecipada(const LeituraAntecipada&) = delete;
    LeituraAntecipada& operator=(const LeituraAntecipada&) = delete;

    // What was read for `arquivo`, waiting for it when the worker is still on
    // it. Files of the list that were skipped (never asked for) are dropped
    // on the way. Nothing for a file that is not on the list or was asked
    // for already: the caller reads it itself.
    std::optional<NFeLida> toma(const std::filesystem::path& arquivo);

private:
    struct Pronta {
        std::size_t indice;
        NFeLida leitura;
    };

    void trabalha();

    const std::vector<std::filesystem::path> arquivos_;
    const Limites limites_;
    std::unordered_map<std::string, std::size_t> indices_;

    std::mutex mutex_;
    std::condition_variable mudou_;
    std::deque<Pronta> prontas_;
    std::size_t bytesProntos_ = 0;
    // Files before it are no longer wanted (handed out or passed over).
    std::size_t proximoPedido_ = 0;
    bool parar_ = false;
    std::thread trabalhador_;
};

}  // namespace fiscora
