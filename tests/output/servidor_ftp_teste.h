#pragma once
// The FTP server of one test program (pure-ftpd), started on first use on
// loopback and stopped at exit. It takes plain sessions and explicit TLS
// (AUTH TLS) with the test PKI's server certificate. One virtual user with a
// password; its home holds the folder "backups" and nothing else.

#include <filesystem>
#include <string>

namespace fiscora::teste {

struct ServidorFtp {
    std::filesystem::path raiz;  // the user's home on disk
    int porta = 0;
    std::string usuario = "backup";
    std::string senha = "senha-ftp";
    std::string arquivoCA;  // the CA that signed the server's certificate
};

const ServidorFtp& servidorFtp();

}  // namespace fiscora::teste
