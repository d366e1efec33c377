// Small pieces shared by the bench layers: work modes, the interface language,
// the application version and the device-error guard.
#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <string>

namespace ivora {

enum class WorkMode { compare, write, test };
QString to_string(WorkMode mode);  // "compare", "write", "test"
std::optional<WorkMode> work_mode_from_string(const QString& name);

enum class Language { ru, en };
// The language chosen at start-up, kept as the application's "language" property.
void set_application_language(Language language);
Language application_language();  // ru without a choice

struct Version {
    // "1.1.2": the version the build gives the project.
    static std::string full();
};

class Error;

// Guard for blocks of device calls: a RuntimeError, OsError or DeviceLostError
// (exactly those kinds, not other subclasses) ends the block and clears
// all_ok(); every other failure passes on. last_error() is what the operator
// is shown: a lost device's reason, else the error's text.
class DeviceErrorsHandler {
public:
    bool all_ok() const { return _all_ok; }
    // The message of the device error that cleared all_ok(); empty while all is well.
    const std::string& last_error() const { return _last_error; }
    void reset_error();

    // Runs `block` under the guard. Guarded blocks never nest (ValueError).
    void run(const std::function<void()>& block);

    static bool is_device_error(const Error& error);

private:
    bool _all_ok = true;
    bool _in_context = false;
    std::string _last_error;
};

}  // namespace ivora
