// Settings INI file: helpers, the store binding and the operator's settings.
#include "settings/settings.h"

#include "core/atomic_file.h"
#include "core/errors.h"
#include "history/history_location.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <array>
#include <charconv>

namespace ivora {

namespace {

std::string quoted_file(const QSettings& store) {
    return "\"" + store.fileName().toStdString() + "\"";
}

// Raises the store's error, if it met one, as "Can't <action> "<file>": <kind>".
void check_status(const QSettings& store, const std::string& action) {
    switch (store.status()) {
        case QSettings::NoError:
            return;
        case QSettings::AccessError:
            throw SettingsFileError("Can't " + action + " " + quoted_file(store) + ": Access error");
        case QSettings::FormatError:
            throw SettingsFileError("Can't " + action + " " + quoted_file(store) + ": Format error");
    }
}

// The system's reason at the end of a writer's message ("...: No space left on device").
std::string system_reason(const OsError& error) {
    const std::string message = error.what();
    const std::size_t at = message.rfind(": ");
    return at == std::string::npos ? message : message.substr(at + 2);
}

// A settings file of the program holds a few dozen lines; QSettings reads a
// file whole as soon as it is opened, into several times its size in memory.
constexpr qint64 largest_settings_file = 1 << 20;

void refuse_oversized(const QString& path) {
    if (QFileInfo(path).size() <= largest_settings_file) return;
    throw SettingsFileError(
        QCoreApplication::translate("t", "Файл настроек %1 больше 1 МБ: это не файл настроек программы.")
            .arg(path)
            .toStdString());
}

QSettings* require_store(QSettings* store) {
    if (!store) throw ValueError("Settings file not given");
    return store;
}

// A store on `path`, or nullptr without one; `must_exist` refuses a missing file.
std::unique_ptr<QSettings> open_store(const QString& path, bool must_exist) {
    if (path.isEmpty()) return nullptr;
    if (must_exist && !QFileInfo::exists(path)) {
        throw LookupError("Settings file not found: " + path.toStdString());
    }
    refuse_oversized(path);
    return std::make_unique<QSettings>(path, QSettings::IniFormat);
}

// Keeps the store inside one group for a scope, also when reading fails.
class GroupScope {
public:
    GroupScope(QSettings& store, const QString& group) : _store(store) { _store.beginGroup(group); }
    ~GroupScope() { _store.endGroup(); }
    GroupScope(const GroupScope&) = delete;
    GroupScope& operator=(const GroupScope&) = delete;

private:
    QSettings& _store;
};

const QString general_group = QStringLiteral("General");

QVariant to_real(const QVariant& value) {
    bool ok = false;
    const double real = value.toDouble(&ok);
    if (!ok) throw ValueError("'" + value.toString().toStdString() + "' is not a number");
    return real;
}

// The list form "100, 10000": exactly two integers.
QVariant to_integer_pair(const QVariant& value) {
    const QVariantList items = value.toList();
    bool first_ok = false, second_ok = false;
    const int first = items.size() == 2 ? items[0].toInt(&first_ok) : 0;
    const int second = items.size() == 2 ? items[1].toInt(&second_ok) : 0;
    if (!first_ok || !second_ok) {
        throw ValueError("'" + value.toStringList().join(", ").toStdString() + "' is not a list of two integers");
    }
    return QVariantList{first, second};
}

std::optional<double> optional_real(const QSettings& store, const QString& key) {
    const QVariant value = get_parameter(store, key, to_real, false);
    if (value.isNull()) return std::nullopt;
    return value.toDouble();
}

// Keys added after the first files were written: a missing one keeps the default.
double real_or(const QSettings& store, const QString& key, double default_value) {
    return get_parameter(store, key, to_real, false, default_value).toDouble();
}

QVariant to_steady_turns(const QVariant& value) {
    bool ok = false;
    const int turns = value.toInt(&ok);
    if (!ok || turns < 2)
        throw ValueError("'" + value.toString().toStdString() + "' is not a whole number of 2 or more");
    return turns;
}

std::optional<std::pair<int, int>> optional_frequency(const QSettings& store) {
    const QVariantList pair = get_parameter(store, "frequency", to_integer_pair, false).toList();
    if (pair.isEmpty()) return std::nullopt;
    return std::make_pair(pair[0].toInt(), pair[1].toInt());
}

bool flag(const QSettings& store, const QString& key, bool default_value = false) {
    return to_bool(get_parameter(store, key, {}, false, default_value));
}

WorkMode work_mode_from_name(const QSettings& store) {
    const QString name = get_parameter(store, "work_mode", {}, false, "Compare").toString();
    for (const auto& [mode_name, mode] : Settings::Modes) {
        if (name == mode_name) return mode;
    }
    throw KeyError("Unknown work mode \"" + name.toStdString() + "\" in config file: '" +
                   store.fileName().toStdString() + "'");
}

const char* work_mode_name(WorkMode work_mode) {
    for (const auto& [name, mode] : Settings::Modes) {
        if (mode == work_mode) return name;
    }
    return Settings::Modes[0].first;
}

void set_optional_real(QSettings& store, const QString& key, const std::optional<double>& value) {
    if (value) {
        set_parameter(store, key, float_to_str(*value));
    } else {
        remove_parameter(store, key);
    }
}

// Files without the key stay as they were written before it existed.
void set_optional_text(QSettings& store, const QString& key, const QString& value) {
    if (value.isEmpty()) {
        remove_parameter(store, key);
    } else {
        set_parameter(store, key, value);
    }
}

}  // namespace

QVariant get_parameter(const QSettings& store, const QString& key, const ParameterConverter& convert, bool required,
                       const QVariant& default_value) {
    if (!store.contains(key)) {
        if (!required) return default_value;
        throw RuntimeError("Parameter \"" + key.toStdString() + "\" missed in config file: '" +
                           store.fileName().toStdString() + "'");
    }
    const QVariant value = store.value(key);
    if (!convert) return value;
    try {
        return convert(value);
    } catch (const ValueError& error) {
        throw ValueError("Parameter \"" + key.toStdString() + "\" in config file '" + store.fileName().toStdString() +
                         "': " + error.what());
    }
}

void set_parameter(QSettings& store, const QString& key, const QVariant& value) {
    store.setValue(key, value);
}

void remove_parameter(QSettings& store, const QString& key) {
    store.remove(key);
}

bool to_bool(const QVariant& value) {
    switch (static_cast<QMetaType::Type>(value.type())) {
        case QMetaType::Bool:
            return value.toBool();
        case QMetaType::QString:
            return value.toString().toLower() == QLatin1String("true");
        case QMetaType::QStringList:
        case QMetaType::QVariantList:
            return !value.toList().isEmpty();
        default:
            return value.toBool();
    }
}

QString float_to_str(double value) {
    // Enough room for the fixed form of the largest double.
    std::array<char, 400> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, 2);
    return QString::fromLatin1(buffer.data(), static_cast<int>(result.ptr - buffer.data()));
}

