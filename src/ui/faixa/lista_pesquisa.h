#pragma once
// An editable pick list that searches as the user types: after a pause in
// the typing, and when its list is opened, it asks for the entries that
// contain the text (a few dozen, read through an index) instead of holding
// every name of the store. What is typed is never changed by a search.

#include <QComboBox>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <string>

namespace fiscora {

class ListaPesquisa final : public QComboBox {
    Q_OBJECT
public:
    // Runs on the main thread; throws on a failure, which goes to `aoFalhar`.
    using Pesquisa = std::function<QStringList(const QString& texto)>;
    using AoFalhar = std::function<void(const std::string& erro)>;

    explicit ListaPesquisa(QWidget* pai = nullptr);

    void definePesquisa(Pesquisa pesquisa, AoFalhar aoFalhar);
    // Replaces the entries and keeps the text and the cursor as they are.
    void mostraEntradas(const QStringList& entradas);
    // Searches now, for the text as it stands.
    void pesquisaAgora();
    // Forgets the entries (the store changed); the next opening searches.
    void esquece();

    void showPopup() override;

private:
    QTimer espera_;
    Pesquisa pesquisa_;
    AoFalhar aoFalhar_;
    bool atual_ = false;  // the entries are the current text's
};

}  // namespace fiscora
