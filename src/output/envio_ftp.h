#pragma once
// Sending a backup file to the FTP server of the settings, plain or with
// explicit TLS (AUTH TLS on the control and data connections, the server's
// certificate verified). The file is stored under its own name in the
// configured remote folder, replacing a remote file of that name.

#include <filesystem>
#include <string>

#include "core/configuracao.h"
#include "core/journal.h"
#include "core/prompt.h"

namespace fiscora {

struct DestinoFtp {
    std::string host;
    int porta = 21;
    std::string usuario;
    std::string senha;
    bool tls = false;
    std::string diretorio;   // relative to the login folder, or absolute with a leading '/'
    std::string arquivoCA;   // PEM of authorities trusted besides the system's; empty: the system's
    std::string textoPorta;  // the port as the settings hold it, for the journal
};

// FTPPorta as a number; 21 when missing, 0 or not a number.
DestinoFtp destinoFtp(const ConfigBackup& backup);

// Journal and boxes as the desktop shows them; true when the server took the file.
bool enviaBackupFtp(const DestinoFtp& destino, const std::filesystem::path& arquivo,
                    Journal& journal, Prompt& prompt);

}  // namespace fiscora
