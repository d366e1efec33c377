// Hands-free probing over a bench session: every live curve feeds a contact
// detector. A steady curve in write mode becomes the current pin's reference
// and the plan moves on to the next pin, until the last one; in test mode it
// is recorded as the pin's result and the plan moves on to the next untested
// pin with a reference, until none is left. One record per touch: the probe
// must be lifted before the next record, and the plan shows the recorded pin
// until then. An open curve held records a pin only where open is expected:
// in test mode on a pin whose reference cannot be told from the open circuit;
// in write mode after a longer hold over a pin that reads as open but whose
// curve flickers between contact and open, never in the air, so an open pin
// that reads exactly as air is written by key (the status bar says so).
#pragma once

#include "measurement/contact_detector.h"
#include "model/measurement.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace ivora {

class BenchSession;
class IVCComparator;

class AutoProbe : public QObject {
    Q_OBJECT

public:
    // `session` outlives the probe; `comparator` judges whether successive
    // curves agree, apart from the one the session scores with. ValueError
    // for fewer than two steady turns or a negative time.
    AutoProbe(BenchSession& session, std::unique_ptr<IVCComparator> comparator,
              const ContactDetectorParameters& parameters, QObject* parent = nullptr);
    ~AutoProbe() override;

    bool enabled() const { return _enabled; }
    // Switching on forgets the curves seen and allows a record at once.
    void set_enabled(bool enabled);
    const ContactDetectorParameters& parameters() const { return _parameters; }
    // ValueError for fewer than two steady turns or a negative time; the
    // parameters then stay.
    void set_parameters(const ContactDetectorParameters& parameters);

    ContactState state() const;
    // The share of agreeing curves so far, 0 … 1.
    double fill() const;
    // A record was made and the probe has not been lifted since.
    bool waiting_for_lift() const;
    // Seconds left before the open curve held is recorded, while that counts down.
    std::optional<double> open_hold_left() const;
    // The pin recorded last while the plan still shows it: until the lift,
    // after an open pin until the next contact.
    std::optional<int> held_pin() const { return _enabled ? _held : std::nullopt; }

    // Whether a pin's reference cannot be told from the open circuit of its
    // settings: such a pin reads the same as a lifted probe, so holding the
    // probe in the air over it records it. False for a pin without reference.
    // The session's estimate of what the reference can see decides.
    bool open_like(int pin) const;
    // The open-circuit curve of `settings`: the one measured with the probe
    // lifted, or else the one computed from them.
    IVCurve open_curve(const MeasurementSettings& settings) const;
    // Whether the open-circuit curve of `settings` is known: computed, or
    // measured where the computed one cannot stand for it. Until it is, the
    // probe records nothing under them: a lifted probe could read as contact.
    bool open_curve_known(const MeasurementSettings& settings) const;
    // The next live curve is taken as the open-circuit curve of its settings
    // (the probe lifted), for a device whose own capacitance shows in it.
    void measure_open_curve();
    bool measuring_open_curve() const { return _measuring_open; }

    // The state as the operator reads it in the status bar.
    static QString state_text(ContactState state);
    // The status bar's text: the state, the open hold's countdown, the wait
    // for a lift; in write mode with the probe reading open and no hold
    // counting, that an open pin is written by key.
    QString status_text() const;

signals:
    void enabled_changed(bool enabled);
    // State, fill, countdown or the wait for a lift changed with the last curve.
    void state_changed();
    // A pin was recorded; `passed` tells which sound follows (a reference
    // always passes, a suspect pin does not).
    void pin_recorded(int pin, bool passed);
    // Nothing is left to record; the probe has switched itself off.
    void all_pins_recorded();
    // A lifted probe's curve now stands for the open circuit of these settings.
    void open_curve_measured(const MeasurementSettings& settings);

private:
    void _take_curve(const IVCurve& curve, const MeasurementSettings& settings);
    void _follow_settings(const MeasurementSettings& settings);
    // In write or test mode and switched on.
    bool _probing() const;
    void _record(bool open);
    // What follows a record: the sound, the hold on the pin, the next pin.
    void _recorded(int pin, bool open, bool writing);
    // Leaves the recorded pin for the next one once the probe has left it.
    void _follow_lift();
    void _move_on();
    // The open hold the current pin allows.
    OpenHold _open_hold();
    // The pin to go to after a record, or nothing when the walk is done.
    std::optional<int> _next_pin_to_write(int pin) const;
    std::optional<int> _next_pin_to_test(int pin) const;

    BenchSession& _session;
    std::unique_ptr<IVCComparator> _comparator;
    ContactDetectorParameters _parameters;
    std::optional<MeasurementSettings> _settings;
    std::unique_ptr<AutoRecorder> _recorder;  // made with the first curve's settings
    std::vector<std::pair<MeasurementSettings, IVCurve>> _measured_open;
    QElapsedTimer _clock;
    bool _enabled = false;
    bool _measuring_open = false;
    bool _open_unknown = false;  // the live settings' open curve is still to be measured
    std::optional<int> _held;
    std::optional<std::pair<int, bool>> _writing;  // the pin being written, and whether open
    bool _held_open = false;                       // the held pin was recorded by the open hold
    std::optional<int> _next;
    bool _moving_on = false;  // the walk goes to the next pin, not the operator
};

}  // namespace ivora
