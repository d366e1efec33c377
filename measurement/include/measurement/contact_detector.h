// Hands-free probing: ContactDetector tells from the stream of live curves
// whether the probe touches a pin and whether the curve has settled, by
// comparing each curve with the open-circuit curve of the present settings
// and with the curves before it; AutoRecorder turns that into one record per
// touch, and records an open curve held long enough only where open is
// expected.
#pragma once

#include "measurement/ivc_comparator.h"
#include "model/measurement.h"

#include <deque>
#include <optional>
#include <vector>

namespace ivora {

enum class ContactState {
    no_contact,  // the curve cannot be told from the open circuit: lifted, or an open pin
    settling,    // touching, but the last curves still differ
    steady,      // the curves of the last K turns and of the minimum steady time agree
};

struct ContactDetectorParameters {
    int steady_turns;                   // K: loop turns whose curves must agree; at least 2
    double steadiness_threshold;        // curves agree when their score is below it
    double open_hold_time;              // seconds an open curve is held over a pin whose reference is open-like
    double min_steady_time = 0.15;      // seconds the agreeing curves must span as well
    double min_lift_time = 0.15;        // seconds without contact (and 2 turns) that count as a lift
    double write_open_hold_time = 5.0;  // seconds an open curve is held before it is written as a reference
};

// ValueError for fewer than two steady turns or a negative time.
void check_detector_parameters(const ContactDetectorParameters& parameters);

// The curve a lifted probe gives under `settings`: the probe sine, one period
// of sampling_rate / frequency points, and no current. Without the device's
// own capacitance; where that shows (at the highest frequencies) a curve
// measured with the probe lifted stands in for it.
IVCurve open_circuit_curve(const MeasurementSettings& settings);
// Whether the computed open-circuit curve cannot stand for these settings:
// above this frequency the device's own capacitance and its few points per
// period make a lifted probe's curve differ from it.
bool open_curve_needs_measuring(const MeasurementSettings& settings);
constexpr int highest_computed_open_frequency = 10000;  // Hz

// Whether a reference cannot be told from the open circuit: it scores below
// the pin's pass threshold against `open_curve`, the open-circuit curve of its
// settings, under the noise amplitude the comparator was given for them. A
// NaN score (the comparator cannot tell) is not open-like.
bool reads_as_open(IVCComparator& comparator, const IVCurve& open_curve, const IVCurve& reference,
                   double pass_threshold);

class ContactDetector {
public:
    // The comparator must outlive the detector. ValueError for fewer than two
    // steady turns or a negative time.
    ContactDetector(IVCComparator& comparator, ContactDetectorParameters parameters, IVCurve open_curve);

    // The open-circuit curve of new settings; the curves seen are forgotten
    // (they were measured under the old ones).
    void set_open_curve(IVCurve open_curve);
    const IVCurve& open_curve() const { return _open_curve; }
    // Takes one live curve measured at `seconds` (any steady clock) and
    // returns the new state.
    ContactState update(const IVCurve& curve, double seconds);
    void reset();

    ContactState state() const { return _state; }
    // How far the newest curves are on the way to steady, 0 … 1: the lesser
    // of the share of K curves and of the minimum time that agree so far.
    double fill() const { return _fill; }
    // Open curves in a row up to the newest, and the time of the first one;
    // nothing while in contact.
    int open_turns() const { return _open_turns; }
    // The newest curve's score against the open-circuit curve.
    double open_score() const { return _open_score; }
    std::optional<double> open_since() const { return _open_since; }

    const ContactDetectorParameters& parameters() const { return _parameters; }

private:
    struct Seen {
        IVCurve curve;
        double seconds;
    };

    bool _agrees(const IVCurve& first, const IVCurve& second) const;
    void _update_contact(const IVCurve& curve, double seconds);

