// The bench's settings file: snapshot of the settings in use and applying a loaded file.
#include "session/bench_settings.h"

#include "session/auto_probe.h"
#include "session/bench_session.h"
#include "session/pin_writer.h"
#include "settings/settings.h"
#include "settings/settings_check.h"

#include <exception>

namespace ivora {

ContactDetectorParameters auto_probe_parameters(const Settings& settings) {
    return {settings.steady_turns,    settings.steadiness_threshold, settings.open_hold_time,
            settings.min_steady_time, settings.min_lift_time,        settings.write_open_hold_time};
}

AutoModeFields auto_mode_fields(const ContactDetectorParameters& parameters) {
    return {parameters.steady_turns,    parameters.steadiness_threshold, parameters.open_hold_time,
            parameters.min_steady_time, parameters.min_lift_time,        parameters.write_open_hold_time};
}

ContactDetectorParameters auto_probe_parameters(const AutoModeFields& fields) {
    return {fields.steady_turns,    fields.steadiness_threshold, fields.open_hold_time,
            fields.min_steady_time, fields.min_lift_time,        fields.write_open_hold_time};
}

namespace {

SettingsFields fields_of(const Settings& settings) {
    return {settings.score_threshold, settings.fail_threshold, settings.key_bindings,
            auto_mode_fields(auto_probe_parameters(settings)), settings.pick_settings_per_pin};
}

}  // namespace

BenchSettings::BenchSettings(BenchSession& session, QObject* parent) : QObject(parent), _session(session) {}

BenchSettings::~BenchSettings() = default;

void BenchSettings::attach_auto_probe(AutoProbe& probe) {
    _auto_probe = &probe;
}

void BenchSettings::add_part(SettingsPart& part) {
    _parts.push_back(&part);
}

void BenchSettings::set_key_bindings(const KeyBindings& bindings) {
    _key_bindings = bindings;
    emit key_bindings_changed(_key_bindings);
}

void BenchSettings::set_curve_hidden(std::size_t curve, bool hidden) {
    if (_curve_hidden[curve] == hidden) return;
    _curve_hidden[curve] = hidden;
    emit curve_hidden_changed(curve, hidden);
}

SettingsFields BenchSettings::fields_in_use() {
    _loaded.reset();
    return _fields_in_use();
}

SettingsFields BenchSettings::_fields_in_use() const {
    const Settings defaults;
    return {_session.threshold(), _session.fail_threshold_setting(), _key_bindings,
            auto_mode_fields(_auto_probe ? _auto_probe->parameters() : auto_probe_parameters(defaults)),
            _session.pin_writer().choice()};
}

SettingsFields BenchSettings::load_file(const QString& path) {
    auto loaded = std::make_unique<Settings>();
    loaded->import_(nullptr, path);
    // A file with values the product does not offer is refused whole.
    check_settings_values(*loaded, _session.loop().product());
    _loaded = std::move(loaded);
    return fields_of(*_loaded);
}

void BenchSettings::save_file(const QString& path, const SettingsFields& edited) {
    Settings settings;
    snapshot(settings);
    _store_fields(edited, settings);
    settings.export_(nullptr, path);
}

void BenchSettings::apply(const SettingsFields& edited) {
    std::exception_ptr device_failure;
    if (_loaded && shown_threshold(_loaded->score_threshold) == edited.threshold) {
        try {
            apply_file(*_loaded);
        } catch (...) {
            device_failure = std::current_exception();
        }
    } else {
        _session.set_threshold(edited.threshold);
    }
    // The fields show a loaded file's values or the operator's edits: either way they hold now.
    set_key_bindings(edited.key_bindings);
    _session.set_fail_threshold(edited.fail_threshold);
    _session.pin_writer().set_choice(edited.pick_settings_per_pin);
    if (_auto_probe) _auto_probe->set_parameters(auto_probe_parameters(edited.auto_mode));
    if (device_failure) std::rethrow_exception(device_failure);
}

void BenchSettings::snapshot(Settings& settings) {
    settings.set_measurement_settings(_session.loop().device_settings());
    settings.work_mode = _session.work_mode().value_or(WorkMode::compare);
    settings.hide_curve_a = _curve_hidden[0];
    settings.hide_curve_b = _curve_hidden[1];
    settings.sound_enabled = _session.loop().sound_enabled();
    if (_auto_probe) settings.auto_mode = _auto_probe->enabled();
    _store_fields(_fields_in_use(), settings);
    for (SettingsPart* part : _parts) part->store_in(settings);
}

void BenchSettings::_store_fields(const SettingsFields& fields, Settings& settings) const {
    settings.score_threshold = fields.threshold;
    settings.fail_threshold = fields.fail_threshold;
    settings.key_bindings = fields.key_bindings;
    settings.pick_settings_per_pin = fields.pick_settings_per_pin;
    // Without the probe the file keeps the defaults it was made with.
    if (!_auto_probe) return;
    const ContactDetectorParameters parameters = auto_probe_parameters(fields.auto_mode);
    settings.steady_turns = parameters.steady_turns;
    settings.steadiness_threshold = parameters.steadiness_threshold;
    settings.open_hold_time = parameters.open_hold_time;
    settings.min_steady_time = parameters.min_steady_time;
    settings.min_lift_time = parameters.min_lift_time;
    settings.write_open_hold_time = parameters.write_open_hold_time;
}

void BenchSettings::apply_file(const Settings& loaded) {
    _session.set_work_mode(loaded.work_mode);
    std::exception_ptr device_failure;
    try {
        _session.loop().apply_settings(loaded.measurement_settings_over(_session.loop().device_settings()));
    } catch (...) {
        device_failure = std::current_exception();
    }
    set_curve_hidden(0, loaded.hide_curve_a);
    set_curve_hidden(1, loaded.hide_curve_b);
    _session.loop().set_sound_enabled(loaded.sound_enabled);
    _session.set_threshold(loaded.score_threshold);
    _session.set_fail_threshold(loaded.fail_threshold);
    set_key_bindings(loaded.key_bindings);
    _session.pin_writer().set_choice(loaded.pick_settings_per_pin);
    for (SettingsPart* part : _parts) part->take_from(loaded);
    if (_auto_probe) {
        // The settings file checked the number of steady turns when it was read.
        _auto_probe->set_parameters(auto_probe_parameters(loaded));
        _auto_probe->set_enabled(loaded.auto_mode);
    }
    if (device_failure) std::rethrow_exception(device_failure);
}

}  // namespace ivora
