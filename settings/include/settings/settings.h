// The operator's settings (measurement settings, threshold, sound, hidden
// curves, work mode, hands-free probing, bench keys) and their INI file, read and written through QSettings.
// All keys lie in the group "General"; QSettings writes that group as
// "[%General]" because it keeps "[General]" for keys outside any group.
#pragma once

#include "core/errors.h"
#include "core/shell_types.h"
#include "model/measurement.h"
#include "settings/key_bindings.h"

#include <QObject>
#include <QSettings>
#include <QString>
#include <QVariant>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>

namespace ivora {

// A settings file that cannot be read or written ("Can't read settings from
// ...: Access error"). A runtime error of its own kind, so that the device
// guard, which takes plain runtime errors for device failures, lets it pass.
IVORA_ERROR_KIND(SettingsFileError, RuntimeError);

using ParameterConverter = std::function<QVariant(const QVariant&)>;

// The value of `key` in the store's current group, passed through `convert`
// when one is given. A missing key gives `default_value`, or raises
// RuntimeError naming the key and the file when it is `required`.
QVariant get_parameter(const QSettings& store, const QString& key, const ParameterConverter& convert = {},
                       bool required = true, const QVariant& default_value = {});
void set_parameter(QSettings& store, const QString& key, const QVariant& value);
void remove_parameter(QSettings& store, const QString& key);

// A bool stays as it is; a text is true exactly when it reads "true" in any
// case ("TRUE" is true, "1" is false); anything else by its truth value.
bool to_bool(const QVariant& value);

// Fixed point with two decimals, rounded from the exact binary value with
// ties to even, whatever the locale: 0.5 -> "0.50", 0.125 -> "0.12".
QString float_to_str(double value);

// Binds an object to an INI store and reads or writes it with status checks.
// A path argument opens a new INI store on that file; an empty path and a null
// store mean "not given". A store passed in stays owned by the caller and must
// outlive the binding; stores opened on a path are owned here.
class SettingsHandler : public QObject {
    Q_OBJECT

public:
    explicit SettingsHandler(QObject* parent = nullptr);
    ~SettingsHandler() override;

    // Binds and reads. A path must name an existing file (LookupError
    // "Settings file not found: <path>"). Store errors are raised after the
    // fields are filled and changed() is emitted.
    void read(QSettings* settings = nullptr, const QString& path = {});
    // Reads without binding; ValueError "Settings file not given" without a source.
    void import_(QSettings* settings = nullptr, const QString& path = {});
    // Binds and writes; store errors, including those of flushing the file, are raised.
    void write(QSettings* settings = nullptr, const QString& path = {});
    // Writes without binding ("export" is a C++ keyword); a file that cannot be
    // written raises SettingsFileError "Can't export settings to ...".
    void export_(QSettings* settings = nullptr, const QString& path = {});
    // Flushes the bound store and reads it again; nothing without a store.
    void sync();

    QSettings* settings() const { return _store; }
    // nullptr unbinds; a store is read and bound.
    void set_settings(QSettings* settings);
    // The bound store's file name, empty when nothing is bound.
    QString settings_path() const;
    // An empty path unbinds; a path is read and bound.
    void set_settings_path(const QString& path);

signals:
    void changed();

protected:
    virtual void _read(QSettings& store);
    virtual void _write(QSettings& store);

private:
    // Binds the given store, or a new one on the path, and returns the bound store.
    QSettings& _bind_source(QSettings* settings, const QString& path, bool must_exist);
    void _read_checked(QSettings& store, const std::string& action);
    void _write_checked(QSettings& store, const std::string& action);
    void _bind(QSettings* settings, std::unique_ptr<QSettings> opened);

    QSettings* _store = nullptr;
    std::unique_ptr<QSettings> _owned_store;
};

class Settings;

// A scope of editing one Settings: when the last open scope closes, the
// settings emit changed() once for the whole edit.
class SettingsEditor {
public:
    explicit SettingsEditor(Settings& settings);
    ~SettingsEditor();
    SettingsEditor(const SettingsEditor&) = delete;
    SettingsEditor& operator=(const SettingsEditor&) = delete;

private:
    Settings& _settings;
};

class Settings : public SettingsHandler {
    Q_OBJECT

public:
    // The work-mode names of the file, in this order.
    static const std::array<std::pair<const char*, WorkMode>, 3> Modes;

    explicit Settings(QObject* parent = nullptr);

    void add_editor(SettingsEditor* editor);
    void remove_editor(SettingsEditor* editor);

    // ValueError when voltage, resistance or frequency is not set.
    MeasurementSettings measurement_settings() const;
    void set_measurement_settings(const MeasurementSettings& settings);
    // `present` with the values this file sets; those it leaves out keep their present values.
    MeasurementSettings measurement_settings_over(MeasurementSettings present) const;

    std::optional<double> max_voltage;
    std::optional<double> internal_resistance;
    std::optional<std::pair<int, int>> frequency;  // probe signal frequency, sampling rate (Hz)
    double score_threshold = 0.5;
    // The score at which a tested pin fails (key "fail_threshold"); nothing
    // leaves it to the test run's default, halfway between the score
    // threshold and 100 %, and leaves the key out of the file.
    std::optional<double> fail_threshold;
    bool sound_enabled = false;
    bool hide_curve_a = false;
    bool hide_curve_b = false;
    WorkMode work_mode = WorkMode::compare;
    // Hands-free probing: on or off, the loop turns whose curves must agree
    // (at least 2), the score below which they agree, the seconds an open
    // curve is held over a pin that reads as open before it is recorded in
    // test mode, the seconds the agreeing curves must span as well, the
    // seconds without contact that count as a lift, and the seconds an open
    // curve is held before it is written as a reference.
    bool auto_mode = false;
    int steady_turns = 4;
    double steadiness_threshold = 0.05;
    double open_hold_time = 3.0;
    double min_steady_time = 0.15;
    double min_lift_time = 0.15;
    double write_open_hold_time = 5.0;
    // Whether a pin's settings are searched for before its reference is
    // written (key "pick_settings_per_pin"): nothing, as in files without the
    // key, follows the auto mode (on while it is on) and leaves the key out.
    std::optional<bool> pick_settings_per_pin;
    KeyBindings key_bindings;
    // Who tests, for the test history (key "operator_name"); empty leaves the key out.
    QString operator_name;

    // Where the test history is kept (key "history_url"): a PostgreSQL URL or
    // a SQLite file; empty for the history file in the user's data folder.
    const QString& history_url() const { return _history_url; }
    // Keeps the URL without its password, which is never written to a file;
    // true when one was left out, so the caller can tell the operator.
    // ValueError for a text that names no history.
    bool set_history_url(const QString& url);

protected:
    void _read(QSettings& store) override;
    void _write(QSettings& store) override;

private:
    std::set<SettingsEditor*> _active_editors;
    QString _history_url;
};

}  // namespace ivora
