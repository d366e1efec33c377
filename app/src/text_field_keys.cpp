// Return, Enter and Esc in a text field of the main window.
#include "app/text_field_keys.h"

#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

namespace ivora {

TextFieldKeys::TextFieldKeys(QWidget* field, QWidget* focus_after) : QObject(field), _focus_after(focus_after) {
    field->installEventFilter(this);
}

bool TextFieldKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (event->type() == QEvent::ShortcutOverride && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        event->accept();  // the field's own key: no shortcut may take it
        return false;
    }
    if (event->type() == QEvent::KeyPress && key == Qt::Key_Escape) {
        _focus_after->setFocus(Qt::ShortcutFocusReason);
        return true;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace ivora
