// Exporting stored documents into a folder and into one archive, against a
// real embedded database: what lands where, what is told when a document's
// files are missing, and which rows end up marked exported.

#include "output/exporta_documentos.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <set>

#include "acervo_exportacao.h"
#include "output/exporta_pacote.h"

namespace fiscora {
namespace {

namespace fs = std::filesystem;
using teste::DocumentoTeste;

// Exercises exportaDocumentos, exportaEmPacote, exportaParaEmail, empacotaPasta and
// marcaExportados against the embedded database of the ComBancoTeste fixture. The fixture's
// constructor creates the schema before every test. Each test stores documents with
// teste::gravaDocumento and sets config.Exporta, mainly the naming mode NMXML and the folder
// structure EXPESTRU with DirExpEstru. It then exports into alvo() inside a fresh temporary
// folder. Results are read back from disk with conteudo and arquivosAbaixo, or from an archive
// with entradasDoPacote. The returned ResultadoExportacao is checked for exported ids, failure
// texts, written paths and interruption. conteudo reads a file whole in binary and gives an empty
// string when it cannot open the file.
std::string conteudo(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every file below `pasta`, relative and "/"-separated.
std::set<std::string> arquivosAbaixo(const fs::path& pasta) {
    // A set is used, so order on disk does not matter and the tests compare plain collections of
    // relative names.
    std::set<std::string> r;
    // The iterator does not follow directory symlinks by default, so a linked folder such as the
    // one to sysfs is listed but never entered.
    for (const auto& e : fs::recursive_directory_iterator(pasta)) {
        // is_regular_file leaves out directories. generic_string gives "/" separators, so expected
        // names are written the same way on every platform.
        if (e.is_regular_file()) r.insert(fs::relative(e.path(), pasta).generic_string());
    }
    return r;
}

class ExportaDocumentos : public teste::ComBancoTeste {
protected:
    // The schema is created in the constructor, so every test starts with empty tables.
    ExportaDocumentos() { banco.criaEsquema(); }

    // Entry notes 1 and 2 of one issuer and number in two series ("<nota1/>",
    // "<nota2/>"), which NMXML=5 names alike.
    void gravaNotasQueColidem() {
        for (const std::int64_t id : {1, 2}) {
            DocumentoTeste d;
            d.id = id;
            d.xml = "<nota" + std::to_string(id) + "/>";
            teste::gravaDocumento(conexao(), Acervo::Entrada, d);
        }
    }

    ResultadoExportacao exporta(Acervo acervo, const std::vector<std::int64_t>& ids,
                                const TiposExportacao& tipos, const GeradorPdf& pdf = {}) {
        // Uses whatever config.Exporta the test has set before the call. The PDF generator
        // defaults to empty for tests that ask for no PDF.
        return exportaDocumentos(conexao(), config.Exporta, acervo, ids, alvo(), tipos, pdf);
    }

    // Most tests never create this folder and rely on the export to create it. Two tests create it
    // first so they can plant a symlink inside.
    fs::path alvo() const { return pasta / "exportados"; }

    std::string marca(const char* tabela, const char* id, std::int64_t valor) {
        const Resultado r = conexao().consulta(
            std::string("SELECT fg_exp FROM ") + tabela + " WHERE " + id + " = :id",
            {{"id", valor}});
        // at(0) throws when no row has that id, so a missing row fails the test instead of reading
        // as some default mark.
        return bytesDe(r.linhas.at(0).at(0));
    }

    // Default settings for each test. Tests change them before calling exporta, because the export
    // reads them at call time.
    Configuracao config;
    teste::PastaTemporaria pasta;
};

TEST_F(ExportaDocumentos, notaCancelamentoECartaDeModosSemSufixoNaoSeSobrescrevem) {
    DocumentoTeste d;
    d.xml = "<nfe/>";
    d.xmlCancelamento = "<canc/>";
    d.xmlCartaCorrecao = "<cce/>";
    teste::gravaDocumento(conexao(), Acervo::Entrada, d);
    // For each of the three naming modes, the folder is wiped first, so files from the previous
    // mode cannot be counted.
    for (const int modo : {5, 6, 7}) {
        config.Exporta.NMXML = modo;
        fs::remove_all(alvo());
        const auto r = exporta(Acervo::Entrada, {1},
                               {.nfe = true, .cartaCorrecao = true, .cancelamento = true});
        ASSERT_EQ(r.arquivos.size(), 3u) << "modo " << modo;
        std::set<std::string> bytes;
        for (const auto& a : r.arquivos) bytes.insert(conteudo(a));
        // Three distinct contents in three files show that the note, the cancellation and the
        // correction letter never overwrote one another.
        EXPECT_EQ(bytes, (std::set<std::string>{"<nfe/>", "<canc/>", "<cce/>"})) << modo;
    }
}

TEST_F(ExportaDocumentos, notaSemLinhaDeArquivosEContadaEOsOutrosSeguem) {
    DocumentoTeste semArquivos;
    semArquivos.id = 1;
    semArquivos.semArquivos = true;
    DocumentoTeste boa;
    boa.id = 2;
    boa.protocolo = "222";
    teste::gravaDocumento(conexao(), Acervo::Saida, semArquivos);
    teste::gravaDocumento(conexao(), Acervo::Saida, boa);
    // Document 1 exists without its files row, and 99 does not exist at all. Both get the same
    // message, in the order of the ids given, and 2 is still exported.
    const auto r = exporta(Acervo::Saida, {1, 2, 99}, {.nfe = true});
    EXPECT_EQ(r.exportados, (std::vector<std::int64_t>{2}));
    EXPECT_EQ(r.falhas, (std::vector<std::string>{"Dados não localizados para a nota de ID 1",
                                                  "Dados não localizados para a nota de ID 99"}));
    // The exported file is named from protocolo "222", so only the good document reached the disk.
    EXPECT_EQ(arquivosAbaixo(alvo()), (std::set<std::string>{"222_v4.00-procNFe.xml"}));
}

TEST_F(ExportaDocumentos, estruturaAnoMesCnpjArquivaAEntradaPeloEmitente) {
    config.Exporta.EXPESTRU = true;
    config.Exporta.DirExpEstru = "ano;mes;cnpj";
    teste::gravaDocumento(conexao(), Acervo::Entrada, DocumentoTeste{});
    exporta(Acervo::Entrada, {1}, {.nfe = true});
    // The three levels appear in the order DirExpEstru lists them. For an entry note, the CNPJ
    // level comes from the issuer.
    EXPECT_EQ(arquivosAbaixo(alvo()),
              (std::set<std::string>{"2024/03/11222333000181/135240000012345_v4.00-procNFe.xml"}));
}

TEST_F(ExportaDocumentos, nomesHostisDeParteNaoEscrevemForaDaPasta) {
    config.Exporta.NMXML = 5;
    // Covers a parent reference, a slash, control characters, a bare ".." and an absolute path.
    // Mode 5 puts the party's name into the file name.
    const char* hostis[] = {"../../x", "a/b", "\x01\x02\n", "..", "/etc/passwd"};
    std::int64_t id = 0;
    std::vector<std::int64_t> ids;
    for (const char* nome : hostis) {
        DocumentoTeste d;
        d.id = ++id;
        d.numero = id;
        // Each document gets its own number and issuer, so the five names cannot collide. The
        // counts below therefore mean one file per document.
        d.emitente = "1122233300018" + std::to_string(id);
        d.nomeEmitente = nome;
        teste::gravaDocumento(conexao(), Acervo::Entrada, d);
        ids.push_back(id);
    }
    const auto r = exporta(Acervo::Entrada, ids, {.nfe = true});
    EXPECT_EQ(r.exportados, ids);
    EXPECT_EQ(arquivosAbaixo(alvo()).size(), ids.size());
    // Counting across the whole temporary folder proves nothing was written beside alvo. The loop
    // below proves no file landed in a subfolder.
    EXPECT_EQ(arquivosAbaixo(pasta.caminho()).size(), ids.size());
    for (const auto& a : r.arquivos) EXPECT_EQ(a.parent_path(), alvo());
}

TEST_F(ExportaDocumentos, pdfGuardadoVaiComoEstaEOFaltanteEDesenhadoPeloChamador) {
    DocumentoTeste guardado;
    guardado.id = 1;
    guardado.protocolo = "111";
    guardado.pdf = "%PDF-guardado";
    DocumentoTeste semPdf;
    semPdf.id = 2;
    semPdf.protocolo = "222";
    semPdf.xmlCancelamento = "<canc/>";
    teste::gravaDocumento(conexao(), Acervo::Saida, guardado);
    teste::gravaDocumento(conexao(), Acervo::Saida, semPdf);
    std::vector<std::string> pedidos;
    const auto r =
        exporta(Acervo::Saida, {1, 2}, {.nfe = true, .pdf = true}, [&](const PedidoPdf& p) {
            pedidos.push_back(p.dados.protocolo + (p.cancelado ? " cancelada" : ""));
            return std::string("%PDF-desenhado ") + p.xml;
        });
    // Only document 2 reaches the generator. It is flagged cancelled because it has a cancellation
    // XML, while document 1 uses its stored PDF unchanged.
    EXPECT_EQ(pedidos, (std::vector<std::string>{"222 cancelada"}));
    EXPECT_EQ(conteudo(alvo() / "111_v4.00-procNFe.pdf"), "%PDF-guardado");
    EXPECT_EQ(conteudo(alvo() / "222_v4.00-procNFe.pdf"), "%PDF-desenhado <nfeProc/>");
}

TEST_F(ExportaDocumentos, pdfQueFalhaEContadoSemPerderOXml) {
    teste::gravaDocumento(conexao(), Acervo::Entrada, DocumentoTeste{});
    const auto r =
        exporta(Acervo::Entrada, {1}, {.nfe = true, .pdf = true},
                [](const PedidoPdf&) -> std::string { throw std::runtime_error("XML inválido"); });
    EXPECT_TRUE(r.exportados.empty());
    ASSERT_EQ(r.falhas.size(), 1u);
    EXPECT_NE(r.falhas[0].find("XML inválido"), std::string::npos);
    EXPECT_EQ(arquivosAbaixo(alvo()), (std::set<std::string>{"135240000012345_v4.00-procNFe.xml"}));
}

TEST_F(ExportaDocumentos, cteDaNotaVaiParaAPastaDaNotaComOsProprioNiveis) {
    config.Exporta.EXPESTRU = true;
    config.Exporta.DirExpEstru = "tipo";
    teste::gravaDocumento(conexao(), Acervo::Entrada, DocumentoTeste{});
    DocumentoTeste cte;
    cte.id = 5;
    cte.protocolo = "555";
    cte.xml = "<cteProc/>";
    teste::gravaDocumento(conexao(), Acervo::CTe, cte);
    // Links CTe 5 to entry note 1. With the "tipo" structure, the CTe lands in a CTe subfolder
    // under the note's own folder.
    teste::ligaCteANota(conexao(), 5, "E", 1);
    const auto r = exporta(Acervo::Entrada, {1}, {.nfe = true, .cte = true});
    EXPECT_EQ(arquivosAbaixo(alvo()),
              (std::set<std::string>{"NFe_Entrada/135240000012345_v4.00-procNFe.xml",
                                     "NFe_Entrada/CTe/555_v4.00-procCTe.xml"}));
}

TEST_F(ExportaDocumentos, cteQueLevaDuasNotasDaMesmaPastaSaiUmaVez) {
    for (const std::int64_t id : {1, 2}) {
        DocumentoTeste d;
        d.id = id;
        d.protocolo = std::to_string(id * 111);
        teste::gravaDocumento(conexao(), Acervo::Entrada, d);
    }
    DocumentoTeste cte;
    cte.id = 5;
    cte.protocolo = "555";
    cte.xml = "<cteProc/>";
    teste::gravaDocumento(conexao(), Acervo::CTe, cte);
    teste::ligaCteANota(conexao(), 5, "E", 1);
    // A second link is inserted directly, so one CTe belongs to both notes. The expected set holds
    // the CTe once, with no numbered copy.
    conexao().executa(
        "INSERT INTO snfetctn (id_ct, sq_nota, tp_nota, id_nota) VALUES (5, 2, 'E', 2)");
    const auto r = exporta(Acervo::Entrada, {1, 2}, {.nfe = true, .cte = true});
    EXPECT_EQ(r.exportados, (std::vector<std::int64_t>{1, 2}));
    EXPECT_EQ(arquivosAbaixo(alvo()),
              (std::set<std::string>{"111_v4.00-procNFe.xml", "222_v4.00-procNFe.xml",
                                     "555_v4.00-procCTe.xml"}));
}

TEST_F(ExportaDocumentos, acervoDeCteEscreveSoOsCteQualquerQueSejaAEscolha) {
    DocumentoTeste cte;
    cte.id = 5;
    cte.xml = "<cteProc/>";
    cte.pdf = "%PDF-dacte";
    teste::gravaDocumento(conexao(), Acervo::CTe, cte);
    // Exporting from the CTe archive with a correction letter and a PDF requested still yields
    // only the CTe's XML and its stored PDF.
    exporta(Acervo::CTe, {5}, {.cte = true, .cartaCorrecao = true, .pdf = true});
    EXPECT_EQ(arquivosAbaixo(alvo()), (std::set<std::string>{"135240000012345_v4.00-procCTe.xml",
                                                             "135240000012345_v4.00-procCTe.pdf"}));
}

TEST_F(ExportaDocumentos, ligacaoSimbolicaNoLugarDoArquivoNaoESeguidaNemSubstituida) {
    teste::gravaDocumento(conexao(), Acervo::Entrada, DocumentoTeste{});
    fs::create_directories(alvo());
    const fs::path vitima = pasta / "vitima.txt";
    std::ofstream(vitima) << "intacto";
    // The symlink sits at the exact name the export would choose and points outside alvo.
    fs::create_symlink(vitima, alvo() / "135240000012345_v4.00-procNFe.xml");
    exporta(Acervo::Entrada, {1}, {.nfe = true});
    EXPECT_EQ(conteudo(vitima), "intacto");
    EXPECT_TRUE(fs::is_symlink(alvo() / "135240000012345_v4.00-procNFe.xml"));
    // The export falls back to the next numbered name and writes there, leaving both the link and
    // its target untouched.
    EXPECT_EQ(conteudo(alvo() / "135240000012345_v4.00-procNFe (1).xml"), "<nfeProc/>");
}

TEST_F(ExportaDocumentos, naPastaONomeRepetidoGanhaNumeroENenhumArquivoQueJaEstavaESubstituido) {
    config.Exporta.NMXML = 5;  // number and party: two series of one issuer collide
    gravaNotasQueColidem();
    // A user's file already holds the base name. Both notes are therefore numbered, as (1) and
    // (2), and the user's bytes stay as they were.
    pasta.escreve("exportados/1234-FORNECEDORLTDA.xml", "<do usuario/>");
    const auto r = exporta(Acervo::Entrada, {1, 2}, {.nfe = true});
    EXPECT_EQ(r.exportados, (std::vector<std::int64_t>{1, 2}));
    EXPECT_EQ(r.arquivos, (std::vector<fs::path>{alvo() / "1234-FORNECEDORLTDA (1).xml",
                                                 alvo() / "1234-FORNECEDORLTDA (2).xml"}));
    EXPECT_EQ(conteudo(alvo() / "1234-FORNECEDORLTDA.xml"), "<do usuario/>");
    EXPECT_EQ(conteudo(alvo() / "1234-FORNECEDORLTDA (1).xml"), "<nota1/>");
    EXPECT_EQ(conteudo(alvo() / "1234-FORNECEDORLTDA (2).xml"), "<nota2/>");
    EXPECT_EQ(arquivosAbaixo(alvo()).size(), 3u);  // and no temporary file left behind

    // The same documents exported again are found where they were: no copies.
    const auto outra = exporta(Acervo::Entrada, {1, 2}, {.nfe = true});
    // A second run returns the same paths as the first, and the file count stays at 3, so no (3)
    // or (4) copies appear.
    EXPECT_EQ(outra.arquivos, r.arquivos);
    EXPECT_EQ(arquivosAbaixo(alvo()).size(), 3u);
}

// sysfs creates no file for anybody, root included (EACCES, or EROFS where
// it is mounted read-only): a real target that refuses every file, as a
// read-only or full disk does. Documents of 2025 are filed there.
TEST_F(ExportaDocumentos, umaPastaQueRecusaArquivosParaAExportacaoDizendoOMotivoUmaVez) {
    const fs::path recusa = "/sys/kernel";
    if (!fs::is_directory(recusa)) GTEST_SKIP() << "no sysfs at /sys/kernel";
    config.Exporta.EXPESTRU = true;
    config.Exporta.DirExpEstru = "ano";
    // Ids 1 to 4 get years 2024, 2025, 2025, 2024. With the "ano" structure, documents 2 and 3 go
    // into 2025, which links to sysfs.
    const int anos[] = {2024, 2025, 2025, 2024};
    for (std::int64_t id = 1; id <= 4; ++id) {
        DocumentoTeste d;
        d.id = id;
        d.protocolo = std::to_string(id * 111);
        d.emissao = DataHora{anos[id - 1], 3, 15};
        teste::gravaDocumento(conexao(), Acervo::Entrada, d);
    }
    fs::create_directories(alvo());
    fs::create_directory_symlink(recusa, alvo() / "2025");

    // Document 1 is written. Document 2 fails and stops the run, so 3 and 4 are skipped, even
    // though 4 belongs to the writable 2024 folder. That leaves one write failure plus the summary
    // for the two skipped documents.
    const auto r = exporta(Acervo::Entrada, {1, 2, 3, 4}, {.nfe = true});

    EXPECT_TRUE(r.interrompida);
    EXPECT_EQ(r.exportados, (std::vector<std::int64_t>{1}));
    ASSERT_EQ(r.falhas.size(), 2u);
    const std::string inicio =
        "Erro na exportação do XML\n" + (alvo() / "2025/222_v4.00-procNFe.xml").string() + ": ";
    EXPECT_THAT(r.falhas[0],
                ::testing::AnyOf(inicio + std::strerror(EACCES), inicio + std::strerror(EROFS)));
    EXPECT_EQ(r.falhas[1], "Exportação interrompida: 2 documento(s) seguinte(s) não exportado(s).");
    EXPECT_EQ(arquivosAbaixo(alvo()), (std::set<std::string>{"2024/111_v4.00-procNFe.xml"}));
}

TEST_F(ExportaDocumentos, destinoImpossivelEDitoComONomeDadoPeloUsuarioEOMotivo) {
    teste::gravaDocumento(conexao(), Acervo::Entrada, DocumentoTeste{});
    pasta.escreve("comum.txt", "um arquivo, não uma pasta");
    // A path under a regular file fails with ENOTDIR. Both messages must quote the path as given
    // and include the system's text for that error.
    const fs::path pastaImpossivel = pasta / "comum.txt" / "exportados";
    const fs::path pacoteImpossivel = pasta / "comum.txt" / "Fiscora.zip";
    const std::string motivo = std::strerror(ENOTDIR);
    try {
        exportaDocumentos(conexao(), config.Exporta, Acervo::Entrada, {1}, pastaImpossivel,
                          {.nfe = true}, {});
        ADD_FAILURE() << "exported into a folder under a file";
    } catch (const ErroExportacao& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Pasta de exportação indisponível: " + pastaImpossivel.string() + ": " + motivo);
    }
    try {
        exportaEmPacote(conexao(), config, Acervo::Entrada, {1}, pacoteImpossivel, {.nfe = true},
                        {});
        ADD_FAILURE() << "packed into an archive under a file";
    } catch (const ErroExportacao& e) {
        const std::string texto = e.what();
        EXPECT_THAT(texto, ::testing::StartsWith("Falha ao gravar o arquivo compactado " +
                                                 pacoteImpossivel.string() + ": "));
        EXPECT_THAT(texto, ::testing::HasSubstr(motivo));
        // The archive message must start with the archive path, carry the reason and not contain
        // "parcial".
        EXPECT_THAT(texto, ::testing::Not(::testing::HasSubstr("parcial")));
    }
}

TEST_F(ExportaDocumentos, marcaTodasAsLinhasDeUmaVezENenhumaQuandoUmaFalha) {
    for (const std::int64_t id : {1, 2}) {
        DocumentoTeste d;
        d.id = id;
        teste::gravaDocumento(conexao(), Acervo::Saida, d);
    }
    // Marking outside a transaction sets "S" on every listed row.
    marcaExportados(conexao(), Acervo::Saida, {1, 2});
    EXPECT_EQ(marca("snfetns", "id_nota", 1), "S");
    EXPECT_EQ(marca("snfetns", "id_nota", 2), "S");

    DocumentoTeste cte;
    cte.id = 7;
    teste::gravaDocumento(conexao(), Acervo::CTe, cte);
    // A table that is not there fails the unit half way through.
    conexao().executa("UPDATE snfetct SET fg_exp = 'N'");
    // The marking runs and then a statement fails inside emTransacao. ErroBanco propagates, and
    // row 7 still reads 'N', so the marking was undone with the unit.
    EXPECT_THROW(emTransacao(conexao(),
                             [&] {
                                 marcaExportados(conexao(), Acervo::CTe, {7});
                                 conexao().executa("UPDATE tabela_inexistente SET x = 1");
                             }),
                 ErroBanco);
    EXPECT_EQ(marca("snfetct", "id_ct", 7), "N");
}

// Only the archive name varies. Its extension picks the format, and "MAIUSCULO.ZIP" shows that the
// extension's case does not matter.
struct CasoPacote {
    const char* nome;
};

TEST_F(ExportaDocumentos, pacoteZipE7zListamOsArquivosComSuasPastasENaoDeixamPreparo) {
    // Staging goes inside the temporary folder, so the check below can see that it was either
    // never created or left empty.
    config.Processamento.DirTemp = (pasta / "tmp").string();
    config.Exporta.EXPESTRU = true;
    config.Exporta.DirExpEstru = "ano";
    for (const std::int64_t id : {1, 2}) {
        DocumentoTeste d;
        d.id = id;
        d.protocolo = std::to_string(id * 111);
        teste::gravaDocumento(conexao(), Acervo::Entrada, d);
    }
    for (const CasoPacote c :
         {CasoPacote{"Fiscora.zip"}, CasoPacote{"Fiscora.7z"}, CasoPacote{"MAIUSCULO.ZIP"}}) {
        const fs::path arquivo = pasta / c.nome;
        exportaEmPacote(conexao(), config, Acervo::Entrada, {1, 2}, arquivo, {.nfe = true}, {});
        // Entries keep their year folder as a relative path, and the comparison uses a vector, so
        // the order entradasDoPacote reports is also fixed.
        EXPECT_EQ(
            entradasDoPacote(arquivo),
            (std::vector<std::string>{"2024/111_v4.00-procNFe.xml", "2024/222_v4.00-procNFe.xml"}))
            << c.nome;
        EXPECT_TRUE(!fs::exists(pasta / "tmp") || fs::is_empty(pasta / "tmp")) << c.nome;
    }
}

TEST_F(ExportaDocumentos, nomesRepetidosNoPacoteGanhamNumeroEmVezDeSumir) {
    config.Exporta.NMXML = 5;  // number and party: two series of one issuer collide
    gravaNotasQueColidem();
    const fs::path arquivo = pasta / "repetidos.zip";
    exportaEmPacote(conexao(), config, Acervo::Entrada, {1, 2}, arquivo, {.nfe = true}, {});
    // Inside an archive, the first colliding name keeps its plain form and only the second gets "
    // (1)".
    EXPECT_EQ(entradasDoPacote(arquivo),
              (std::vector<std::string>{"1234-FORNECEDORLTDA.xml", "1234-FORNECEDORLTDA (1).xml"}));
}

TEST_F(ExportaDocumentos, pastaExportadaEmpacotadaGuardaSuasSubpastas) {
    config.Exporta.EXPESTRU = true;
    config.Exporta.DirExpEstru = "tipo;ano";
    teste::gravaDocumento(conexao(), Acervo::Saida, DocumentoTeste{});
    exporta(Acervo::Saida, {1}, {.nfe = true});
    const fs::path arquivo = pasta / "pasta.7z";
    // Packs an already exported folder. The two levels from "tipo;ano" survive as nested folders
    // in the entry path.
    empacotaPasta(alvo(), arquivo, FormatoPacote::SeteZip);
    EXPECT_EQ(entradasDoPacote(arquivo),
              (std::vector<std::string>{"NFe_Saida/2024/135240000012345_v4.00-procNFe.xml"}));
}

TEST_F(ExportaDocumentos, anexosDoEmailNaoLevamArquivosDeUmEmailAnterior) {
    config.Processamento.DirTemp = (pasta / "tmp").string();
    teste::gravaDocumento(conexao(), Acervo::Entrada, DocumentoTeste{});
    // A stale file from an earlier email sits in tmp/email. Both calls below must clear it.
    pasta.escreve("tmp/email/antigo.xml", "<velho/>");
    const auto soltos =
        exportaParaEmail(conexao(), config, Acervo::Entrada, {1}, {.nfe = true}, false, {});
    EXPECT_EQ(soltos.arquivos,
              (std::vector<fs::path>{pasta / "tmp/email/135240000012345_v4.00-procNFe.xml"}));
    EXPECT_EQ(arquivosAbaixo(pasta / "tmp/email"),
              (std::set<std::string>{"135240000012345_v4.00-procNFe.xml"}));
    const auto pacote =
        exportaParaEmail(conexao(), config, Acervo::Entrada, {1}, {.nfe = true}, true, {});
    EXPECT_EQ(pacote.arquivos, (std::vector<fs::path>{pasta / "tmp/email/Fiscora.zip"}));
    EXPECT_EQ(arquivosAbaixo(pasta / "tmp/email"), (std::set<std::string>{"Fiscora.zip"}));
    // Exporting for email does not mark the row as exported.
    EXPECT_EQ(marca("snfetne", "id_nota", 1), "N");
}

TEST_F(ExportaDocumentos, pacoteRarERecusadoSemDeixarArquivo) {
    config.Processamento.DirTemp = (pasta / "tmp").string();
    teste::gravaDocumento(conexao(), Acervo::Entrada, DocumentoTeste{});
    // A .rar target is refused with ErroExportacao, and no file is created at that path.
    EXPECT_THROW(exportaEmPacote(conexao(), config, Acervo::Entrada, {1}, pasta / "x.rar",
                                 {.nfe = true}, {}),
                 ErroExportacao);
    EXPECT_FALSE(fs::exists(pasta / "x.rar"));
}

}  // namespace
}  // namespace fiscora
