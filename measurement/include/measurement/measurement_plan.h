// A board seen as the series of pins the operator walks through: every pin of
// every element in order, numbered from 0, with a current pin. The plan is
// itself the board that gets saved; the series refers to the board's own pins.
// The board is held once: no copy of it is kept to go back to.
#pragma once

#include "measurers/iv_measurer_base.h"
#include "model/board.h"

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ivora {

class MeasurementPlan : public Board {
public:
    // Takes over the board's elements and image. `measurer` (not owned) is the
    // one whose last curve and settings become references.
    MeasurementPlan(Board board, IVMeasurerBase* measurer);

    IVMeasurerBase* measurer;

    int get_current_index() const { return _current_pin_index; }
    // The current pin of the board. ValueError "Plan has no pins" on a board
    // without pins.
    Pin& get_current_pin();
    const Pin& get_current_pin() const;

    // Appends the pin to the last element (creating one on a board without
    // elements) and makes it current.
    void append_pin(Pin pin);
    // Where pin `number` sits: its element and its place on the element.
    // ValueError "Pin {n} does not exists" outside the series.
    struct PinPlace {
        std::size_t element;
        std::size_t index;
    };
    PinPlace place_of(int number) const;
    // Removes pin `number` from its element (the element stays, even when
    // empty) and returns it; the current pin keeps its number while there is one.
    Pin take_pin(int number);
    // Puts `pin` back at `place` and makes it current; ValueError outside the board.
    void insert_pin(PinPlace place, Pin pin);
    // The number of the pin at `place`.
    int number_of(PinPlace place) const;
    // Puts `element` in at `index` among the elements (ValueError past the
    // end); its first pin becomes current, else the current pin keeps its number.
    void insert_element(std::size_t index, Element element);
    // Removes element `index` with its pins and returns it (ValueError outside
    // the board); the current pin keeps its number while there is one.
    Element take_element(std::size_t index);

    // Cycle through the series; no-ops on a plan without pins.
    void go_next_pin();
    void go_prev_pin();
    // ValueError "Pin {n} does not exists" outside the series; the current
    // pin stays then.
    void go_pin(int pin_number);

    // The measurer's last curve with a copy of its settings as a reference,
    // naming the measurer that took it when given (so that a curve of the
    // same unit is later scored as one channel). The plan is not changed:
    // storing it is an edit of its own. Measurer errors pass through unchanged.
    Measurement last_measurement_as_reference(std::optional<std::string> recorded_with = std::nullopt) const;
    // `curve`, measured under `settings`, as a reference.
    static Measurement make_reference(IVCurve curve, MeasurementSettings settings,
                                      std::optional<std::string> recorded_with = std::nullopt);

    // Every pin of the series with its number, from 0 upward.
    std::vector<std::pair<int, Pin*>> all_pins_iterator();
    std::vector<std::pair<int, const Pin*>> all_pins_iterator() const;

    std::size_t pin_count() const { return _all_pins.size(); }

private:
    struct PinLocation {
        std::size_t element;
        std::size_t pin;
    };

    void _build_series();
    // `number` within the series (0 on a plan without pins).
    int _clamped(int number) const;
    Pin& _pin_at(std::size_t number);
    const Pin& _pin_at(std::size_t number) const;

    // Locations rather than pointers: appending to an element's pin list may
    // move its pins in memory.
    std::vector<PinLocation> _all_pins;
    int _current_pin_index = 0;
};

}  // namespace ivora
