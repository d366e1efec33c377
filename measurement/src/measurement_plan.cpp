// The measurement plan: navigation over the board's pin series.
#include "measurement/measurement_plan.h"

#include "core/errors.h"

#include <algorithm>
#include <utility>

namespace ivora {

MeasurementPlan::MeasurementPlan(Board board, IVMeasurerBase* measurer_)
    : Board(std::move(board)), measurer(measurer_) {
    _build_series();
}

void MeasurementPlan::_build_series() {
    _all_pins.clear();
    for (std::size_t element = 0; element < elements.size(); ++element) {
        for (std::size_t pin = 0; pin < elements[element].pins.size(); ++pin) _all_pins.push_back({element, pin});
    }
    _current_pin_index = 0;
}

Pin& MeasurementPlan::_pin_at(std::size_t number) {
    return const_cast<Pin&>(std::as_const(*this)._pin_at(number));
}

const Pin& MeasurementPlan::_pin_at(std::size_t number) const {
    if (number >= _all_pins.size()) throw ValueError("Plan has no pins");
    const PinLocation& location = _all_pins[number];
    // .at(): code that changed `elements` behind the plan's back gets an error, not a wild pointer.
    try {
        return elements.at(location.element).pins.at(location.pin);
    } catch (const std::out_of_range&) {
        throw RuntimeError("The board's pins were changed outside the measurement plan");
    }
}

Pin& MeasurementPlan::get_current_pin() {
    return _pin_at(static_cast<std::size_t>(_current_pin_index));
}

const Pin& MeasurementPlan::get_current_pin() const {
    return const_cast<MeasurementPlan*>(this)->get_current_pin();
}

void MeasurementPlan::append_pin(Pin pin) {
    if (elements.empty()) elements.emplace_back();
    Element& last = elements.back();
    last.pins.push_back(std::move(pin));
    _all_pins.push_back({elements.size() - 1, last.pins.size() - 1});
    _current_pin_index = static_cast<int>(_all_pins.size()) - 1;
}

MeasurementPlan::PinPlace MeasurementPlan::place_of(int number) const {
    if (number < 0 || number >= static_cast<int>(_all_pins.size()))
        throw ValueError("Pin " + std::to_string(number) + " does not exists");
    const PinLocation& location = _all_pins[static_cast<std::size_t>(number)];
    return {location.element, location.pin};
}

int MeasurementPlan::number_of(PinPlace place) const {
    for (std::size_t number = 0; number < _all_pins.size(); ++number) {
        if (_all_pins[number].element == place.element && _all_pins[number].pin == place.index)
            return static_cast<int>(number);
    }
    throw ValueError("No pin at that place of the board");
}

Pin MeasurementPlan::take_pin(int number) {
    const PinPlace place = place_of(number);
    std::vector<Pin>& pins = elements[place.element].pins;
    Pin pin = std::move(pins[place.index]);
    pins.erase(pins.begin() + static_cast<std::ptrdiff_t>(place.index));
    const int current = _current_pin_index;
    _build_series();
    _current_pin_index = _clamped(current);
    return pin;
}

void MeasurementPlan::insert_pin(PinPlace place, Pin pin) {
    if (place.element >= elements.size() || place.index > elements[place.element].pins.size())
        throw ValueError("No such place on the board");
    std::vector<Pin>& pins = elements[place.element].pins;
    pins.insert(pins.begin() + static_cast<std::ptrdiff_t>(place.index), std::move(pin));
    _build_series();
    _current_pin_index = number_of(place);
}

void MeasurementPlan::insert_element(std::size_t index, Element element) {
    if (index > elements.size()) throw ValueError("No such place on the board");
    const bool has_pins = !element.pins.empty();
    const int current = _current_pin_index;
    elements.insert(elements.begin() + static_cast<std::ptrdiff_t>(index), std::move(element));
    _build_series();
    _current_pin_index = has_pins ? number_of({index, 0}) : _clamped(current);
}

Element MeasurementPlan::take_element(std::size_t index) {
    if (index >= elements.size()) throw ValueError("No such element on the board");
    Element element = std::move(elements[index]);
    elements.erase(elements.begin() + static_cast<std::ptrdiff_t>(index));
    const int current = _current_pin_index;
    _build_series();
    _current_pin_index = _clamped(current);
    return element;
}

int MeasurementPlan::_clamped(int number) const {
    return std::clamp(number, 0, std::max(0, static_cast<int>(_all_pins.size()) - 1));
}

void MeasurementPlan::go_next_pin() {
    if (_all_pins.empty()) return;
    _current_pin_index = (_current_pin_index + 1) % static_cast<int>(_all_pins.size());
}

void MeasurementPlan::go_prev_pin() {
    if (_all_pins.empty()) return;
    _current_pin_index = _current_pin_index == 0 ? static_cast<int>(_all_pins.size()) - 1 : _current_pin_index - 1;
}

void MeasurementPlan::go_pin(int pin_number) {
    if (pin_number < 0 || pin_number >= static_cast<int>(_all_pins.size()))
        throw ValueError("Pin " + std::to_string(pin_number) + " does not exists");
    _current_pin_index = pin_number;
}

Measurement MeasurementPlan::last_measurement_as_reference(std::optional<std::string> recorded_with) const {
    if (!measurer) throw RuntimeError("The measurement plan has no measurer");
    IVCurve curve = measurer->get_last_cached_iv_curve();
    return make_reference(std::move(curve), measurer->get_settings(), std::move(recorded_with));
}

Measurement MeasurementPlan::make_reference(IVCurve curve, MeasurementSettings settings,
                                            std::optional<std::string> recorded_with) {
    Measurement reference(std::move(settings), std::move(curve), std::nullopt, std::nullopt, true);
    reference.recorded_with = std::move(recorded_with);
    return reference;
}

std::vector<std::pair<int, Pin*>> MeasurementPlan::all_pins_iterator() {
    std::vector<std::pair<int, Pin*>> pins;
    pins.reserve(_all_pins.size());
    for (std::size_t number = 0; number < _all_pins.size(); ++number)
        pins.emplace_back(static_cast<int>(number), &_pin_at(number));
    return pins;
}

std::vector<std::pair<int, const Pin*>> MeasurementPlan::all_pins_iterator() const {
    std::vector<std::pair<int, const Pin*>> pins;
    pins.reserve(_all_pins.size());
    for (std::size_t number = 0; number < _all_pins.size(); ++number)
        pins.emplace_back(static_cast<int>(number), &_pin_at(number));
    return pins;
}

}  // namespace ivora
