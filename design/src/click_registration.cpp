// The points of a registration by clicks and their fit.
#include "design/click_registration.h"

#include "core/errors.h"
#include "model/pin_names.h"
#include "model/test_results.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace ivora::design {

ClickRegistration::ClickRegistration(const Board& plan, QSize photo_size)
    : _pixels_per_mm(plan.pixels_per_mm), _photo_size(photo_size) {
    const std::vector<PinLocation> locations = pin_locations(plan);
    for (std::size_t i = 0; i < locations.size(); ++i) {
        const Pin& pin = plan.elements[locations[i].element].pins[locations[i].pin];
        _names.push_back(pin_display_name(plan, locations[i]));
        _places.push_back({pin.x, pin.y});
    }
}

void ClickRegistration::choose(std::size_t pin) {
    if (pin >= _names.size()) throw LookupError("No pin " + std::to_string(pin) + " in the plan");
    _chosen = pin;
}

bool ClickRegistration::click(const Point& pixel) {
    const bool on_photo = pixel.first >= 0 && pixel.second >= 0 && pixel.first < _photo_size.width() &&
                          pixel.second < _photo_size.height();
    if (!_chosen || !on_photo) return false;
    _points.erase(std::remove_if(_points.begin(), _points.end(), [&](const Placed& p) { return p.pin == *_chosen; }),
                  _points.end());
    _points.push_back({*_chosen, pixel});
    _chosen.reset();
    _refit();
    return true;
}

void ClickRegistration::undo_point() {
    if (_points.empty()) return;
    _points.pop_back();
    _refit();
}

void ClickRegistration::_refit() {
    _fit.reset();
    if (_points.size() < 2) return;
    std::vector<Correspondence> pairs;
    for (const Placed& point : _points) pairs.push_back({_places[point.pin], point.pixel});
    try {
        Fit fit = fit_transform(pairs, _points.size() == 2 ? FitKind::similarity : FitKind::affine, false);
        fit.residual_mm = residual_mm(fit, _pixels_per_mm);
        // Points clicked on one spot of the photo squeeze the plan to nothing.
        if (fit.transform.scale() > 1e-3) _fit = fit;
    } catch (const ValueError&) {
        // Points on one spot or line fit nothing; the status says so.
    }
}

QString ClickRegistration::status_text() const {
    if (_points.size() < 2)
        return QCoreApplication::translate(
                   "t", "Точек на фото: %1. Выберите точку в списке и отметьте её место на фото; нужно не меньше двух.")
            .arg(_points.size());
    if (!_fit)
        return QCoreApplication::translate(
                   "t",
                   "Точек на фото: %1. Они лежат слишком близко друг к другу (или на одной прямой): "
                   "отметьте точки подальше друг от друга.")
            .arg(_points.size());
    const QString kind = _points.size() == 2 ? QCoreApplication::translate("t", "сдвиг, поворот, масштаб")
                                             : QCoreApplication::translate("t", "аффинное");
    QString text = QCoreApplication::translate("t", "Точек на фото: %1 (%2). Невязка %3 пикс.")
                       .arg(_points.size())
                       .arg(kind)
                       .arg(_fit->residual_px, 0, 'f', 2);
    if (!std::isnan(_fit->residual_mm))
        text += QCoreApplication::translate("t", " (%1 мм)").arg(_fit->residual_mm, 0, 'f', 3);
    if (_points.size() >= 3)
        text += QCoreApplication::translate("t", ", худшая точка %1 пикс.").arg(_fit->max_residual_px, 0, 'f', 2);
    return text;
}

}  // namespace ivora::design
