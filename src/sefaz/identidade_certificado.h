#pragma once
// A client identity ready for TLS and for signing: the holder's certificate,
// the certificates of its chain and its private key, all as PEM text held in
// memory only (never written to disk, never logged).

#include <string>

namespace fiscora {

struct IdentidadeCertificado {
    std::string certificadoPem;   // the holder's certificate
    std::string cadeiaPem;        // intermediate certificates, possibly empty
    std::string chavePrivadaPem;  // unencrypted PKCS#8 PEM
};

}  // namespace fiscora
