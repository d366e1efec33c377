// Display names of elements and pins.
#include "model/pin_names.h"

#include "core/errors.h"

namespace ivora {

std::string element_display_name(const Board& board, std::size_t element) {
    const std::optional<std::string>& name = board.elements.at(element).name;
    return name && !name->empty() ? *name : "#" + std::to_string(element + 1);
}

std::string pin_name_on_element(const Element& element, std::size_t pin) {
    const std::optional<std::string>& name = element.pins.at(pin).name;
    return name && !name->empty() ? *name : std::to_string(pin + 1);
}

std::string pin_display_name(const Board& board, const PinLocation& at) {
    return element_display_name(board, at.element) + "." + pin_name_on_element(board.elements.at(at.element), at.pin);
}

std::string pin_display_name(const Board& board, std::size_t number) {
    std::size_t first = 0;
    for (std::size_t element = 0; element < board.elements.size(); ++element) {
        const std::size_t pins = board.elements[element].pins.size();
        if (number < first + pins) return pin_display_name(board, PinLocation{element, number - first});
        first += pins;
    }
    throw LookupError("No pin " + std::to_string(number) + " on a board of " + std::to_string(first) + " pins");
}

}  // namespace ivora
