// The one way an operator command fails: a warning box that says what failed
// and why, after which the window, the plan and the measurers stay as they were.
#pragma once

#include <QString>

#include <functional>
#include <string>

class QWidget;

namespace ivora {

// Shows the warning box of a failed or refused command: `text` says what
// failed, `reason` (its first 512 characters) why in the operator's words;
// `details`, a library's or device's own wording, only under the box's
// details button. Empty ones add nothing.
void show_command_failure(QWidget* parent, const QString& title, const QString& text, const std::string& reason,
                          const std::string& details = {});

// Runs `command`; any std::exception it throws ends in show_command_failure:
// an OperatorError's message is the reason, a lost device's reason too (its
// message the details), any other error's message only the details. True
// when the command succeeded.
bool run_operator_command(QWidget* parent, const QString& title, const QString& text,
                          const std::function<void()>& command);

}  // namespace ivora
