// The one way an operator command fails: a warning box that says what failed
// and why, after which the window, the plan and the measurers stay as they were.
#pragma once

#include <QString>

#include <functional>
#include <string>

class QWidget;

namespace ivora {

// Shows the warning box of a failed or refused command: `text` says what
// failed, `reason` (its first 512 characters) why; an empty reason adds nothing.
void show_command_failure(QWidget* parent, const QString& title, const QString& text, const std::string& reason);

// Runs `command`; any std::exception it throws ends in show_command_failure
// with the error's message as the reason. True when the command succeeded.
bool run_operator_command(QWidget* parent, const QString& title, const QString& text,
                          const std::function<void()>& command);

}  // namespace ivora
