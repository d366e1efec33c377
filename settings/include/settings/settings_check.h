// Settings values from files checked against what the product offers, before
// anything reaches the device or the window.
#pragma once

#include "core/errors.h"
#include "product/product_base.h"
#include "settings/settings.h"

#include <string>
#include <vector>

namespace ivora {

// Values of a settings file that the product does not offer; the message
// lists every refused key with the values it allows.
IVORA_ERROR_KIND(SettingsValueError, ValueError);

// One line per refused key, e.g. "max_voltage = 7.0 is not offered; allowed:
// 1.2, 3.3, 5.0, 12.0"; empty when every value is allowed. Keys the settings
// leave out are not checked.
std::vector<std::string> settings_value_problems(const Settings& settings, const ProductBase& product);

// Raises SettingsValueError with the problems, also written to the log as warnings.
void check_settings_values(const Settings& settings, const ProductBase& product);

}  // namespace ivora
