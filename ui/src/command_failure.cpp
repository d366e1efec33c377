// Warning boxes of failed operator commands.
#include "ui/command_failure.h"

#include "core/errors.h"
#include "ui/dialogs.h"

#include <exception>

namespace ivora {

namespace {

constexpr int shown_reason_length = 512;

QString shown_reason(const std::string& reason) {
    const QString text = QString::fromStdString(reason);
    return text.size() > shown_reason_length ? text.left(shown_reason_length) + "\n..." : text;
}

}  // namespace

void show_command_failure(QWidget* parent, const QString& title, const QString& text, const std::string& reason,
                          const std::string& details) {
    dialogs().message(parent, QMessageBox::Warning, title, text, shown_reason(reason), QString::fromStdString(details));
}

bool run_operator_command(QWidget* parent, const QString& title, const QString& text,
                          const std::function<void()>& command) {
    try {
        command();
        return true;
    } catch (const OperatorError& refusal) {
        show_command_failure(parent, title, text, refusal.what());
    } catch (const DeviceLostError& lost) {
        show_command_failure(parent, title, text, lost.reason(), lost.what());
    } catch (const std::exception& error) {
        show_command_failure(parent, title, text, "", error.what());
    }
    return false;
}

}  // namespace ivora
