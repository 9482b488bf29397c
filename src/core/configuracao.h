#pragma once
// Every value of kvoDEdA.ini, held decoded in memory for the whole run.
// Field names are the file's key names.

#include <cstdint>
#include <string>
#include <vector>

namespace fiscora {

struct ConfigDB {
    std::int16_t DBType = 0;  // 0 Firebird, 1 SQL Server, 2 Oracle
    std::string Database;
    std::string User;
    std::string Password;
    int ID = 0;
};

// One incoming mailbox (section Entradas, keys suffixed by the mailbox index).
struct CaixaEntrada {
    std::string POP3Host;
    int POP3Port = 0;
    std::string POP3User;
    std::string POP3Password;
    bool SSL = false;
    bool TLS = false;
    bool DelMsg = false;
    bool DelTodasMsg = false;
    bool UnRead = false;
    bool DelArqEx = false;
    bool IMAP = false;
    bool BaixarMsg = false;
    std::string MoveTo;
    std::string MoveToN;
    std::string ReadFrom;
    int DiasEmail = 0;
    bool UsaDiasEmail = false;

    bool operator==(const CaixaEntrada&) const = default;
};

struct ConfigSaidas {
    std::string SMTPHost;
    int SMTPPort = 0;
    std::string SMTPUser;
    std::string SMTPPassword;
    std::string SMTPName;
    std::string SMTPText;
    // PEM file of the authorities that private mail servers (SMTP, POP3,
    // IMAP) are verified against, besides the system's; empty: the system's.
    std::string EmailCAFile;
    // Position 0 is key Diretorio, later positions Diretorio1, Diretorio2, ...
    std::vector<std::string> Diretorio{std::string()};
    bool DelArq = false;
    bool DelArqEx = false;
    bool ProcSubPastas = false;
    bool SSL = false;
    bool TLS = false;
    bool Auth = false;
};

struct ConfigProcessamento {
    std::string DirTemp;  // default: the program folder + "tmp/"
    std::string DirMove;
    bool Processar = false;
    bool MoveNRec = false;
    bool MoveEstru = false;
    bool DelArqNRec = false;
    bool DelArqErro = false;
    bool DelDirVazio = false;
    int Intervalo = 3;
    int DiasCanc = 0;
    bool ManifestoConfOpe = false;
    bool ManifestoCiencia = false;
    bool ManifestoDownload = false;
    bool ManifestoNFEConsDest = false;
    bool ManifestoDownloadP = false;
    bool ManifestoSoDest = false;
    int ManifestoIntervalo = 0;
    int ManifestoDiasNSURet = 0;
    bool NProcXMLSP = false;
};

struct ConfigSEFAZ {
    bool Verificar = false;
    std::string UF;
    std::string SCHEMA;
    std::int16_t Ambiente = 1;  // 1 production, 2 homologation
    std::int16_t Versao = 0;    // NF-e layout: 0 is 3.10, 1 is 4.00
    int Timeout = 5;            // seconds
};

struct ConfigBackup {
    bool Automatico = false;
    std::string Diretorio;
    std::string FTPHost;
    std::string FTPPorta;
    std::string FTPUsuario;
    std::string FTPSenha;
    bool FTPSSL = false;
    std::string FTPDiretorio;
    // PEM file of the authorities that a private FTP server over TLS is
    // verified against, besides the system's; empty: the system's.
    std::string FTPCAFile;
    std::string UltimoBkp;
    std::string FTPControl;
};

struct ConfigProxy {
    std::string Host;
    std::string User;
    std::string Password;
    int Port = 0;
};

struct ConfigExporta {
    int NMXML = 0;
    bool EXPDANFE = false;
    bool EXPESTRU = false;
    std::string DirExpPadrao;
    std::string DirExpEstru;
    int CNPJSaida = 0;
    int CNPJEntrada = 0;
    std::string LogoMarca;
};

struct ConfigOpcoes {
    std::string CORNFENV;
    std::string CORNFECN;
    std::string CORNFEEX;
    std::string CORLNFGE = "Blue";
    std::string Controle;
    double VERSTRUT = 0;
    std::string ULTSTRUT = "01/01/1900";
    bool Analise = false;
    bool DelLogs = false;
    bool ShowMsgManif = true;
    bool ShowDownXmlCons = false;
    int DiasDelLog = 3;
    std::int16_t ClassiNfe = 1;
};

struct ConfigIntegracao {
    bool ConfOpeConfRec = false;
    bool ConfOpeRec = false;
};

struct ConfigCertificados {
    std::string CNPJ_PADRAO;
    int LibSSL = 2;
    // Where certificates named by serial number are looked up (PKCS#12
    // files); empty means the folder "certificados" beside the programs.
    std::string PastaCertificados;
};

// Section WebServices: addresses that replace the built-in table, one key per
// service (empty keeps the table's), and the CA file that SEFAZ servers are
// verified against.
struct ConfigWebServices {
    std::string CAFile;
    std::string NFeConsultaProtocolo4;
    std::string NFeDistribuicaoDFe;
    std::string NFeRecepcaoEvento4;
    std::string CTeConsultaV4;
    // The public pages reached without a certificate: the national NF-e
    // portal (scheme and host, "https://www.nfe.fazenda.gov.br") with the
    // content token of its full consultation, and the federal registry's
    // CNPJ and CPF lookups. Empty uses the built-in address.
    std::string PortalNFe;
    std::string PortalTipoConteudo;
    std::string ConsultaCNPJ;
    std::string ConsultaCPF;
};

// One of the user's own companies (section Empresas, CNPJ0/Razao0, ...).
struct Empresa {
    std::string CNPJ;
    std::string Razao;

    bool operator==(const Empresa&) const = default;
};

struct Configuracao {
    ConfigDB DB;
    std::vector<CaixaEntrada> Entradas;
    ConfigSaidas Saidas;
    ConfigProcessamento Processamento;
    ConfigSEFAZ SEFAZ;
    ConfigBackup Backup;
    ConfigProxy Proxy;
    ConfigExporta Exporta;
    ConfigOpcoes Opcoes;
    ConfigIntegracao Integracao;
    ConfigCertificados Certificados;
    ConfigWebServices WebServices;
    std::vector<Empresa> Empresas;
};

}  // namespace fiscora
