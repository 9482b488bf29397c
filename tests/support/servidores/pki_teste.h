#pragma once
// A small test PKI made once per test process with the openssl command in a
// temporary folder: a trusted CA, a second CA nobody trusts, server
// certificates for localhost/127.0.0.1 from each, and client certificates
// with an ICP-Brasil-like subject that holds a CNPJ, as PKCS#12 files.

#include <filesystem>
#include <string>

namespace fiscora::teste {

struct CertificadoTeste {
    std::filesystem::path pfx;       // PKCS#12 file
    std::string senha;               // its password
    std::filesystem::path certPem;   // the certificate alone
    std::filesystem::path chavePem;  // its private key, unencrypted
    std::string cnpj;                // the CNPJ in the subject
    std::string serial;              // serial number, upper-case hex
};

struct ServidorTeste {
    std::filesystem::path certPem;
    std::filesystem::path chavePem;
};

struct PkiTeste {
    std::filesystem::path pasta;
    std::filesystem::path caPem;           // the trusted test CA
    std::filesystem::path caEstranhaPem;   // a CA that no client or server trusts
    ServidorTeste servidor;                // issued by caPem
    ServidorTeste servidorEstranho;        // issued by caEstranhaPem
    CertificadoTeste cliente;              // issued by caPem, valid
    CertificadoTeste clienteLegado;        // same kind, PKCS#12 with legacy ciphers (RC2/3DES)
    CertificadoTeste clienteVencido;       // issued by caPem, expired
    CertificadoTeste clienteEstranho;      // issued by caEstranhaPem
    CertificadoTeste clienteAlfanumerico;  // CNPJ with letters (e.g. "12ABC34501DE35")
};

// Made on first use (thread-safe), removed at process exit.
const PkiTeste& pkiTeste();

}  // namespace fiscora::teste