// --- SettingsHandler ---

SettingsHandler::SettingsHandler(QObject* parent) : QObject(parent) {}

SettingsHandler::~SettingsHandler() = default;

void SettingsHandler::_bind(QSettings* settings, std::unique_ptr<QSettings> opened) {
    if (opened) {
        _owned_store = std::move(opened);
        _store = _owned_store.get();
        return;
    }
    if (settings != _owned_store.get()) _owned_store.reset();
    _store = settings;
}

QSettings& SettingsHandler::_bind_source(QSettings* settings, const QString& path, bool must_exist) {
    if (settings) {
        _bind(settings, nullptr);
    } else if (auto opened = open_store(path, must_exist)) {
        _bind(nullptr, std::move(opened));
    }
    return *require_store(_store);
}

void SettingsHandler::_read_checked(QSettings& store, const std::string& action) {
    if (store.format() == QSettings::IniFormat) refuse_oversized(store.fileName());
    store.sync();
    _read(store);
    emit changed();
    check_status(store, action);
}

void SettingsHandler::_write_checked(QSettings& store, const std::string& action) {
    if (store.format() != QSettings::IniFormat) {
        _write(store);
        store.sync();
        check_status(store, action);
        return;
    }
    // The settings are laid out by a scratch store on a file of its own, and
    // the file's text then replaces the real one through the atomic writer:
    // a failed save leaves the previous settings file as it was and says why.
    QTemporaryDir scratch_dir;
    if (!scratch_dir.isValid())
        throw SettingsFileError("Can't " + action + " " + quoted_file(store) + ": " +
                                scratch_dir.errorString().toStdString());
    const QString scratch_path = scratch_dir.filePath("settings.ini");
    {
        QSettings scratch(scratch_path, QSettings::IniFormat);
        for (const QString& key : store.allKeys()) scratch.setValue(key, store.value(key));
        _write(scratch);
        scratch.sync();
        check_status(scratch, action);
    }
    QFile written(scratch_path);
    if (!written.open(QIODevice::ReadOnly))
        throw SettingsFileError("Can't " + action + " " + quoted_file(store) + ": " +
                                written.errorString().toStdString());
    try {
        write_file_atomically(store.fileName().toStdString(), written.readAll());
    } catch (const OsError& error) {
        throw SettingsFileError("Can't " + action + " " + quoted_file(store) + ": " + system_reason(error));
    }
    store.sync();  // takes in the new file
    check_status(store, action);
}

