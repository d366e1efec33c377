// Hands-free probing over a bench session: every live curve feeds a contact
// detector. A steady curve in write mode becomes the current pin's reference
// and the plan moves on to the next pin, until the last one; in test mode it
// is recorded as the pin's result and the plan moves on to the next untested
// pin with a reference, until none is left. One record per touch: the probe
// must be lifted before the next record.
#pragma once

#include "measurement/contact_detector.h"
#include "model/measurement.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace ivora {

class BenchSession;
class IVCComparator;

class AutoProbe : public QObject {
    Q_OBJECT

public:
    // `session` outlives the probe; `comparator` judges whether successive
    // curves agree, apart from the one the session scores with. ValueError
    // for fewer than two steady turns.
    AutoProbe(BenchSession& session, std::unique_ptr<IVCComparator> comparator,
              const ContactDetectorParameters& parameters, QObject* parent = nullptr);
    ~AutoProbe() override;

    bool enabled() const { return _enabled; }
    // Switching on forgets the curves seen and allows a record at once.
    void set_enabled(bool enabled);
    const ContactDetectorParameters& parameters() const { return _parameters; }
    // ValueError for fewer than two steady turns; the parameters then stay.
    void set_parameters(const ContactDetectorParameters& parameters);

    ContactState state() const;
    // The share of agreeing curves so far, 0 … 1.
    double fill() const;
    // A record was made and the probe has not been lifted since.
    bool waiting_for_lift() const;

    // The state as the operator reads it in the status bar.
    static QString state_text(ContactState state);

signals:
    void enabled_changed(bool enabled);
    // State, fill or the wait for a lift changed with the last curve.
    void state_changed();
    // A pin was recorded; `passed` tells which sound follows (a reference
    // always passes, a suspect pin does not).
    void pin_recorded(int pin, bool passed);
    // Nothing is left to record; the probe has switched itself off.
    void all_pins_recorded();

private:
    void _take_curve(const IVCurve& curve, const MeasurementSettings& settings);
    void _follow_settings(const MeasurementSettings& settings);
    // In write or test mode and switched on.
    bool _probing() const;
    void _record();
    // The pin to go to after a record, or nothing when the walk is done.
    std::optional<int> _next_pin_to_write(int pin) const;
    std::optional<int> _next_pin_to_test(int pin) const;

    BenchSession& _session;
    std::unique_ptr<IVCComparator> _comparator;
    ContactDetectorParameters _parameters;
    std::optional<MeasurementSettings> _settings;
    std::unique_ptr<AutoRecorder> _recorder;  // made with the first curve's settings
    QElapsedTimer _clock;
    bool _enabled = false;
};

}  // namespace ivora
