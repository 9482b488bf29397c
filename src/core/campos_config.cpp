#include "campos_config.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace fiscora {
namespace {

// Builds the Campo list of one section: add("Key", &field) in file order.
class Secao {
public:
    // sufixo is appended to every key, so one section can hold several numbered sets of the same
    // keys, as Entradas does.
    explicit Secao(std::string nome, std::string sufixo = {})
        : nome_(std::move(nome)), sufixo_(std::move(sufixo)) {}

    // T must be one of the pointer types Campo's valor holds (string, int, int16_t, bool or
    // double, as the visitors below show); the last member stays false here, while segredo sets it
    // true.
    template <typename T>
    Secao& add(const char* chave, T* valor) {
        campos_.push_back({nome_, chave + sufixo_, valor, false});
        return *this;
    }
    // Only text fields can be marked this way, since the parameter is a std::string pointer.
    Secao& segredo(const char* chave, std::string* valor) {
        campos_.push_back({nome_, chave + sufixo_, valor, true});
        return *this;
    }
    // Moves the list out, so it is meant to be called once, last, as each camposX does at the end
    // of its chain.
    std::vector<Campo> lista() { return std::move(campos_); }

private:
    std::string nome_;
    std::string sufixo_;
    std::vector<Campo> campos_;
};

// Accepts one optional leading '+', which from_chars rejects, then requires the whole text to be a
// base-10 int: "+42" gives 42, while "42 ", "", "+" and values beyond int's range fail and leave
// saida unchanged.
bool leInteiro(std::string_view texto, int& saida) {
    if (!texto.empty() && texto.front() == '+') texto.remove_prefix(1);
    int valor = 0;
    const auto [fim, erro] = std::from_chars(texto.data(), texto.data() + texto.size(), valor);
    if (erro != std::errc() || fim != texto.data() + texto.size() || texto.empty()) return false;
    saida = valor;
    return true;
}

// Reals are written with the Brazilian decimal comma; older files may hold
// either separator.
bool leReal(std::string_view texto, double& saida) {
    // Every comma becomes a point before parsing, so "1,5" and "1.5" both give 1.5. A text with
    // both separators, such as "1.000,5", becomes "1.000.5" and fails. "inf" and "nan" parse but
    // are refused by the finiteness check.
    std::string normal(texto);
    for (char& ch : normal) {
        if (ch == ',') ch = '.';
    }
    double valor = 0;
    const auto [fim, erro] = std::from_chars(normal.data(), normal.data() + normal.size(), valor);
    if (erro != std::errc() || fim != normal.data() + normal.size() || normal.empty() ||
        !std::isfinite(valor)) {
        return false;
    }
    saida = valor;
    return true;
}

// Gives the shortest text that reads back to the same double, with the point turned into a comma:
// 2.5 gives "2,5", and large values can come out in exponent form, such as "1e+20", which leReal
// also reads.
std::string realParaTexto(double v) {
    char buf[64];
    const auto [fim, erro] = std::to_chars(buf, buf + sizeof buf, v);
    // A failed conversion yields an empty text.
    std::string texto(buf, erro == std::errc() ? fim : buf);
    for (char& ch : texto) {
        if (ch == '.') ch = ',';
    }
    return texto;
}

}  // namespace

std::vector<Campo> camposDB(ConfigDB& c) {
    return Secao("DB")
        .add("DBType", &c.DBType)
        .add("Database", &c.Database)
        .add("User", &c.User)
        .segredo("Password", &c.Password)
        .add("ID", &c.ID)
        .lista();
}

// Called once per inbox with its index as sufixo, so inbox 2's host is the key POP3Host2 in
// section Entradas.
std::vector<Campo> camposCaixa(CaixaEntrada& c, std::string_view sufixo) {
    return Secao("Entradas", std::string(sufixo))
        .add("POP3Host", &c.POP3Host)
        .add("POP3Port", &c.POP3Port)
        .add("POP3User", &c.POP3User)
        .segredo("POP3Password", &c.POP3Password)
        .add("SSL", &c.SSL)
        .add("TLS", &c.TLS)
        .add("DelMsg", &c.DelMsg)
        .add("DelTodasMsg", &c.DelTodasMsg)
        .add("UnRead", &c.UnRead)
        .add("DelArqEx", &c.DelArqEx)
        .add("IMAP", &c.IMAP)
        .add("BaixarMsg", &c.BaixarMsg)
        .add("MoveTo", &c.MoveTo)
        .add("MoveToN", &c.MoveToN)
        .add("ReadFrom", &c.ReadFrom)
        .add("DiasEmail", &c.DiasEmail)
        .add("UsaDiasEmail", &c.UsaDiasEmail)
        .lista();
}

std::vector<Campo> camposSMTP(ConfigSaidas& c) {
    return Secao("Saidas")
        .add("SMTPHost", &c.SMTPHost)
        .add("SMTPPort", &c.SMTPPort)
        .add("SMTPUser", &c.SMTPUser)
        .segredo("SMTPPassword", &c.SMTPPassword)
        .add("SMTPName", &c.SMTPName)
        .add("SMTPText", &c.SMTPText)
        .add("EmailCAFile", &c.EmailCAFile)
        .lista();
}

