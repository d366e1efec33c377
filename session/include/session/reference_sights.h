// What the references of the session's test run can see
// (measurement/resolution.h), for the results table, the report, the status
// bar and the auto probe alike. An estimate costs some ten comparisons, so
// each is made once per reference and kept while the reference (curve and
// settings), the pin's pass threshold and the open curve of its settings
// stay the same; anything else changed makes it again on the next ask.
#pragma once

#include "measurement/resolution.h"
#include "model/measurement.h"

#include <QObject>

#include <functional>
#include <optional>
#include <vector>

namespace ivora {

class BenchSession;

class ReferenceSights : public QObject {
    Q_OBJECT

public:
    // The open-circuit curve to judge references of some settings by.
    using OpenCurves = std::function<IVCurve(const MeasurementSettings&)>;

    // Scores with the session loop's comparator and product; `session`
    // outlives the sights.
    explicit ReferenceSights(const BenchSession& session, QObject* parent = nullptr);

    // What the pin's reference can see; nothing for a pin without reference
    // or outside the plan. Estimated on the first ask, then kept.
    std::optional<Resolution> of(int pin) const;
    // The pins whose reference is blind, open-like or short-like, by number.
    std::vector<int> blind_pins() const;

    // Where the open curves come from (the computed ones until set): the auto
    // probe's measured ones where it has them.
    void set_open_curves(OpenCurves curves);
    // The open curve of these settings changed: their estimates are made again.
    void forget(const MeasurementSettings& settings);

signals:
    // Estimates may differ for reasons the session does not report (an open
    // curve measured): views ask again.
    void changed();

private:
    struct Entry {
        Measurement reference;
        double pass_threshold;
        Resolution resolution;
    };

    const BenchSession& _session;
    OpenCurves _open_curves;
    mutable std::vector<std::optional<Entry>> _entries;  // by pin
};

}  // namespace ivora
