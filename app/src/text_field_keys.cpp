// Return, Enter and Esc in a text field or choice box of the main window.
#include "app/text_field_keys.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

namespace ivora {
namespace {

bool is_return(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

template <typename Watcher, typename Widget>
void watch_once(Widget* widget, QWidget* focus_after) {
    if (!widget->template findChild<Watcher*>(QString(), Qt::FindDirectChildrenOnly)) new Watcher(widget, focus_after);
}

}  // namespace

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
        watch_once<TextFieldKeys>(field, focus_after);
    }
    // An editable box's text field is watched above.
    for (QComboBox* box : root.findChildren<QComboBox*>())
        if (!box->isEditable() && box->window() == root.window()) watch_once<ChoiceKeys>(box, focus_after);
}

bool TextFieldKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) _confirmed = _field->text();
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (event->type() == QEvent::ShortcutOverride && is_return(key)) {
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

ChoiceKeys::ChoiceKeys(QComboBox* box, QWidget* focus_after) : QObject(box), _focus_after(focus_after) {
    box->installEventFilter(this);
}

bool ChoiceKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (event->type() == QEvent::ShortcutOverride && is_return(key)) {
        event->accept();  // a Return meant for the box never records
        return false;
    }
    if (event->type() == QEvent::KeyPress && is_return(key)) return true;  // not passed on to the window either
    if (event->type() == QEvent::KeyPress && key == Qt::Key_Escape) {
        _focus_after->setFocus(Qt::ShortcutFocusReason);
        return true;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace ivora
