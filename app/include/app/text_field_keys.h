// The keys of a text field in a window whose bench keys are window shortcuts:
// Return and Enter stay with the field (it acts on them), Esc leaves the field
// and gives the focus back to the window, so that the bench keys work again.
#pragma once

#include <QObject>

class QWidget;

namespace ivora {

class TextFieldKeys : public QObject {
    Q_OBJECT

public:
    // Watches `field`; Esc moves the focus to `focus_after`.
    TextFieldKeys(QWidget* field, QWidget* focus_after);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* _focus_after;
};

}  // namespace ivora
