// Small shared pieces of the application shell: work modes, the interface
// language, the application version, the device-error guard and the wrapper
// that reports a failed user command in a message box.
#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

class QWidget;

namespace ivora {

enum class WorkMode { compare, write, test };
QString to_string(WorkMode mode);  // "compare", "write", "test"
std::optional<WorkMode> work_mode_from_string(const QString& name);

enum class Language { ru, en };
// The language chosen at start-up, kept as the application's "language" property.
void set_application_language(Language language);
Language application_language();  // ru without a choice

struct Version {
    static constexpr int major = 1;
    static constexpr int minor = 1;
    static constexpr int release = 2;
    static std::string full() { return "1.1.2"; }
};

// Guard for blocks of device calls: a RuntimeError, OsError or DeviceLostError
// (exactly those kinds, not other subclasses) ends the block and clears all_ok(); every
// other failure passes on.
class DeviceErrorsHandler {
public:
    bool all_ok() const { return _all_ok; }
    void reset_error() { _all_ok = true; }

    // Runs `block` under the guard. Guarded blocks never nest (ValueError).
    void run(const std::function<void()>& block);

private:
    bool _all_ok = true;
    bool _in_context = false;
};

constexpr int ERROR_CODE = -10000;

// Result of an operation wrapped by show_exception: its value, or ERROR_CODE.
template <typename T>
using Guarded = std::variant<T, int>;
struct Done {};  // the value of a wrapped operation that returns nothing

template <typename T>
bool is_error(const Guarded<T>& result) {
    return result.index() == 1;
}
inline bool is_error(const Guarded<Done>& result) {
    return result.index() == 1;
}

// Shows the warning box of a failed user command (informative text: the first
// 512 characters of the message, a line break and "...").
void show_exception_box(QWidget* parent, const QString& title, const QString& text, const std::string& message);

// Wraps `operation` so that any failure is shown in a warning box and turned
// into ERROR_CODE; the wrapped callable takes the same arguments.
template <typename Operation>
auto show_exception(Operation operation, QString title, QString text, QWidget* parent = nullptr) {
    return [operation = std::move(operation), title = std::move(title), text = std::move(text),
            parent](auto&&... arguments) {
        using Raw = std::invoke_result_t<const Operation&, decltype(arguments)...>;
        using Value = std::conditional_t<std::is_void_v<Raw>, Done, Raw>;
        try {
            if constexpr (std::is_void_v<Raw>) {
                operation(std::forward<decltype(arguments)>(arguments)...);
                return Guarded<Value>(std::in_place_index<0>, Done{});
            } else {
                return Guarded<Value>(std::in_place_index<0>,
                                      operation(std::forward<decltype(arguments)>(arguments)...));
            }
        } catch (const std::exception& error) {
            show_exception_box(parent, title, text, error.what());
        }
        return Guarded<Value>(std::in_place_index<1>, ERROR_CODE);
    };
}

}  // namespace ivora
