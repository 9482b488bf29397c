/*
 * Installs a key filter that turns Enter into a trigger of a search action. The filter object is a
 * child of the field, so it lives and dies with the field.
 */
#include "enter_pesquisa.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

namespace fiscora {
namespace {

class FiltroEnter final : public QObject {
public:
    FiltroEnter(QAction& pesquisar, QObject* pai) : QObject(pai), pesquisar_(&pesquisar) {}

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override {
        if (evento->type() == QEvent::KeyPress && pesquisar_ != nullptr) {
            const auto* tecla = static_cast<QKeyEvent*>(evento);
            const bool enter = tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter;
            // The keypad flag is dropped so the keypad's Enter counts as a plain Enter; Enter with
            // Shift, Ctrl or Alt passes through untouched.
            const auto modificadores = tecla->modifiers() & ~Qt::KeypadModifier;
            if (enter && modificadores == Qt::NoModifier && pesquisar_->isEnabled()) {
                pesquisar_->trigger();
                // The key is consumed here, so the field never sees this Enter. A disabled action,
                // or a deleted one (the QPointer then turns null), lets the key go on as usual.
                return true;
            }
        }
        return QObject::eventFilter(objeto, evento);
    }

private:
    QPointer<QAction> pesquisar_;
};

}  // namespace

void pesquisaComEnter(QWidget& campo, QAction& pesquisar) {
    auto* filtro = new FiltroEnter(pesquisar, &campo);
    campo.installEventFilter(filtro);
    // The text part takes the keys while it has the focus.
    if (auto* lista = qobject_cast<QComboBox*>(&campo); lista != nullptr && lista->lineEdit()) {
        lista->lineEdit()->installEventFilter(filtro);
    }
    if (auto* caixa = qobject_cast<QAbstractSpinBox*>(&campo)) {
        for (auto* texto : caixa->findChildren<QLineEdit*>()) texto->installEventFilter(filtro);
    }
}

}  // namespace fiscora
