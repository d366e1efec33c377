// The program's logging category. Only warnings and above reach standard error.
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(ivoraLog)

namespace ivora {

// Routes Qt's messages to standard error, dropping debug and info ones.
void install_log_handler();

}  // namespace ivora
