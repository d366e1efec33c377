// The bench's settings as one settings file holds them, without a widget:
// a snapshot of everything in use (measurement settings, thresholds, sound,
// work mode, hidden curves, bench keys, the auto mode, the parts with
// settings of their own such as the test history) and applying a loaded file
// over them, with the rule that decides when the loaded file applies whole.
// The bench keys and the hidden curves live here; the window follows their
// signals.
#pragma once

#include "measurement/contact_detector.h"
#include "settings/key_bindings.h"
#include "settings/settings_fields.h"

#include <QObject>
#include <QString>

#include <cstddef>
#include <memory>
#include <vector>

namespace ivora {

class AutoProbe;
class BenchSession;
class Settings;

// A part of the bench whose own settings travel in the same file.
class SettingsPart {
public:
    virtual ~SettingsPart() = default;
    virtual void store_in(Settings& settings) = 0;
    virtual void take_from(const Settings& settings) = 0;
};

// The auto mode's parameters of a settings file, and their dialog form.
ContactDetectorParameters auto_probe_parameters(const Settings& settings);
AutoModeFields auto_mode_fields(const ContactDetectorParameters& parameters);
ContactDetectorParameters auto_probe_parameters(const AutoModeFields& fields);

class BenchSettings : public QObject {
    Q_OBJECT

public:
    // `session` outlives these settings.
    explicit BenchSettings(BenchSession& session, QObject* parent = nullptr);
    ~BenchSettings() override;

    // Not owned; each outlives these settings.
    void attach_auto_probe(AutoProbe& probe);
    void add_part(SettingsPart& part);

    const KeyBindings& key_bindings() const { return _key_bindings; }
    void set_key_bindings(const KeyBindings& bindings);
    // Curve 0 is the test curve (A), 1 the reference (B).
    bool curve_hidden(std::size_t curve) const { return _curve_hidden[curve]; }
    void set_curve_hidden(std::size_t curve, bool hidden);

    // What the settings window shows as it opens: the settings in use. A file
    // loaded before is forgotten.
    SettingsFields fields_in_use();
    // Reads a settings file and keeps it for apply(); its fields come back to
    // be shown. A file that cannot be read, or holds values the product does
    // not offer, raises and changes nothing.
    SettingsFields load_file(const QString& path);
    // Writes the settings in use to `path`, with the dialog's `edited` fields
    // in place of those in use. Device and file errors pass on; nothing is
    // written then.
    void save_file(const QString& path, const SettingsFields& edited);
    // Applies the dialog's fields. A loaded file applies whole first when the
    // threshold field still reads its threshold, so that loading and applying
    // a file brings its settings back; another threshold means the operator
    // chose a threshold of his own, and only the fields apply. A device
    // failure passes on after everything else is applied.
    void apply(const SettingsFields& edited);

    // Everything a settings file holds, as the bench has it now. Device errors pass on.
    void snapshot(Settings& settings);
    // A loaded file over the settings in use; a device failure of its
    // measurement settings passes on after the rest is applied.
    void apply_file(const Settings& loaded);

signals:
    void key_bindings_changed(const KeyBindings& bindings);
    void curve_hidden_changed(std::size_t curve, bool hidden);

private:
    SettingsFields _fields_in_use() const;
    void _store_fields(const SettingsFields& fields, Settings& settings) const;

    BenchSession& _session;
    AutoProbe* _auto_probe = nullptr;
    std::vector<SettingsPart*> _parts;
    KeyBindings _key_bindings;
    bool _curve_hidden[2] = {false, false};
    std::unique_ptr<Settings> _loaded;  // read, not yet applied
};

}  // namespace ivora
