// JSON Schema validation of documents read by the program.
#pragma once

#include "core/json_io.h"

#include <optional>
#include <string>

namespace ivora {

// Validates `document` against `schema` (draft 4 to 7 keywords). Returns the
// validator's report of the first failures, or nothing when the document is valid.
std::optional<std::string> validate_json(const Json& document, const Json& schema);

}  // namespace ivora
