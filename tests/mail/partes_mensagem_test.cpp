/*
 * Checks the MIME reader. leMensagem splits raw mail into a decoded header and a flat list of
 * parts, each with its type, names, decoded bytes and text and attachment flags. leCabecalho reads
 * the header alone, and textoExibido and textoUtf8 turn stored bytes into UTF-8 for a person.
 * Broken input must still yield a result.
 */
#include "mail/partes_mensagem.h"

#include <gtest/gtest.h>

#include <string>

#include "mail/mensagem_teste.h"

namespace fiscora {
namespace {

using teste::base64;

TEST(LeMensagem, CabecalhoComPalavrasCodificadasEIso88591Cru) {
    const std::string m =
        "From: =?ISO-8859-1?Q?Jos=E9_da_Silva?= <jose@x.com.br>\r\n"
        "To: a@b.com, \"C\" <c@d.com>\r\n"
        "Subject: Nota fiscal n\xBA 12 - a\xE7\xE3o\r\n"
        "Date: Tue, 03 Dec 2024 08:00:00 +0000\r\n\r\ncorpo\r\n";
    const auto lida = leMensagem(m);
    // The encoded word is decoded from ISO-8859-1 to UTF-8, and the raw Latin-1 bytes of the
    // Subject come out as UTF-8 too.
    EXPECT_EQ(lida.cabecalho.remetente, "José da Silva <jose@x.com.br>");
    // Only the addresses are kept, so the display name "C" is dropped.
    EXPECT_EQ(lida.cabecalho.destinatarios, "a@b.com, c@d.com");
    EXPECT_EQ(lida.cabecalho.assunto, "Nota fiscal nº 12 - ação");
    ASSERT_TRUE(lida.cabecalho.data.has_value());
    EXPECT_EQ(lida.cabecalho.data->ano, 2024);
    // Mail with no Content-Type gives a single part holding the body as sent, trailing CRLF
    // included.
    ASSERT_EQ(lida.partes.size(), 1u);
    EXPECT_EQ(lida.partes[0].conteudo, "corpo\r\n");
    EXPECT_FALSE(lida.partes[0].anexo);
}

TEST(LeMensagem, PartesAninhadasComNomesCodificadosECorposDecodificados) {
    const std::string xml = "<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\"/>";
    const std::string m =
        "From: a@b.com\r\nSubject: x\r\nMIME-Version: 1.0\r\n"
        "Content-Type: multipart/mixed; boundary=\"ext\"\r\n\r\n"
        "--ext\r\nContent-Type: multipart/alternative; boundary=\"int\"\r\n\r\n"
        "--int\r\nContent-Type: text/plain; charset=iso-8859-1\r\n"
        "Content-Transfer-Encoding: quoted-printable\r\n\r\nOl=E1, segue.\r\n"
        "--int\r\nContent-Type: text/html\r\n\r\n<p>Ol&aacute;</p>\r\n--int--\r\n"
        // RFC 2231, with a charset and continuation
        "--ext\r\nContent-Type: application/xml\r\nContent-Transfer-Encoding: base64\r\n"
        "Content-Disposition: attachment; filename*0*=UTF-8''nota%20n%C2%BA;\r\n"
        " filename*1=\"1.xml\"\r\n\r\n" +
        base64(xml) +
        "\r\n"
        // RFC 2047 inside the quotes, as many mailers write it
        "--ext\r\nContent-Type: application/octet-stream; name=\"=?UTF-8?B?w6d0ZS54bWw=?=\"\r\n"
        "Content-Transfer-Encoding: base64\r\n\r\n" +
        base64(xml) +
        "\r\n"
        // no name at all
        "--ext\r\nContent-Type: application/xml\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
        base64(xml) +
        "\r\n"
        // a fiscal XML written inline as text, with a file name
        "--ext\r\nContent-Type: text/plain; name=\"inline.xml\"\r\n\r\n" +
        xml +
        "\r\n"
        "--ext--\r\n";
    const auto lida = leMensagem(m);
    // Multipart containers are not parts: the inner block's two alternatives plus the four outer
    // leaves make six, in document order.
    ASSERT_EQ(lida.partes.size(), 6u);
    // The bytes as sent; the text for a person in UTF-8.
    EXPECT_EQ(lida.partes[0].conteudo, "Ol\xE1, segue.");
    EXPECT_EQ(textoExibido(lida.partes[0]), "Olá, segue.");
    EXPECT_EQ(lida.partes[1].tipo, "text/html");
    // The percent-decoded UTF-8 of filename*0* joins the quoted filename*1, so "nota nº" and
    // "1.xml" become one name.
    EXPECT_EQ(lida.partes[2].nomeArquivo, "nota nº1.xml");
    EXPECT_EQ(lida.partes[2].conteudo, xml);
    EXPECT_TRUE(lida.partes[2].anexo);
    // This name comes from the Content-Type name parameter, with the encoded word decoded even
    // inside quotes.
    EXPECT_EQ(lida.partes[3].nomeTipo, "çte.xml");
    EXPECT_TRUE(lida.partes[3].anexo);
    EXPECT_TRUE(lida.partes[4].nomeArquivo.empty());
    EXPECT_TRUE(lida.partes[4].nomeTipo.empty());
    // A base64 application/xml part with no name at all still counts as an attachment.
    EXPECT_TRUE(lida.partes[4].anexo);
    EXPECT_EQ(lida.partes[5].nomeTipo, "inline.xml");
    EXPECT_TRUE(lida.partes[5].texto);
    // A text/plain part is text and not an attachment, even when it carries a file name.
    EXPECT_FALSE(lida.partes[5].anexo);
}

// Broken mail never stops the harvest: whatever can be read is read.
TEST(LeMensagem, MimeMalformadoNaoDerrubaALeitura) {
    const std::string casos[] = {
        "",
        "sem cabecalho nenhum",
        "Content-Type: multipart/mixed; boundary=\"x\"\r\n\r\n--x\r\nContent-Type: text/plain\r\n",
        "Content-Type: multipart/mixed\r\n\r\n--\r\n--\r\n",
        "Content-Type: application/xml\r\nContent-Transfer-Encoding: base64\r\n\r\n!!!@@@###\r\n",
        "Date: ontem\r\nFrom: <<<>>>\r\nSubject: =?xx?Q?=ZZ?=\r\n\r\n",
    };
    for (const auto& m : casos) {
        SCOPED_TRACE(m);
        const auto lida = leMensagem(m);
        (void)lida;
        const auto cab = leCabecalho(m);
        // None of these has a readable Date, so data stays empty, "ontem" included.
        EXPECT_FALSE(cab.data.has_value());
    }
}

TEST(TextoUtf8, MantemUtf8ELeORestoComoWindows1252) {
    EXPECT_EQ(textoUtf8("a\xC3\xA7"), "a\xC3\xA7");
    // Bytes that are not valid UTF-8 are read as Windows-1252, where 0xE7 is "ç" and 0x80 is the
    // euro sign, three bytes in UTF-8.
    EXPECT_EQ(textoUtf8("a\xE7\x80"), "a\xC3\xA7\xE2\x82\xAC");
}

}  // namespace
}  // namespace fiscora
