// Return, Enter and Esc in a text field of the main window.
#include "app/text_field_keys.h"

#include <QAbstractSpinBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

namespace ivora {

TextFieldKeys::TextFieldKeys(QLineEdit* field, QWidget* focus_after)
    : QObject(field), _field(field), _focus_after(focus_after) {
    field->installEventFilter(this);
    connect(field, &QLineEdit::returnPressed, this, [this] { _confirmed = _field->text(); });
}

void TextFieldKeys::watch_every_field(QWidget& root, QWidget* focus_after) {
    for (QLineEdit* field : root.findChildren<QLineEdit*>()) {
        // A spin box's editor belongs to the spin box, whose arrows and Return are its own.
        if (qobject_cast<QAbstractSpinBox*>(field->parentWidget())) continue;
        // The fields of the window's own dialogs keep their dialog's keys.
        if (field->window() != root.window()) continue;
        if (!field->findChild<TextFieldKeys*>(QString(), Qt::FindDirectChildrenOnly))
            new TextFieldKeys(field, focus_after);
    }
}

bool TextFieldKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) _confirmed = _field->text();
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (event->type() == QEvent::ShortcutOverride && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        event->accept();  // the field's own key: no shortcut may take it
        return false;
    }
    if (event->type() == QEvent::KeyPress && key == Qt::Key_Escape) {
        _field->setText(_confirmed);
        _focus_after->setFocus(Qt::ShortcutFocusReason);
        return true;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace ivora
