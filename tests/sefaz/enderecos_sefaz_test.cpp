/*
 * These tests check how EnderecosSefaz picks SEFAZ web-service addresses: by UF and environment
 * for the NFe and CTe consultation, for the national distribution and event services, and from an
 * access key, whose first two digits give the UF and whose tpEmis digit can send it to a
 * contingency authorizer. The expected addresses are written out per UF in tables, so a wrong
 * grouping inside the class shows up as a failed UF. Other tests cover invalid UFs, environments
 * and keys, which throw ErroEndereco, and the ConfigWebServices overrides, which replace the table
 * for every UF and environment except where the override is empty.
 */
#include "sefaz/enderecos_sefaz.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace fiscora {
namespace {

// Short names for the two environments, so the tables fit one case per line.
constexpr int P = kAmbienteProducao;
constexpr int H = kAmbienteHomologacao;

struct CasoNFe {
    const char* uf;
    int ambiente;
    const char* endereco;
};

// Every UF in both environments, written out from the published table rather
// than derived from the code's grouping.
const CasoNFe kConsultaNFe[] = {
    {"AM", P, "https://nfe.sefaz.am.gov.br/services2/services/NfeConsulta4"},
    {"AM", H, "https://homnfe.sefaz.am.gov.br/services2/services/NfeConsulta4"},
    {"BA", P,
     "https://nfe.sefaz.ba.gov.br/webservices/NFeConsultaProtocolo4/NFeConsultaProtocolo4.asmx"},
    {"BA", H,
     "https://hnfe.sefaz.ba.gov.br/webservices/NFeConsultaProtocolo4/NFeConsultaProtocolo4.asmx"},
    {"GO", P, "https://nfe.sefaz.go.gov.br/nfe/services/NFeConsultaProtocolo4"},
    {"GO", H, "https://homolog.sefaz.go.gov.br/nfe/services/NFeConsultaProtocolo4"},
    {"MG", P, "https://nfe.fazenda.mg.gov.br/nfe2/services/NFeConsultaProtocolo4"},
    {"MG", H, "https://hnfe.fazenda.mg.gov.br/nfe2/services/NFeConsultaProtocolo4"},
    {"MS", P, "https://nfe.sefaz.ms.gov.br/ws/NFeConsultaProtocolo4"},
    {"MS", H, "https://hom.nfe.sefaz.ms.gov.br/ws/NFeConsultaProtocolo4"},
    {"MT", P, "https://nfe.sefaz.mt.gov.br/nfews/v2/services/NfeConsulta4"},
    {"MT", H, "https://homologacao.sefaz.mt.gov.br/nfews/v2/services/NfeConsulta4"},
    {"PE", P, "https://nfe.sefaz.pe.gov.br/nfe-service/services/NFeConsultaProtocolo4"},
    {"PE", H, "https://nfehomolog.sefaz.pe.gov.br/nfe-service/services/NFeConsultaProtocolo4"},
    {"PR", P, "https://nfe.sefa.pr.gov.br/nfe/NFeConsultaProtocolo4"},
    {"PR", H, "https://homologacao.nfe.sefa.pr.gov.br/nfe/NFeConsultaProtocolo4"},
    {"RS", P, "https://nfe.sefazrs.rs.gov.br/ws/NfeConsulta/NfeConsulta4.asmx"},
    {"RS", H, "https://nfe-homologacao.sefazrs.rs.gov.br/ws/NfeConsulta/NfeConsulta4.asmx"},
    {"SP", P, "https://nfe.fazenda.sp.gov.br/ws/nfeconsultaprotocolo4.asmx"},
    {"SP", H, "https://homologacao.nfe.fazenda.sp.gov.br/ws/nfeconsultaprotocolo4.asmx"},
    {"MA", P,
     "https://www.sefazvirtual.fazenda.gov.br/NFeConsultaProtocolo4/NFeConsultaProtocolo4.asmx"},
    {"MA", H,
     "https://hom.sefazvirtual.fazenda.gov.br/NFeConsultaProtocolo4/NFeConsultaProtocolo4.asmx"},
};

// One NFe address pair is shared by every UF in kUfsSvrs.
constexpr const char* kSvrsP = "https://nfe.svrs.rs.gov.br/ws/NfeConsulta/NfeConsulta4.asmx";
constexpr const char* kSvrsH =
    "https://nfe-homologacao.svrs.rs.gov.br/ws/NfeConsulta/NfeConsulta4.asmx";
// These 16 UFs together with the 11 UFs in kConsultaNFe make the 27 that the coverage test counts.
constexpr const char* kUfsSvrs[] = {"AC", "AL", "AP", "CE", "DF", "ES", "PA", "PB",
                                    "PI", "RJ", "RN", "RO", "RR", "SC", "SE", "TO"};

TEST(EnderecosSefaz, ConsultaNFeDeCadaUfComAutorizadorProprioOuSvan) {
    const EnderecosSefaz tabela;
    for (const CasoNFe& c : kConsultaNFe) {
        // The stream output names the UF and environment of a failing row, since a single loop
        // checks all the rows.
        EXPECT_EQ(tabela.consultaNFe(c.uf, c.ambiente), c.endereco)
            << c.uf << " ambiente " << c.ambiente;
    }
}

TEST(EnderecosSefaz, ConsultaNFeDasUfsDaSvrs) {
    const EnderecosSefaz tabela;
    for (const char* uf : kUfsSvrs) {
        EXPECT_EQ(tabela.consultaNFe(uf, P), kSvrsP) << uf;
        EXPECT_EQ(tabela.consultaNFe(uf, H), kSvrsH) << uf;
    }
}

// Builds the union of both NFe tables and requires exactly 27 distinct UFs, so a UF missing from
// both tables or listed twice is caught.
TEST(EnderecosSefaz, TodasAsUfsTemAutorizadorDeNFeEDeCTe) {
    std::set<std::string> vistas;
    for (const CasoNFe& c : kConsultaNFe) vistas.insert(c.uf);
    for (const char* uf : kUfsSvrs) vistas.insert(uf);
    EXPECT_EQ(vistas.size(), 27U);
    for (const std::string& uf : vistas) {
        EXPECT_TRUE(autorizadorNFe(uf).has_value()) << uf;
        EXPECT_TRUE(autorizadorCTe(uf).has_value()) << uf;
        // ASSERT stops the test before a missing code could be dereferenced on the next line.
        ASSERT_TRUE(codigoUf(uf).has_value()) << uf;
        // The UF code must map back to the same UF.
        EXPECT_EQ(ufDoCodigo(*codigoUf(uf)), uf);
    }
}

struct CasoCTe {
    const char* uf;
    const char* producao;
    const char* homologacao;
};

// Two shared CTe address pairs: the SVRS pair and the SP pair, which AP, PE and RR also use.
constexpr const char* kCteSvrsP = "https://cte.svrs.rs.gov.br/ws/CTeConsultaV4/CTeConsultaV4.asmx";
constexpr const char* kCteSvrsH =
    "https://cte-homologacao.svrs.rs.gov.br/ws/CTeConsultaV4/CTeConsultaV4.asmx";
constexpr const char* kCteSpP = "https://nfe.fazenda.sp.gov.br/CTeWS/WS/CTeConsultaV4.asmx";
constexpr const char* kCteSpH =
    "https://homologacao.nfe.fazenda.sp.gov.br/CTeWS/WS/CTeConsultaV4.asmx";

const CasoCTe kConsultaCTe[] = {
    {"MG", "https://cte.fazenda.mg.gov.br/cte/services/CTeConsultaV4",
     "https://hcte.fazenda.mg.gov.br/cte/services/CTeConsultaV4"},
    {"MS", "https://producao.cte.ms.gov.br/ws/CTeConsultaV4",
     "https://homologacao.cte.ms.gov.br/ws/CTeConsultaV4"},
    {"MT", "https://cte.sefaz.mt.gov.br/ctews2/services/CTeConsultaV4",
     "https://homologacao.sefaz.mt.gov.br/ctews2/services/CTeConsultaV4"},
    {"PR", "https://cte.fazenda.pr.gov.br/cte4/CTeConsultaV4",
     "https://homologacao.cte.fazenda.pr.gov.br/cte4/CTeConsultaV4"},
    {"RS", kCteSvrsP, kCteSvrsH},
    {"SP", kCteSpP, kCteSpH},
    {"AP", kCteSpP, kCteSpH},
    {"PE", kCteSpP, kCteSpH},
    {"RR", kCteSpP, kCteSpH},
    {"AC", kCteSvrsP, kCteSvrsH},
    {"AL", kCteSvrsP, kCteSvrsH},
    {"AM", kCteSvrsP, kCteSvrsH},
    {"BA", kCteSvrsP, kCteSvrsH},
    {"CE", kCteSvrsP, kCteSvrsH},
    {"DF", kCteSvrsP, kCteSvrsH},
    {"ES", kCteSvrsP, kCteSvrsH},
    {"GO", kCteSvrsP, kCteSvrsH},
    {"MA", kCteSvrsP, kCteSvrsH},
    {"PA", kCteSvrsP, kCteSvrsH},
    {"PB", kCteSvrsP, kCteSvrsH},
    {"PI", kCteSvrsP, kCteSvrsH},
    {"RJ", kCteSvrsP, kCteSvrsH},
    {"RN", kCteSvrsP, kCteSvrsH},
    {"RO", kCteSvrsP, kCteSvrsH},
    {"SC", kCteSvrsP, kCteSvrsH},
    {"SE", kCteSvrsP, kCteSvrsH},
    {"TO", kCteSvrsP, kCteSvrsH},
};

TEST(EnderecosSefaz, ConsultaCTeDeCadaUf) {
    const EnderecosSefaz tabela;
    // Guards the table itself, so all 27 UFs stay listed once each.
    EXPECT_EQ(std::size(kConsultaCTe), 27U);
    for (const CasoCTe& c : kConsultaCTe) {
        EXPECT_EQ(tabela.consultaCTe(c.uf, P), c.producao) << c.uf;
        EXPECT_EQ(tabela.consultaCTe(c.uf, H), c.homologacao) << c.uf;
    }
}

TEST(EnderecosSefaz, ServicosDoAmbienteNacional) {
    const EnderecosSefaz tabela;
    // The distribution and event services depend only on the environment, never on a UF.
    EXPECT_EQ(tabela.distribuicaoNFe(P),
              "https://www1.nfe.fazenda.gov.br/NFeDistribuicaoDFe/NFeDistribuicaoDFe.asmx");
    EXPECT_EQ(tabela.distribuicaoNFe(H),
              "https://hom1.nfe.fazenda.gov.br/NFeDistribuicaoDFe/NFeDistribuicaoDFe.asmx");
    EXPECT_EQ(tabela.recepcaoEventoNFe(P),
              "https://www.nfe.fazenda.gov.br/NFeRecepcaoEvento4/NFeRecepcaoEvento4.asmx");
    EXPECT_EQ(tabela.recepcaoEventoNFe(H),
              "https://hom1.nfe.fazenda.gov.br/NFeRecepcaoEvento4/NFeRecepcaoEvento4.asmx");
}

// Keys differ from an ordinary one (UF 43, tpEmis 1) only where the case says.
std::string chave(const char* cuf, char tpEmis, const char* modelo = "55") {
    // Gives a 44-digit key made of the cUF, fixed digits, the CNPJ, the model, fixed digits,
    // tpEmis at index 34, and more fixed digits; only cuf, tpEmis and modelo vary between cases.
    std::string c = std::string(cuf) + "2401" + "11222333000181" + modelo + "001000000001" +
                    tpEmis + "10000001" + "0";
    return c;
}

TEST(EnderecosSefaz, ChaveDeNFeEscolheAUfOuAContingencia) {
    const EnderecosSefaz tabela;
    // A key starting with 43 resolves to the same production address that kConsultaNFe lists for
    // RS.
    EXPECT_EQ(tabela.consultaNFePorChave(chave("43", '1'), P),
              "https://nfe.sefazrs.rs.gov.br/ws/NfeConsulta/NfeConsulta4.asmx");
    EXPECT_EQ(
        tabela.consultaNFePorChave(chave("21", '1'), H),
        "https://hom.sefazvirtual.fazenda.gov.br/NFeConsultaProtocolo4/NFeConsultaProtocolo4.asmx");
    EXPECT_EQ(tabela.consultaNFePorChave(chave("35", '1'), P),
              "https://nfe.fazenda.sp.gov.br/ws/nfeconsultaprotocolo4.asmx");
    // tpEmis 6 is SVC-AN, 7 SVC-RS, whatever the key's UF.
    EXPECT_EQ(autorizadorDaChaveNFe(chave("35", '6')), AutorizadorNFe::SVCAN);
    EXPECT_EQ(
        tabela.consultaNFePorChave(chave("35", '6'), P),
        "https://www.sefazvirtual.fazenda.gov.br/NFeConsultaProtocolo4/NFeConsultaProtocolo4.asmx");
    EXPECT_EQ(autorizadorDaChaveNFe(chave("35", '7')), AutorizadorNFe::SVCRS);
    EXPECT_EQ(tabela.consultaNFePorChave(chave("35", '7'), H), kSvrsH);
}

TEST(EnderecosSefaz, ChaveComUfInexistenteUsaAUfDoDocumento) {
    const EnderecosSefaz tabela;
    // 94 is not a UF code, so the UF given as the third argument is used instead; without it the
    // call throws, and so does a key far too short to read.
    EXPECT_EQ(tabela.consultaNFePorChave(chave("94", '1'), P, "PR"),
              "https://nfe.sefa.pr.gov.br/nfe/NFeConsultaProtocolo4");
    EXPECT_THROW((void)tabela.consultaNFePorChave(chave("94", '1'), P), ErroEndereco);
    EXPECT_THROW((void)tabela.consultaNFePorChave("4324", P), ErroEndereco);
}

TEST(EnderecosSefaz, ChaveDeCTeEscolheAUfOuAContingencia) {
    const EnderecosSefaz tabela;
    // Model 57 keys take the CTe table: 31 gives MG's own address, while 26 gives the SP address
    // that PE shares.
    EXPECT_EQ(tabela.consultaCTePorChave(chave("31", '1', "57"), P),
              "https://cte.fazenda.mg.gov.br/cte/services/CTeConsultaV4");
    EXPECT_EQ(tabela.consultaCTePorChave(chave("26", '1', "57"), P), kCteSpP);  // PE on SVSP
    // tpEmis 7 sends the key to SVRS and tpEmis 8 to the SP address, whatever the key's UF.
    EXPECT_EQ(tabela.consultaCTePorChave(chave("31", '7', "57"), P), kCteSvrsP);
    EXPECT_EQ(tabela.consultaCTePorChave(chave("31", '8', "57"), H), kCteSpH);
}

TEST(EnderecosSefaz, UfEAmbienteInvalidosSaoRecusados) {
    const EnderecosSefaz tabela;
    EXPECT_THROW((void)tabela.consultaNFe("XX", P), ErroEndereco);
    EXPECT_THROW((void)tabela.consultaNFe("", P), ErroEndereco);
    EXPECT_THROW((void)tabela.consultaCTe("EX", P), ErroEndereco);
    // Only the two known environments are accepted; 0 and 3 are refused, even for a valid UF.
    EXPECT_THROW((void)tabela.consultaNFe("SP", 0), ErroEndereco);
    EXPECT_THROW((void)tabela.distribuicaoNFe(3), ErroEndereco);
    // Case and blanks, as the settings file may hold them, do not matter.
    EXPECT_EQ(tabela.consultaNFe(" sp ", P),
              "https://nfe.fazenda.sp.gov.br/ws/nfeconsultaprotocolo4.asmx");
}

// An override replaces the address for both environments and for every UF, including keys whose
// tpEmis would otherwise choose a contingency authorizer.
TEST(EnderecosSefaz, SubstitutoDasConfiguracoesValeParaTodasAsUfsEAmbientes) {
    ConfigWebServices w;
    w.NFeConsultaProtocolo4 = "https://outro.exemplo/nfe";
    w.CTeConsultaV4 = "https://outro.exemplo/cte";
    w.NFeDistribuicaoDFe = "https://outro.exemplo/dist";
    const EnderecosSefaz tabela(w);
    for (const int ambiente : {P, H}) {
        EXPECT_EQ(tabela.consultaNFe("AM", ambiente), w.NFeConsultaProtocolo4);
        // AC appears in kUfsSvrs, so this shows that UFs grouped under SVRS are overridden too.
        EXPECT_EQ(tabela.consultaNFe("AC", ambiente), w.NFeConsultaProtocolo4);
        EXPECT_EQ(tabela.consultaNFePorChave(chave("35", '6'), ambiente), w.NFeConsultaProtocolo4);
        EXPECT_EQ(tabela.consultaCTe("MG", ambiente), w.CTeConsultaV4);
        EXPECT_EQ(tabela.distribuicaoNFe(ambiente), w.NFeDistribuicaoDFe);
    }
    // An empty key keeps the table's address.
    EXPECT_EQ(tabela.recepcaoEventoNFe(H),
              "https://hom1.nfe.fazenda.gov.br/NFeRecepcaoEvento4/NFeRecepcaoEvento4.asmx");
    // A replacement does not make a wrong environment acceptable.
    EXPECT_THROW((void)tabela.consultaNFe("SP", 5), ErroEndereco);
}

}  // namespace
}  // namespace fiscora
