// The estimates of what the run's references can see, kept per pin with the
// inputs they were made from.
#include "session/reference_sights.h"

#include "measurement/contact_detector.h"
#include "measurement/test_run.h"
#include "session/bench_loop.h"
#include "session/bench_session.h"

namespace ivora {

ReferenceSights::ReferenceSights(const BenchSession& session, QObject* parent)
    : QObject(parent), _session(session), _open_curves(open_circuit_curve) {}

std::optional<Resolution> ReferenceSights::of(int pin) const {
    const TestRun& run = _session.test_run();
    if (pin < 0 || static_cast<std::size_t>(pin) >= run.pin_count()) return std::nullopt;
    const auto index = static_cast<std::size_t>(pin);
    const auto& reference = run.pin(index).get_reference_measurement();
    if (!reference) return std::nullopt;
    const double pass = run.thresholds_of(index).pass;
    if (_entries.size() != run.pin_count()) _entries.resize(run.pin_count());
    std::optional<Entry>& entry = _entries[index];
    // A pin moved in the plan or given a new reference brings other inputs.
    if (!entry || entry->reference != *reference || entry->pass_threshold != pass) {
        BenchLoop& loop = _session.loop();
        entry = Entry{*reference, pass,
                      estimate_resolution(loop.comparator(), loop.product(), *reference, pass,
                                          _open_curves(reference->settings))};
    }
    return entry->resolution;
}

std::vector<int> ReferenceSights::blind_pins() const {
    std::vector<int> pins;
    const int count = static_cast<int>(_session.test_run().pin_count());
    for (int pin = 0; pin < count; ++pin) {
        if (const auto resolution = of(pin); resolution && is_blind(*resolution)) pins.push_back(pin);
    }
    return pins;
}

void ReferenceSights::set_open_curves(OpenCurves curves) {
    _open_curves = curves ? std::move(curves) : OpenCurves(open_circuit_curve);
    _entries.clear();
    emit changed();
}

void ReferenceSights::forget(const MeasurementSettings& settings) {
    for (std::optional<Entry>& entry : _entries) {
        if (entry && entry->reference.settings == settings) entry.reset();
    }
    emit changed();
}

}  // namespace ivora
