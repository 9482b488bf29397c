/*
 * Checks the keyboard indicators in two ways. First, estadoAposTecla is driven as a plain function
 * over a table of cases, each giving the state before, the key, press or release, the lock mask
 * and whether that mask is valid. Then an IndicadoresTeclado placed in one window is watched while
 * key events go to a different window of the program. The table shows that the mask is read only
 * when valid, that Scroll Lock follows its presses and that Insert turns on overwrite only on a
 * press.
 */
#include "ui/janela_principal/indicadores_teclado.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QWindow>

namespace fiscora {
namespace {

// Bits of the native modifier mask as the cases read them: with a valid mask, kCaps | kNum gives
// both locks on and 0 gives both off.
constexpr unsigned kCaps = 0x02;
constexpr unsigned kNum = 0x10;

TEST(IndicadoresTeclado, FollowTheModifierMaskAndTheLockKeys) {
    struct Caso {
        const char* nome;
        EstadoTeclado antes;
        int tecla;
        bool pressionada;
        unsigned mascara;
        bool mascaraValida;
        std::optional<bool> caps, num, scroll;
        bool sobrescreve;
    };
    const EstadoTeclado desconhecido;
    const EstadoTeclado capsLigado{true, false, std::nullopt, false};
    // Together, the third and fifth cases show a lock-key press turning over a state already known
    // (Caps on before, mask kCaps, Caps off after) while an unknown state stays unknown.
    const Caso casos[] = {
        {"a letter tells both locks", desconhecido, Qt::Key_A, true, kCaps | kNum, true, true, true,
         std::nullopt, false},
        {"a release tells them too", capsLigado, Qt::Key_A, false, 0, true, false, false,
         std::nullopt, false},
        {"Caps Lock turns a known state over", capsLigado, Qt::Key_CapsLock, true, kCaps, true,
         false, false, std::nullopt, false},
        {"its release keeps the mask of before", desconhecido, Qt::Key_CapsLock, false, kCaps, true,
         std::nullopt, std::nullopt, std::nullopt, false},
        {"an unknown state stays unknown", desconhecido, Qt::Key_NumLock, true, 0, true,
         std::nullopt, std::nullopt, std::nullopt, false},
        {"without a mask nothing is read", desconhecido, Qt::Key_A, true, kCaps, false,
         std::nullopt, std::nullopt, std::nullopt, false},
        {"Scroll Lock follows its presses", desconhecido, Qt::Key_ScrollLock, true, 0, false,
         std::nullopt, std::nullopt, true, false},
        {"Insert switches to overwrite", desconhecido, Qt::Key_Insert, true, 0, false, std::nullopt,
         std::nullopt, std::nullopt, true},
        {"and not on its release", desconhecido, Qt::Key_Insert, false, 0, false, std::nullopt,
         std::nullopt, std::nullopt, false},
    };
    for (const Caso& c : casos) {
        const EstadoTeclado e =
            estadoAposTecla(c.antes, c.tecla, c.pressionada, c.mascara, c.mascaraValida);
        EXPECT_EQ(e.caps, c.caps) << c.nome;
        EXPECT_EQ(e.num, c.num) << c.nome;
        EXPECT_EQ(e.scroll, c.scroll) << c.nome;
        EXPECT_EQ(e.sobrescreve, c.sobrescreve) << c.nome;
    }
}

TEST(IndicadoresTeclado, TheLabelsShowTheStateOfKeysTypedAnywhereInTheProgram) {
    QWidget janela;
    auto* indicadores = new IndicadoresTeclado(&janela, true);
    janela.show();
    auto* caps = indicadores->findChild<QLabel*>(QStringLiteral("lblCaps"));
    auto* ins = indicadores->findChild<QLabel*>(QStringLiteral("lblIns"));
    ASSERT_NE(caps, nullptr);
    ASSERT_NE(ins, nullptr);
    EXPECT_FALSE(caps->isEnabled());  // unknown until a key is typed

    QWidget outra;  // another window of the program
    outra.show();
    ASSERT_NE(outra.windowHandle(), nullptr);
    // The event goes to the other window's QWindow with kCaps as its native modifiers, and the
    // Caps label is enabled although janela never receives it.
    QKeyEvent letra(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, 0, 0, kCaps, QStringLiteral("A"));
    QApplication::sendEvent(outra.windowHandle(), &letra);
    EXPECT_TRUE(caps->isEnabled());
    QKeyEvent insert(QEvent::KeyPress, Qt::Key_Insert, Qt::NoModifier, 0, 0, 0);
    QApplication::sendEvent(outra.windowHandle(), &insert);
    EXPECT_EQ(ins->text(), "OVR");
    EXPECT_FALSE(caps->isEnabled());
}

}  // namespace
}  // namespace fiscora
