// What the plot and the big score show. Usually the loop's live curve, the
// reference or second probe beside it, and their score. After the hands-free
// probe records a pin, and for as long as it holds that pin on the plan (until
// the probe is lifted, after an open record until the next contact), they
// show the pin's result as recorded: the recorded curve against the pin's
// reference with the recorded score, frozen, so that the operator reads the
// verdict of the touch just made; the live curve stays beside them, to be
// drawn faintly, so that the lift can be seen.
#pragma once

#include "model/measurement.h"

#include <QObject>

#include <optional>

namespace ivora {

class AutoProbe;
class BenchSession;

class DisplayedCurves : public QObject {
    Q_OBJECT

public:
    // `session` outlives the object.
    explicit DisplayedCurves(BenchSession& session, QObject* parent = nullptr);

    // Shows `probe`'s records while it holds them; `probe` outlives the object.
    void follow(AutoProbe& probe);

    // Curve A: the live curve, or the recorded one while held.
    const std::optional<IVCurve>& test_curve() const;
    // Curve B: the reference or the second probe, or the held pin's reference.
    const std::optional<IVCurve>& reference_curve() const;
    // The live score, or the recorded one while held (none in write mode,
    // where the recorded curve is the reference itself).
    std::optional<double> score() const;
    // The pin whose result is held on screen.
    std::optional<int> held_pin() const;
    // The live curve while a result is held; nothing otherwise (it is curve A then).
    const std::optional<IVCurve>& live_curve() const;

signals:
    // What is shown changed; `settings` are those of the curves shown.
    void changed(const MeasurementSettings& settings);

private:
    struct Held {
        int pin;
        std::optional<IVCurve> recorded;
        std::optional<IVCurve> reference;
        std::optional<double> score;
        MeasurementSettings settings;
    };

    void _follow_hold();
    std::optional<Held> _held_result(int pin) const;

    BenchSession& _session;
    AutoProbe* _probe = nullptr;
    std::optional<Held> _held;
    std::optional<MeasurementSettings> _live_settings;
};

}  // namespace ivora
