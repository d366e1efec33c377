// The keys of a text field in a window whose bench keys are window shortcuts,
// one rule for every field: Return and Enter stay with the field (it confirms
// its text on them, and no shortcut such as recording may take them); Esc
// puts back the text last confirmed and leaves the field, giving the focus
// back to the window so that the bench keys work again.
#pragma once

#include <QObject>
#include <QString>

class QLineEdit;
class QWidget;

namespace ivora {

class TextFieldKeys : public QObject {
    Q_OBJECT

public:
    // Watches `field`; Esc moves the focus to `focus_after`.
    TextFieldKeys(QLineEdit* field, QWidget* focus_after);

    // Gives every text field under `root` that has none its TextFieldKeys.
    static void watch_every_field(QWidget& root, QWidget* focus_after);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* _field;
    QWidget* _focus_after;
    // The text the field held when it took the focus or confirmed last.
    QString _confirmed;
};

}  // namespace ivora
