// The one seam through which the program shows modal dialogs: message boxes,
// questions and file-name dialogs. Tests install a scripted replacement so
// that no test ever waits for a person.
#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace ivora {

class Dialogs {
public:
    virtual ~Dialogs() = default;

    // A modal message box with one OK button, its texts plain; `details`
    // (a library's or device's own words) only under the box's details button.
    virtual void message(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
                         const QString& informative_text = {}, const QString& details = {});

    // A modal question (plain texts) with the given button texts; returns the index of the
    // button pressed. Esc or closing the box counts as pressing the last button,
    // which should therefore be the one that changes nothing ("Отмена", "ОК").
    virtual int ask(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
                    const QStringList& buttons, int default_button = 0, const QString& informative_text = {});

    // File-name dialogs; an empty result means the user cancelled.
    virtual QString open_file_name(QWidget* parent, const QString& caption, const QString& directory,
                                   const QString& filter);
    virtual QString save_file_name(QWidget* parent, const QString& caption, const QString& directory,
                                   const QString& filter);
    // Several files to open; empty when the user cancelled.
    virtual QStringList open_file_names(QWidget* parent, const QString& caption, const QString& directory,
                                        const QString& filter);

    // A line of text to enter, starting with `text`; nothing when the user cancelled.
    virtual std::optional<QString> text(QWidget* parent, const QString& title, const QString& label,
                                        const QString& text);
};

// The dialogs in use: the real ones unless a test installed others.
Dialogs& dialogs();

// Installs `replacement` (not owned); nullptr restores the real dialogs.
void set_dialogs(Dialogs* replacement);

}  // namespace ivora
