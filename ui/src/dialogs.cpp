// Real modal dialogs behind the dialog seam.
#include "ui/dialogs.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <vector>

namespace ivora {

void Dialogs::message(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
                      const QString& informative_text, const QString& details) {
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    // File names, serial numbers and device messages are shown as written, never as markup.
    box.setTextFormat(Qt::PlainText);
    if (!informative_text.isEmpty()) box.setInformativeText(informative_text);
    if (!details.isEmpty()) box.setDetailedText(details);
    box.exec();
}

int Dialogs::ask(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
                 const QStringList& buttons, int default_button, const QString& informative_text) {
    QMessageBox box(icon, title, text, QMessageBox::NoButton, parent);
    box.setTextFormat(Qt::PlainText);
    if (!informative_text.isEmpty()) box.setInformativeText(informative_text);
    std::vector<QAbstractButton*> added;
    for (const QString& label : buttons) added.push_back(box.addButton(label, QMessageBox::ActionRole));
    if (default_button >= 0 && default_button < static_cast<int>(added.size()))
        box.setDefaultButton(qobject_cast<QPushButton*>(added[static_cast<std::size_t>(default_button)]));
    // Without an escape button the box could be neither closed nor left with Esc.
    if (!added.empty()) box.setEscapeButton(added.back());
    box.exec();
    for (std::size_t i = 0; i < added.size(); ++i) {
        if (box.clickedButton() == added[i]) return static_cast<int>(i);
    }
    return -1;
}

QString Dialogs::open_file_name(QWidget* parent, const QString& caption, const QString& directory,
                                const QString& filter) {
    return QFileDialog::getOpenFileName(parent, caption, directory, filter);
}

QStringList Dialogs::open_file_names(QWidget* parent, const QString& caption, const QString& directory,
                                     const QString& filter) {
    return QFileDialog::getOpenFileNames(parent, caption, directory, filter);
}

QString Dialogs::save_file_name(QWidget* parent, const QString& caption, const QString& directory,
                                const QString& filter) {
    return QFileDialog::getSaveFileName(parent, caption, directory, filter);
}

std::optional<QString> Dialogs::text(QWidget* parent, const QString& title, const QString& label, const QString& text) {
    bool ok = false;
    const QString entered = QInputDialog::getText(parent, title, label, QLineEdit::Normal, text, &ok);
    return ok ? std::optional<QString>(entered) : std::nullopt;
}

namespace {
Dialogs real_dialogs;
Dialogs* current = &real_dialogs;
}  // namespace

Dialogs& dialogs() {
    return *current;
}

void set_dialogs(Dialogs* replacement) {
    current = replacement ? replacement : &real_dialogs;
}

}  // namespace ivora
