// The keys of a text field in a window whose bench keys are window shortcuts,
// one rule for every field: Return and Enter stay with the field (it confirms
// its text on them, and no shortcut such as recording may take them); Esc
// puts back the text last confirmed and leaves the field, giving the focus
// back to the window so that the bench keys work again. A choice box (a
// combo box without a text field) keeps Return and Enter the same way and
// leaves on Esc; Space stays the window's, as on every other control.
#pragma once

#include <QObject>
#include <QString>

class QComboBox;
class QLineEdit;
class QWidget;

namespace ivora {

class TextFieldKeys : public QObject {
    Q_OBJECT

public:
    // Watches `field`; Esc moves the focus to `focus_after`.
    TextFieldKeys(QLineEdit* field, QWidget* focus_after);

    // Gives every text field and choice box under `root` that has none its
    // TextFieldKeys or ChoiceKeys.
    static void watch_every_field(QWidget& root, QWidget* focus_after);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* _field;
    QWidget* _focus_after;
    // The text the field held when it took the focus or confirmed last.
    QString _confirmed;
};

class ChoiceKeys : public QObject {
    Q_OBJECT

public:
    // Watches `box`; Esc moves the focus to `focus_after`.
    ChoiceKeys(QComboBox* box, QWidget* focus_after);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* _focus_after;
};

}  // namespace ivora
