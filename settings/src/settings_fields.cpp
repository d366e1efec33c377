// Text form of the threshold fields.
#include "settings/settings_fields.h"

#include "core/errors.h"
#include "core/number_format.h"

namespace ivora {

QString threshold_to_text(double threshold) {
    return QString::number(static_cast<long long>(round_half_even(threshold * 100.0))) + "%";
}

double threshold_from_text(const QString& text) {
    QString percent = text;
    if (percent.endsWith('%')) percent.chop(1);
    if (percent.isEmpty()) return 0.0;
    bool ok = false;
    const int value = percent.toInt(&ok);
    if (!ok) throw ValueError("Threshold \"" + text.toStdString() + "\" is not a whole percentage");
    return value / 100.0;
}

std::optional<double> optional_threshold_from_text(const QString& text) {
    if (text.isEmpty()) return std::nullopt;
    return threshold_from_text(text);
}

double shown_threshold(double threshold) {
    return threshold_from_text(threshold_to_text(threshold));
}

}  // namespace ivora
