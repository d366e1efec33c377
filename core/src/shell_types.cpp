// Work-mode names, the language property and the device-error guard.
#include "core/shell_types.h"

#include "core/errors.h"

#include <QCoreApplication>
#include <QVariant>

#include <typeinfo>

namespace ivora {

std::string Version::full() {
    return IVORA_VERSION;
}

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

void DeviceErrorsHandler::reset_error() {
    _all_ok = true;
    _last_error.clear();
}

bool DeviceErrorsHandler::is_device_error(const Error& error) {
    const std::type_info& kind = typeid(error);
    return kind == typeid(RuntimeError) || kind == typeid(OsError) || kind == typeid(DeviceLostError);
}

void DeviceErrorsHandler::run(const std::function<void()>& block) {
    if (_in_context) throw ValueError("You should not use more that one nesting level");
    _in_context = true;
    try {
        block();
    } catch (const Error& error) {
        _in_context = false;
        if (!is_device_error(error)) throw;
        _all_ok = false;
        const auto* lost = dynamic_cast<const DeviceLostError*>(&error);
        _last_error = lost ? lost->reason() : error.what();
        return;
    } catch (...) {
        _in_context = false;
        throw;
    }
    _in_context = false;
}

}  // namespace ivora
