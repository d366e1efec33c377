// Scripted dialog answers for tests.
#include "fake_dialogs.h"

namespace ivora::test_support {

namespace {
template <typename T>
T pop_or(std::deque<T>& queue, T fallback) {
    if (queue.empty()) return fallback;
    T value = queue.front();
    queue.pop_front();
    return value;
}
}  // namespace

void FakeDialogs::message(QWidget*, QMessageBox::Icon icon, const QString& title, const QString& text,
                          const QString& informative_text, const QString& details) {
    shown.push_back({icon, title, text, informative_text, {}, details});
}

int FakeDialogs::ask(QWidget*, QMessageBox::Icon icon, const QString& title, const QString& text,
                     const QStringList& buttons, int, const QString& informative_text) {
    shown.push_back({icon, title, text, informative_text, buttons, {}});
    return pop_or(answers, -1);
}

QString FakeDialogs::open_file_name(QWidget*, const QString& caption, const QString& directory, const QString& filter) {
    file_dialogs.push_back({caption, directory, filter});
    return pop_or(file_names, QString());
}

QStringList FakeDialogs::open_file_names(QWidget*, const QString& caption, const QString& directory,
                                         const QString& filter) {
    file_dialogs.push_back({caption, directory, filter});
    return pop_or(file_name_lists, QStringList());
}

std::optional<QString> FakeDialogs::text(QWidget*, const QString& title, const QString& label, const QString&) {
    shown.push_back({QMessageBox::NoIcon, title, label, QString(), {}, {}});
    if (texts.empty()) return std::nullopt;
    return pop_or(texts, QString());
}

QString FakeDialogs::save_file_name(QWidget*, const QString& caption, const QString& directory, const QString& filter) {
    file_dialogs.push_back({caption, directory, filter});
    return pop_or(file_names, QString());
}

}  // namespace ivora::test_support