std::vector<Campo> camposSaidasArquivos(ConfigSaidas& c) {
    return Secao("Saidas")
        .add("DelArq", &c.DelArq)
        .add("DelArqEx", &c.DelArqEx)
        .add("ProcSubPastas", &c.ProcSubPastas)
        .add("SSL", &c.SSL)
        .add("TLS", &c.TLS)
        .add("Auth", &c.Auth)
        .lista();
}

std::vector<Campo> camposProcessamento(ConfigProcessamento& c) {
    return Secao("Processamento")
        .add("DirTemp", &c.DirTemp)
        .add("DirMove", &c.DirMove)
        .add("Processar", &c.Processar)
        .add("MoveNRec", &c.MoveNRec)
        .add("MoveEstru", &c.MoveEstru)
        .add("DelArqNRec", &c.DelArqNRec)
        .add("DelArqErro", &c.DelArqErro)
        .add("DelDirVazio", &c.DelDirVazio)
        .add("Intervalo", &c.Intervalo)
        .add("DiasCanc", &c.DiasCanc)
        .add("ManifestoConfOpe", &c.ManifestoConfOpe)
        .add("ManifestoCiencia", &c.ManifestoCiencia)
        .add("ManifestoDownload", &c.ManifestoDownload)
        .add("ManifestoNFEConsDest", &c.ManifestoNFEConsDest)
        .add("ManifestoDownloadP", &c.ManifestoDownloadP)
        .add("ManifestoSoDest", &c.ManifestoSoDest)
        .add("ManifestoIntervalo", &c.ManifestoIntervalo)
        .add("ManifestoDiasNSURet", &c.ManifestoDiasNSURet)
        .add("NProcXMLSP", &c.NProcXMLSP)
        .lista();
}

std::vector<Campo> camposSEFAZ(ConfigSEFAZ& c) {
    return Secao("SEFAZ")
        .add("Verificar", &c.Verificar)
        .add("UF", &c.UF)
        .add("SCHEMA", &c.SCHEMA)
        .add("Ambiente", &c.Ambiente)
        .add("Versao", &c.Versao)
        .add("Timeout", &c.Timeout)
        .lista();
}

std::vector<Campo> camposBackup(ConfigBackup& c) {
    return Secao("Backup")
        .add("Automatico", &c.Automatico)
        .add("Diretorio", &c.Diretorio)
        .add("FTPHost", &c.FTPHost)
        .add("FTPPorta", &c.FTPPorta)
        .add("FTPUsuario", &c.FTPUsuario)
        .segredo("FTPSenha", &c.FTPSenha)
        .add("FTPSSL", &c.FTPSSL)
        .add("FTPDiretorio", &c.FTPDiretorio)
        .add("FTPCAFile", &c.FTPCAFile)
        .add("UltimoBkp", &c.UltimoBkp)
        .segredo("FTPControl", &c.FTPControl)
        .lista();
}

std::vector<Campo> camposProxy(ConfigProxy& c) {
    return Secao("Proxy")
        .add("Host", &c.Host)
        .add("User", &c.User)
        .segredo("Password", &c.Password)
        .add("Port", &c.Port)
        .lista();
}

std::vector<Campo> camposExporta(ConfigExporta& c) {
    return Secao("Exporta")
        .add("NMXML", &c.NMXML)
        .add("EXPDANFE", &c.EXPDANFE)
        .add("EXPESTRU", &c.EXPESTRU)
        .add("DirExpPadrao", &c.DirExpPadrao)
        .add("DirExpEstru", &c.DirExpEstru)
        .add("CNPJSaida", &c.CNPJSaida)
        .add("CNPJEntrada", &c.CNPJEntrada)
        .add("LogoMarca", &c.LogoMarca)
        .lista();
}

std::vector<Campo> camposOpcoes(ConfigOpcoes& c) {
    return Secao("Opcoes")
        .add("CORNFENV", &c.CORNFENV)
        .add("CORNFECN", &c.CORNFECN)
        .add("CORNFEEX", &c.CORNFEEX)
        .add("CORLNFGE", &c.CORLNFGE)
        .segredo("Controle", &c.Controle)
        .add("VERSTRUT", &c.VERSTRUT)
        .add("ULTSTRUT", &c.ULTSTRUT)
        .add("Analise", &c.Analise)
        .add("DelLogs", &c.DelLogs)
        .add("ShowMsgManif", &c.ShowMsgManif)
        .add("ShowDownXmlCons", &c.ShowDownXmlCons)
        .add("DiasDelLog", &c.DiasDelLog)
        .add("ClassiNfe", &c.ClassiNfe)
        .lista();
}

std::vector<Campo> camposIntegracao(ConfigIntegracao& c) {
    return Secao("Integracao")
        .add("ConfOpeConfRec", &c.ConfOpeConfRec)
        .add("ConfOpeRec", &c.ConfOpeRec)
        .lista();
}

