// The installation's manifest lock: one holder at a time, named to whoever
// is refused, and a lock file that the service user and the people at the
// desktop can both take.
#include "app/trava_manifesto.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/pasta_temporaria.h"

namespace fiscora {
namespace {

TEST(TravaManifesto, ASecondHolderIsRefusedAndToldWhoHoldsIt) {
    teste::PastaTemporaria pasta;
    auto primeira = TravaManifesto::adquire(pasta.caminho(), "FiscoraCons ciclo");
    ASSERT_NE(primeira, nullptr);
    EXPECT_EQ(TravaManifesto::adquire(pasta.caminho(), "FiscoraCons distribuicao"), nullptr);
    EXPECT_NE(mensagemTravaOcupada(pasta.caminho()).find("FiscoraCons ciclo"), std::string::npos);

    primeira.reset();
    EXPECT_NE(TravaManifesto::adquire(pasta.caminho(), "FiscoraCons distribuicao"), nullptr);
}

TEST(TravaManifesto, TheLockFileIsOpenToTheGroupAsTheUmaskAllows) {
    teste::PastaTemporaria pasta;
    const mode_t anterior = ::umask(0007);  // the service unit's UMask
    auto trava = TravaManifesto::adquire(pasta.caminho(), "FiscoraTA");
    ::umask(anterior);
    ASSERT_NE(trava, nullptr);
    struct stat st {};
    ASSERT_EQ(::stat((pasta.caminho() / kArquivoTravaManifesto).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0660U);
}

}  // namespace
}  // namespace fiscora
