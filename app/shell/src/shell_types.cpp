// Shell types: work-mode names, language property, guards.
#include "shell/shell_types.h"

#include "core/dialogs.h"
#include "core/errors.h"

#include <QCoreApplication>
#include <QVariant>

#include <typeinfo>

namespace ivora {

QString to_string(WorkMode mode) {
    switch (mode) {
        case WorkMode::compare:
            return QStringLiteral("compare");
        case WorkMode::write:
            return QStringLiteral("write");
        case WorkMode::test:
            return QStringLiteral("test");
    }
    return {};
}

std::optional<WorkMode> work_mode_from_string(const QString& name) {
    for (WorkMode mode : {WorkMode::compare, WorkMode::write, WorkMode::test}) {
        if (to_string(mode) == name) return mode;
    }
    return std::nullopt;
}

void set_application_language(Language language) {
    qApp->setProperty("language", static_cast<int>(language));
}

Language application_language() {
    if (!qApp) return Language::ru;
    const QVariant value = qApp->property("language");
    return value.isValid() && value.toInt() == static_cast<int>(Language::en) ? Language::en : Language::ru;
}

void DeviceErrorsHandler::run(const std::function<void()>& block) {
    if (_in_context) throw ValueError("You should not use more that one nesting level");
    _in_context = true;
    try {
        block();
    } catch (const Error& error) {
        _in_context = false;
        const std::type_info& kind = typeid(error);
        if (kind != typeid(RuntimeError) && kind != typeid(OsError) && kind != typeid(DeviceLostError)) throw;
        _all_ok = false;
        return;
    } catch (...) {
        _in_context = false;
        throw;
    }
    _in_context = false;
}

void show_exception_box(QWidget* parent, const QString& title, const QString& text, const std::string& message) {
    const QString informative = QString::fromStdString(message).left(512) + "\n...";
    dialogs().message(parent, QMessageBox::Warning, title, text, informative);
}

}  // namespace ivora