void SettingsHandler::read(QSettings* settings, const QString& path) {
    _read_checked(_bind_source(settings, path, true), "read settings from");
}

void SettingsHandler::import_(QSettings* settings, const QString& path) {
    const std::unique_ptr<QSettings> opened = settings ? nullptr : open_store(path, true);
    _read_checked(*require_store(settings ? settings : opened.get()), "import settings from");
}

void SettingsHandler::write(QSettings* settings, const QString& path) {
    _write_checked(_bind_source(settings, path, false), "write settings to");
}

void SettingsHandler::export_(QSettings* settings, const QString& path) {
    const std::unique_ptr<QSettings> opened = settings ? nullptr : open_store(path, false);
    _write_checked(*require_store(settings ? settings : opened.get()), "export settings to");
}

void SettingsHandler::sync() {
    if (!_store) return;
    _store->sync();
    read();
}

void SettingsHandler::set_settings(QSettings* settings) {
    if (settings) {
        read(settings);
    } else {
        _bind(nullptr, nullptr);
    }
}

QString SettingsHandler::settings_path() const {
    return _store ? _store->fileName() : QString();
}

void SettingsHandler::set_settings_path(const QString& path) {
    if (path.isEmpty()) {
        _bind(nullptr, nullptr);
    } else {
        read(nullptr, path);
    }
}

void SettingsHandler::_read(QSettings&) {
    throw NotImplementedError("Read not implemented");
}

void SettingsHandler::_write(QSettings&) {
    throw NotImplementedError("Write not implemented");
}

// --- SettingsEditor ---

SettingsEditor::SettingsEditor(Settings& settings) : _settings(settings) {
    _settings.add_editor(this);
}

SettingsEditor::~SettingsEditor() {
    _settings.remove_editor(this);
}

// --- Settings ---

const std::array<std::pair<const char*, WorkMode>, 3> Settings::Modes{
    {{"Compare", WorkMode::compare}, {"Write", WorkMode::write}, {"Test", WorkMode::test}}};

Settings::Settings(QObject* parent) : SettingsHandler(parent) {}

void Settings::add_editor(SettingsEditor* editor) {
    _active_editors.insert(editor);
}

void Settings::remove_editor(SettingsEditor* editor) {
    _active_editors.erase(editor);
    if (_active_editors.empty()) emit changed();
}

MeasurementSettings Settings::measurement_settings() const {
    if (!frequency || !internal_resistance || !max_voltage) {
        throw ValueError("Settings hold no complete measurement settings");
    }
    return MeasurementSettings(frequency->second, *internal_resistance, *max_voltage, frequency->first);
}

void Settings::set_measurement_settings(const MeasurementSettings& settings) {
    max_voltage = settings.max_voltage;
    frequency = std::make_pair(settings.probe_signal_frequency, settings.sampling_rate);
    internal_resistance = settings.internal_resistance;
}

