// Conversion of boards of the earlier Vanta product, in its normal and its
// alternative variant, into board documents. Works on JSON only: whatever the
// conversion does not move, add or remove passes through unchanged.
#pragma once

#include "core/json_io.h"

#include <string>

namespace ivora {

// Returns the converted copy of `source_json`. `version` goes into a document
// that has none; `force_reference` makes a pin's curve its reference when the
// pin has no reference curve of its own. Missing required keys raise KeyError.
Json convert_vanta(const Json& source_json, const std::string& version, bool force_reference = false);

// The alternative variant: renames "number_points" / "number_charge_points"
// to "n_points" / "n_charge_points" in `source_json` itself (through object
// values only), then converts a copy as convert_vanta does.
Json convert_vanta_2(Json& source_json, const std::string& version, bool force_reference = false);

}  // namespace ivora
