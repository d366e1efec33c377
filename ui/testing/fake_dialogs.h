// A scripted stand-in for the dialog seam: records every dialog shown and
// answers from queues that the test fills.
#pragma once

#include "ui/dialogs.h"

#include <QString>
#include <QStringList>
#include <deque>
#include <vector>

namespace ivora::test_support {

struct ShownDialog {
    QMessageBox::Icon icon;
    QString title;
    QString text;
    QString informative_text;
    QStringList buttons;  // empty for plain messages
    QString details;      // under the box's details button
};

class FakeDialogs : public Dialogs {
public:
    FakeDialogs() { set_dialogs(this); }
    ~FakeDialogs() override { set_dialogs(nullptr); }
    FakeDialogs(const FakeDialogs&) = delete;
    FakeDialogs& operator=(const FakeDialogs&) = delete;

    void message(QWidget*, QMessageBox::Icon icon, const QString& title, const QString& text,
                 const QString& informative_text, const QString& details) override;
    int ask(QWidget*, QMessageBox::Icon icon, const QString& title, const QString& text, const QStringList& buttons,
            int default_button, const QString& informative_text) override;
    QString open_file_name(QWidget*, const QString& caption, const QString& directory, const QString& filter) override;
    QString save_file_name(QWidget*, const QString& caption, const QString& directory, const QString& filter) override;
    QStringList open_file_names(QWidget*, const QString& caption, const QString& directory,
                                const QString& filter) override;
    std::optional<QString> text(QWidget*, const QString& title, const QString& label, const QString& text) override;

    // A file dialog that was asked for.
    struct FileDialog {
        QString caption;
        QString directory;
        QString filter;
    };

    std::vector<ShownDialog> shown;
    std::vector<FileDialog> file_dialogs;
    std::deque<int> answers;                  // button indices for ask(); -1 (closed) when empty
    std::deque<QString> file_names;           // for open/save dialogs; "" (cancelled) when empty
    std::deque<QStringList> file_name_lists;  // for open_file_names(); cancelled when empty
    std::deque<QString> texts;                // for text(); cancelled when empty
};

}  // namespace ivora::test_support
