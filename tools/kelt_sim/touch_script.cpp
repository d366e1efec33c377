// Reading and playing touch scripts.
#include "touch_script.h"

#include <cmath>
#include <sstream>

namespace ivora::kelt_sim {

namespace {

// The whole word as a finite number, or nothing.
std::optional<double> number(const std::string& word) {
    std::size_t used = 0;
    try {
        const double value = std::stod(word, &used);
        if (used == word.size() && std::isfinite(value)) return value;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

TouchStep parse_step(const std::vector<std::string>& words) {
    const auto fail = [](const std::string& why) -> TouchStep { throw std::invalid_argument(why); };
    if (words.size() < 2 || words.size() > 3)
        return fail("expected \"<load> [<value>] <seconds>\" or \"lift <seconds>\"");
    TouchStep step;
    if (words[0] != "lift") {
        step.load = load_from_name(words[0]);
        if (!step.load) return fail("unknown load " + words[0]);
    }
    const bool takes_value = step.load == Load::resistor || step.load == Load::capacitor;
    if (words.size() == 3 && !takes_value) return fail(words[0] + " takes no value");
    const auto seconds = number(words.back());
    if (!seconds || *seconds <= 0) return fail("bad duration " + words.back());
    step.seconds = *seconds;
    if (step.load) step.value = default_value(*step.load);
    if (words.size() == 3) {
        const auto value = number(words[1]);
        if (!value || *value <= 0) return fail("bad value " + words[1]);
        step.value = *value;
    }
    return step;
}

}  // namespace

std::optional<Load> load_from_name(const std::string& name) {
    if (name == "resistor") return Load::resistor;
    if (name == "capacitor") return Load::capacitor;
    if (name == "diode") return Load::diode;
    if (name == "open") return Load::open;
    if (name == "short") return Load::short_circuit;
    return std::nullopt;
}

double default_value(Load load) {
    return load == Load::capacitor ? 1e-6 : 1000.0;
}

std::vector<TouchStep> parse_touch_script(const std::string& text) {
    std::vector<TouchStep> script;
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        std::istringstream stream(line);
        std::vector<std::string> words;
        for (std::string word; stream >> word;) words.push_back(word);
        if (words.empty() || words[0][0] == '#') continue;
        try {
            script.push_back(parse_step(words));
        } catch (const std::invalid_argument& error) {
            throw std::invalid_argument("line " + std::to_string(number) + ": " + error.what());
        }
    }
    return script;
}

std::optional<StepAt> step_at(const std::vector<TouchStep>& script, double elapsed) {
    double end = 0;
    for (std::size_t index = 0; index < script.size(); ++index) {
        end += script[index].seconds;
        if (elapsed < end) return StepAt{index, &script[index]};
    }
    return std::nullopt;
}

}  // namespace ivora::kelt_sim
