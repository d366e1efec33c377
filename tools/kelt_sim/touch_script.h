// Scripted touches of the probe for kelt-sim --script: the probe rests on a
// load for a while, or is lifted. The text has one step per line:
//   <load> [<value>] <seconds>    the probe on a load (resistor, capacitor,
//                                 diode, open or short; the value in ohms or
//                                 farads, for resistor and capacitor only)
//   lift <seconds>                the probe in the air
// Blank lines and lines starting with "#" are skipped.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace ivora::kelt_sim {

enum class Load { resistor, capacitor, diode, open, short_circuit };
std::optional<Load> load_from_name(const std::string& name);
// Ohms of a resistor or farads of a capacitor when none is given.
double default_value(Load load);

struct TouchStep {
    std::optional<Load> load;  // nothing while lifted
    double value = 0;
    double seconds = 0;
};

// std::invalid_argument naming the line for a step that does not parse.
std::vector<TouchStep> parse_touch_script(const std::string& text);

// The step under way `elapsed` seconds after the start, with its index; none
// after the last step (the probe then stays lifted).
struct StepAt {
    std::size_t index;
    const TouchStep* step;
};
std::optional<StepAt> step_at(const std::vector<TouchStep>& script, double elapsed);

}  // namespace ivora::kelt_sim
