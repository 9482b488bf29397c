#pragma once
// Bringing a PKCS#12 file picked elsewhere into the certificates folder, where
// certificates named by serial number are looked up. The file holds a private
// key: the copy is readable by its owner only, and no file already in the
// folder is ever replaced.

#include <filesystem>

namespace fiscora {

struct CopiaCertificado {
    std::filesystem::path arquivo;  // the file in the folder
    bool jaEstava = false;          // an identical file was there: nothing was copied
};

// Copies `origem` into `pasta`, creating the folder when missing. When the
// name is taken by a different file the copy takes the first free name of
// "nome (2).pfx", "nome (3).pfx", ...; an identical file under one of these
// names counts as the copy. Throws std::runtime_error with the reason.
CopiaCertificado copiaParaPastaCertificados(const std::filesystem::path& origem,
                                            const std::filesystem::path& pasta);

}  // namespace fiscora