    IVCComparator& _comparator;
    ContactDetectorParameters _parameters;
    IVCurve _open_curve;
    // The curves in contact still needed to judge steadiness, oldest first.
    std::deque<Seen> _window;
    int _open_turns = 0;
    double _open_score = 0.0;
    std::optional<double> _open_since;
    ContactState _state = ContactState::no_contact;
    double _fill = 0.0;
};

// What the open hold may record on the pin at hand.
enum class OpenHold {
    never,     // the pin's reference differs from open: only a contact records it
    expected,  // test mode, the pin's reference is open-like: open_hold_time
    writing,   // write mode: write_open_hold_time over a flickering stretch
};

// Seconds of open curves in a row that end a flickering stretch in write
// mode. At 475 ohm the weak loads that flicker at 100 kHz (10 to 20 kohm)
// read open for at most 0.1 s in a row in nine gaps of ten and 0.4 s in 99 of
// 100; at 100 Hz (8.5 kohm) 0.5 s in nine of ten, and at 10 Hz their contacts
// come seconds apart, so there such pins are mostly written by key. A longer
// gap does not serve: the probe in the air at 100 kHz, against its measured
// open curve, reads as contact in about one turn in a hundred, and with a gap
// of 1 s (0.7 s) those lone curves chained into stretches of 4 s (3.4 s) in
// five minutes of air, close to the 5 s write hold; with 0.5 s the longest
// was 1.5 s.
constexpr double write_flicker_gap = 0.5;
// A contact scoring this many times the steadiness threshold against open is
// firm: a weak load that flickers scores about the threshold itself.
constexpr double firm_contact_factor = 4.0;

enum class Record { none, contact, open };

// One record per touch: a steady curve fires a record; after it the probe
// must be seen lifted (no contact for the minimum lift time and two turns)
// before the next one, so neither a bounce nor a slide's step re-arms it and a
// probe left on a pin never records the next one. An open curve held records
// only as the open hold of the pin at hand allows. In test mode the hold is
// timed from the latest of the lift, the last record and the last contact as
// long as a steady one. In write mode a pure-air stretch never records: the
// hold counts only while the probe rests on a pin that reads as open but
// shows it is there, its curve flickering between contact and open. It runs
// from the start of that flickering stretch, which begins after the lift that
// re-armed the recorder, and ends on a gap of open curves longer than
// write_flicker_gap or on a contact as long as a steady one (that pin reads
// as contact). An open pin that reads exactly as air is written by key.
// After a record the recorder holds the recorded pin (its result stays on
// screen, no open hold counts) until the probe leaves it: until the lift;
// after an open record until a contact. In write mode the written pin
// flickers on, and its contacts may last as long as a steady one: the
// recorder re-arms and lets the pin go only on a contact after a gap longer
// than write_flicker_gap, or on a firm contact (far from open) as long as a
// steady one under the settings the pin was written at.
class AutoRecorder {
public:
    // The comparator must outlive the recorder.
    AutoRecorder(IVCComparator& comparator, ContactDetectorParameters parameters, IVCurve open_curve);

    void set_open_hold(OpenHold hold) { _open_hold = hold; }
    OpenHold open_hold() const { return _open_hold; }
    // Feeds the detector; says whether and how this curve is to be recorded.
    Record update(const IVCurve& curve, double seconds);
    // Allows the next steady curve to record at once (the operator chose a
    // pin by hand); the curves seen are forgotten, and a write-mode open
    // hold needs a flickering stretch again.
    void rearm();

    // A steady curve would be recorded now.
    bool armed() const { return _armed; }
    // The last record's pin is still under the probe.
    bool holding() const { return _holding; }
    // Ends the hold at once: the next pin reads as open like the recorded
    // one, so no contact can come to end it.
    void release() { _holding = false; }
    // The operator wrote or chose a pin by hand: no flickering stretch counts
    // until the probe has left the pin under it (read as open for longer than
    // a flicker gap), so that resting on it never writes the next pin.
    void wait_for_leave();
    // A write took the curves up to `seconds` (its settings search on the
    // pin) with the probe on the pin: that time is no gap. A pin written by
    // its hold is then left under the settings it was saved at, which the
    // detector now has, only on a firm contact that differs from `written`,
    // the curve saved: under settings a search found, the written pin itself
    // may read as a firm contact.
    void resume_after_write(double seconds, std::optional<IVCurve> written);
    // Seconds left before an open hold records, while one counts down; none
    // in write mode while the probe reads as open without flickering: an
    // open pin is then written by key.
    std::optional<double> open_hold_left() const { return _open_hold_left; }
    ContactDetector& detector() { return _detector; }
    const ContactDetector& detector() const { return _detector; }

private:
    std::optional<double> _hold_time() const;
    bool _lifted(double seconds) const;
    Record _update_open(double seconds);
    // Starts or ends the write mode's flickering stretch on a contact curve.
    void _follow_flicker(double seconds, bool held_contact);
    // The write hold's countdown as shown: once the stretch is older than a gap.
    std::optional<double> _shown_write_hold_left(double seconds) const;

    IVCComparator& _comparator;
    ContactDetector _detector;
    OpenHold _open_hold = OpenHold::never;
    bool _armed = true;
    bool _holding = false;
    bool _held_open = false;  // the held record came from the open hold
    std::optional<double> _last_record;
    std::optional<double> _first_seen;  // since switched on or re-armed
    std::optional<double> _last_contact;
    std::optional<double> _last_held_contact;  // the last curve of a contact as long as a steady one
    std::optional<double> _contact_from;       // the first curve of the contact under way
    std::optional<double> _flicker_from;       // the first curve of the flickering stretch under way
    bool _leave_awaited = false;               // no stretch begins before the probe leaves its pin
    bool _rearm_after_gap = false;             // nor does a lift of the minimum time re-arm
    IVCurve _written_open_curve;               // the open curve the last open pin was written against
    std::optional<IVCurve> _written_curve;     // the curve saved for it, once its write said so
    std::optional<double> _firm_from;          // the first curve of the firm contact under way
    int _firm_turns = 0;                       // its curves so far
    int _contact_turns = 0;                    // its curves so far
    std::optional<double> _open_hold_left;
};

}  // namespace ivora
