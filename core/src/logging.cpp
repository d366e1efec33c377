// Logging set-up: one category, warnings and above shown.
#include "core/logging.h"

#include <cstdio>

Q_LOGGING_CATEGORY(ivoraLog, "ivora", QtWarningMsg)

namespace ivora {

namespace {

const char* level_name(QtMsgType type) {
    switch (type) {
        case QtDebugMsg:
            return "DEBUG";
        case QtInfoMsg:
            return "INFO";
        case QtWarningMsg:
            return "WARNING";
        case QtCriticalMsg:
            return "ERROR";
        case QtFatalMsg:
            return "FATAL";
    }
    return "LOG";
}

void write_message(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtDebugMsg || type == QtInfoMsg) return;
    const char* category = context.category ? context.category : "default";
    std::fprintf(stderr, "%s:%s: %s\n", level_name(type), category, message.toLocal8Bit().constData());
    std::fflush(stderr);
}

}  // namespace

void install_log_handler() {
    qInstallMessageHandler(write_message);
}

}  // namespace ivora
