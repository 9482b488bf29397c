// The installation's manifest lock: one holder at a time, named to whoever
// is refused, and a lock file that the service user and the people at the
// desktop can both take.
#include "app/trava_manifesto.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "support/pasta_temporaria.h"
#include "support/prompt_gravado.h"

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

TEST(TravaManifesto, ADesktopCommandRunsUnderTheLockOrIsToldWhoHoldsIt) {
    teste::PastaTemporaria pasta;
    teste::PromptGravado prompt;
    {
        // Free: the command gets its own lock for as long as it runs.
        auto trava = travaParaComando(pasta.caminho(), "FiscoraT (Recuperar XML)", prompt);
        ASSERT_TRUE(trava.has_value());
        EXPECT_NE(*trava, nullptr);
        // The manifest task holds it for its life: its commands run under it.
        auto dentro = travaParaComando(pasta.caminho(), "FiscoraT (Manifesto)", prompt);
        ASSERT_TRUE(dentro.has_value());
        EXPECT_EQ(*dentro, nullptr);
    }
    EXPECT_TRUE(prompt.erros.empty());

    // A cycle that a timer started holds it until its standard input closes.
    const std::string arquivo = (pasta.caminho() / kArquivoTravaManifesto).string();
    const std::string comando = "exec 9>>'" + arquivo + "' && flock -n 9 && printf " +
                                "'FiscoraCons ciclo (processo %s)\\n' $$ > '" + arquivo +
                                "' && read x";
    FILE* outro = ::popen(comando.c_str(), "w");
    ASSERT_NE(outro, nullptr);
    // The file still names this process's last lock until the cycle signs it.
    for (int i = 0;
         i < 3000 && !TravaManifesto::dono(pasta.caminho()).starts_with("FiscoraCons ciclo"); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const auto recusada = travaParaComando(pasta.caminho(), "FiscoraT (Recuperar XML)", prompt);
    ::pclose(outro);
    EXPECT_FALSE(recusada.has_value());
    ASSERT_EQ(prompt.erros.size(), 1U);
    EXPECT_NE(prompt.erros[0].find("FiscoraCons ciclo (processo "), std::string::npos);
}

}  // namespace
}  // namespace fiscora
