// Hands-free probing: ContactDetector tells from the stream of live curves
// whether the probe touches a pin and whether the curve has settled;
// AutoRecorder turns that into one record per touch.
#pragma once

#include "measurement/ivc_comparator.h"
#include "model/measurement.h"

#include <deque>
#include <optional>
#include <vector>

namespace ivora {

enum class ContactState {
    no_contact,  // an open-circuit curve: the probe is lifted or the pin is open
    settling,    // touching, but the last curves still differ
    steady,      // the last curves agree, or an open curve was held long enough
};

struct ContactDetectorParameters {
    int steady_turns;             // K: loop turns whose curves must agree; at least 2
    double steadiness_threshold;  // curves agree when their score is below it
    double open_hold_time;        // seconds an open curve is held before it counts as steady
};

class ContactDetector {
public:
    // The comparator must outlive the detector. ValueError for fewer than two
    // steady turns.
    ContactDetector(IVCComparator& comparator, ContactDetectorParameters parameters,
                    const MeasurementSettings& settings);

    // Forgets the curves seen (they were measured under other settings) and
    // takes the full-scale current, max_voltage / internal_resistance, that
    // an open curve is judged against.
    void set_measurement_settings(const MeasurementSettings& settings);
    // Takes one live curve measured at `seconds` (any steady clock) and
    // returns the new state.
    ContactState update(const IVCurve& curve, double seconds);
    void reset();

    ContactState state() const { return _state; }
    // The indicator: the share of the K curves that agree so far, or of the
    // hold time an open curve has been held; 1 when steady.
    double fill() const { return _fill; }
    // Whether the steady state comes from an open curve held.
    bool steady_open() const { return _state == ContactState::steady && _open_since; }

    // The probe counts as lifted when the current stays below this share of
    // full scale, and as touching again only above the second share, so that a
    // weak load near the noise does not flicker between the two.
    static constexpr double open_current_share = 0.06;
    static constexpr double contact_current_share = 0.09;

private:
    struct Seen {
        IVCurve curve;
        // agrees[j]: this curve agrees with the one j + 1 turns before it.
        std::vector<bool> agrees;
    };

    bool _is_open(const IVCurve& curve) const;
    void _update_open(double seconds);
    void _update_contact(const IVCurve& curve);
    // How many of the newest curves all agree with each other.
    int _agreeing_run() const;

    IVCComparator& _comparator;
    ContactDetectorParameters _parameters;
    double _full_scale_current = 0.0;
    std::deque<Seen> _window;  // the last K curves in contact, oldest first
    std::optional<double> _open_since;
    ContactState _state = ContactState::no_contact;
    double _fill = 0.0;
};

// One record per touch: a steady curve fires a record; after it the probe
// must be seen lifted (no contact for `lift_turns` turns in a row) before
// the next record, so one touch never records two pins and a probe left on
// a pin never records the next one. An open pin recorded by holding cannot
// be told from a lifted probe, so after it a contact is what allows the next
// record; two open pins in a row need the second one recorded by hand.
class AutoRecorder {
public:
    // The comparator must outlive the recorder.
    AutoRecorder(IVCComparator& comparator, ContactDetectorParameters parameters, const MeasurementSettings& settings);

    // Feeds the detector; true when this curve is to be recorded.
    bool update(const IVCurve& curve, double seconds);
    // Allows the next steady curve to record at once (the operator chose a
    // pin by hand); the curves seen are forgotten.
    void rearm();

    bool armed() const { return _armed; }
    ContactDetector& detector() { return _detector; }
    const ContactDetector& detector() const { return _detector; }

    static constexpr int lift_turns = 2;

private:
    ContactDetector _detector;
    bool _armed = true;
    int _turns_lifted = 0;
    bool _recorded_open = false;
};

}  // namespace ivora