std::vector<Campo> camposCertificados(ConfigCertificados& c) {
    return Secao("Certificados")
        .add("CNPJ_PADRAO", &c.CNPJ_PADRAO)
        .add("LibSSL", &c.LibSSL)
        .add("PastaCertificados", &c.PastaCertificados)
        .lista();
}

std::vector<Campo> camposWebServices(ConfigWebServices& c) {
    return Secao("WebServices")
        .add("CAFile", &c.CAFile)
        .add("NFeConsultaProtocolo4", &c.NFeConsultaProtocolo4)
        .add("NFeDistribuicaoDFe", &c.NFeDistribuicaoDFe)
        .add("NFeRecepcaoEvento4", &c.NFeRecepcaoEvento4)
        .add("CTeConsultaV4", &c.CTeConsultaV4)
        .add("PortalNFe", &c.PortalNFe)
        .add("PortalTipoConteudo", &c.PortalTipoConteudo)
        .add("ConsultaCNPJ", &c.ConsultaCNPJ)
        .add("ConsultaCPF", &c.ConsultaCPF)
        .lista();
}

// Sections come in the order joined here; a numbered group whose vector is empty adds no keys.
std::vector<Campo> todosOsCampos(Configuracao& c) {
    std::vector<Campo> todos;
    auto junta = [&todos](std::vector<Campo> mais) {
        todos.insert(todos.end(), std::make_move_iterator(mais.begin()),
                     std::make_move_iterator(mais.end()));
    };
    junta(camposDB(c.DB));
    for (std::size_t i = 0; i < c.Entradas.size(); ++i) {
        junta(camposCaixa(c.Entradas[i], std::to_string(i)));
    }
    junta(camposSMTP(c.Saidas));
    for (std::size_t i = 0; i < c.Saidas.Diretorio.size(); ++i) {
        // The first output folder keeps the bare key, so three folders give Diretorio, Diretorio1
        // and Diretorio2.
        const std::string chave = i == 0 ? "Diretorio" : "Diretorio" + std::to_string(i);
        todos.push_back({"Saidas", chave, &c.Saidas.Diretorio[i], false});
    }
    junta(camposSaidasArquivos(c.Saidas));
    junta(camposProcessamento(c.Processamento));
    junta(camposSEFAZ(c.SEFAZ));
    junta(camposBackup(c.Backup));
    junta(camposProxy(c.Proxy));
    junta(camposExporta(c.Exporta));
    junta(camposOpcoes(c.Opcoes));
    junta(camposIntegracao(c.Integracao));
    junta(camposCertificados(c.Certificados));
    junta(camposWebServices(c.WebServices));
    for (std::size_t i = 0; i < c.Empresas.size(); ++i) {
        // Each company gives two keys with the same index: CNPJ0 and Razao0, CNPJ1 and Razao1, and
        // so on.
        todos.push_back({"Empresas", "CNPJ" + std::to_string(i), &c.Empresas[i].CNPJ, false});
        todos.push_back({"Empresas", "Razao" + std::to_string(i), &c.Empresas[i].Razao, false});
    }
    return todos;
}

// Integers come out in decimal, booleans as "1" or "0", reals through realParaTexto with a comma,
// and text as it is.
std::string paraTexto(const Campo& campo) {
    struct Visitante {
        std::string operator()(const std::string* v) const { return *v; }
        std::string operator()(const int* v) const { return std::to_string(*v); }
        std::string operator()(const std::int16_t* v) const { return std::to_string(*v); }
        std::string operator()(const bool* v) const { return *v ? "1" : "0"; }
        std::string operator()(const double* v) const { return realParaTexto(*v); }
    };
    return std::visit(Visitante{}, campo.valor);
}

// Returns false when the text does not parse as the field's type, and the field then keeps its
// previous value.
bool deTexto(const Campo& campo, std::string_view texto) {
    struct Visitante {
        std::string_view texto;
        // Text always succeeds and takes the whole value, spaces included.
        bool operator()(std::string* v) const {
            *v = texto;
            return true;
        }
        bool operator()(int* v) const { return leInteiro(texto, *v); }
        bool operator()(std::int16_t* v) const {
            // Held in 16 bits, as the older programs did: larger values wrap.
            int lido = 0;
            // For example, 70000 passes leInteiro and is stored as 4464, which is 70000 minus
            // 65536.
            if (!leInteiro(texto, lido)) return false;
            *v = static_cast<std::int16_t>(lido);
            return true;
        }
        // Any integer other than 0 reads as true, so "2" and "-1" are true, while "true" or "yes"
        // fail and leave the field as it was.
        bool operator()(bool* v) const {
            int lido = 0;
            if (!leInteiro(texto, lido)) return false;
            *v = lido != 0;
            return true;
        }
        bool operator()(double* v) const { return leReal(texto, *v); }
    };
    return std::visit(Visitante{texto}, campo.valor);
}

}  // namespace fiscora