MeasurementSettings Settings::measurement_settings_over(MeasurementSettings present) const {
    if (max_voltage) present.max_voltage = *max_voltage;
    if (internal_resistance) present.internal_resistance = *internal_resistance;
    if (frequency) {
        present.probe_signal_frequency = frequency->first;
        present.sampling_rate = frequency->second;
    }
    return present;
}

void Settings::_read(QSettings& store) {
    SettingsEditor editor(*this);
    GroupScope group(store, general_group);
    // Fields are assigned one by one, so a failing key leaves the earlier ones read.
    frequency = optional_frequency(store);
    max_voltage = optional_real(store, "max_voltage");
    internal_resistance = optional_real(store, "internal_resistance");
    score_threshold = get_parameter(store, "score_threshold", to_real).toDouble();
    fail_threshold = optional_real(store, "fail_threshold");
    sound_enabled = flag(store, "sound_enabled");
    hide_curve_a = flag(store, "hide_curve_a");
    hide_curve_b = flag(store, "hide_curve_b");
    work_mode = work_mode_from_name(store);
    const Settings defaults;
    auto_mode = flag(store, "auto_mode", defaults.auto_mode);
    steady_turns = get_parameter(store, "steady_turns", to_steady_turns, false, defaults.steady_turns).toInt();
    steadiness_threshold = real_or(store, "steadiness_threshold", defaults.steadiness_threshold);
    open_hold_time = real_or(store, "open_hold_time", defaults.open_hold_time);
    min_steady_time = real_or(store, "min_steady_time", defaults.min_steady_time);
    min_lift_time = real_or(store, "min_lift_time", defaults.min_lift_time);
    write_open_hold_time = real_or(store, "write_open_hold_time", defaults.write_open_hold_time);
    pick_settings_per_pin = store.contains("pick_settings_per_pin")
                                ? std::optional<bool>(flag(store, "pick_settings_per_pin"))
                                : std::nullopt;
    key_bindings = defaults.key_bindings;
    key_bindings.read(store);
    operator_name = get_parameter(store, "operator_name", {}, false, QString()).toString();
    // A password typed into the file by hand is dropped too: writing the
    // settings back must not keep it.
    set_history_url(get_parameter(store, "history_url", {}, false, QString()).toString());
}

bool Settings::set_history_url(const QString& url) {
    if (url.trimmed().isEmpty()) {
        _history_url.clear();
        return false;
    }
    const history::HistoryLocation location = history::parse_history_location(url.trimmed());
    _history_url = location.shown_form();
    return !location.password.isEmpty();
}

void Settings::_write(QSettings& store) {
    GroupScope group(store, general_group);
    if (frequency) {
        set_parameter(store, "frequency", QVariantList{frequency->first, frequency->second});
    } else {
        remove_parameter(store, "frequency");
    }
    set_optional_real(store, "max_voltage", max_voltage);
    set_optional_real(store, "internal_resistance", internal_resistance);
    set_parameter(store, "score_threshold", float_to_str(score_threshold));
    set_optional_real(store, "fail_threshold", fail_threshold);
    set_parameter(store, "sound_enabled", sound_enabled);
    set_parameter(store, "hide_curve_a", hide_curve_a);
    set_parameter(store, "hide_curve_b", hide_curve_b);
    set_parameter(store, "work_mode", work_mode_name(work_mode));
    set_parameter(store, "auto_mode", auto_mode);
    set_parameter(store, "steady_turns", steady_turns);
    set_parameter(store, "steadiness_threshold", float_to_str(steadiness_threshold));
    set_parameter(store, "open_hold_time", float_to_str(open_hold_time));
    set_parameter(store, "min_steady_time", float_to_str(min_steady_time));
    set_parameter(store, "min_lift_time", float_to_str(min_lift_time));
    set_parameter(store, "write_open_hold_time", float_to_str(write_open_hold_time));
    if (pick_settings_per_pin) {
        set_parameter(store, "pick_settings_per_pin", *pick_settings_per_pin);
    } else {
        remove_parameter(store, "pick_settings_per_pin");
    }
    key_bindings.write(store);
    set_optional_text(store, "operator_name", operator_name);
    set_optional_text(store, "history_url", _history_url);
}

}  // namespace ivora
