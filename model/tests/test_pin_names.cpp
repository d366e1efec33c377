// Display names of pins: element name or place, pin name or place, both from 1.
#include "core/errors.h"
#include "model/pin_names.h"

#include <gtest/gtest.h>

using namespace ivora;

namespace {

Pin named_pin(std::string name) {
    Pin pin(0, 0);
    pin.name = std::move(name);
    return pin;
}

// U1 with three pins (the second named VCC), an unnamed element, an element
// whose name is empty, and R1 with one pin named by an empty text.
Board board() {
    return Board({Element({Pin(0, 0), named_pin("VCC"), Pin(0, 0)}, std::string("U1")), Element({Pin(0, 0), Pin(0, 0)}),
                  Element({Pin(0, 0)}, std::string("")), Element({named_pin("")}, std::string("R1"))});
}

TEST(PinNames, ElementAndPinByNameOrPlaceCountedFromOne) {
    const Board plan = board();
    const struct {
        std::size_t number;
        PinLocation at;
        const char* name;
    } cases[] = {
        {0, {0, 0}, "U1.1"},                         // first pin of a named element
        {1, {0, 1}, "U1.VCC"}, {2, {0, 2}, "U1.3"},  // last pin of the element
        {3, {1, 0}, "#2.1"},                         // unnamed element: its place among the elements
        {4, {1, 1}, "#2.2"},   {5, {2, 0}, "#3.1"},  // an empty name is no name
        {6, {3, 0}, "R1.1"},                         // last pin of the board, empty pin name
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pin_display_name(plan, c.at), c.name) << c.number;
        EXPECT_EQ(pin_display_name(plan, c.number), c.name) << c.number;
    }
    EXPECT_EQ(element_display_name(plan, 0), "U1");
    EXPECT_EQ(element_display_name(plan, 1), "#2");
    EXPECT_EQ(pin_name_on_element(plan.elements[0], 1), "VCC");
    EXPECT_THROW(pin_display_name(plan, 7), LookupError);
}

}  // namespace
