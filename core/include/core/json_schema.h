// JSON Schema validation of documents read by the program.
#pragma once

#include "core/json_io.h"

#include <memory>
#include <optional>
#include <string>

namespace valijson {
class Schema;
}

namespace ivora {

// A schema compiled once; each validation then walks only the document.
class CompiledSchema {
public:
    // An invalid schema raises ValueError.
    explicit CompiledSchema(const Json& schema);
    ~CompiledSchema();
    CompiledSchema(const CompiledSchema&) = delete;
    CompiledSchema& operator=(const CompiledSchema&) = delete;

    // The validator's report of the first failures, or nothing when the document is valid.
    std::optional<std::string> validate(const Json& document) const;

private:
    std::unique_ptr<valijson::Schema> _schema;
};

// The schema of a file, read and compiled on first use and kept for the
// rest of the process (schema files ship with the program and do not change).
const CompiledSchema& schema_from_file(const std::string& path);

// One of the file's "definitions" as a schema of its own (its references
// into the other definitions still resolve), compiled once like the file's.
// ValueError when the file has no such definition.
const CompiledSchema& schema_definition_from_file(const std::string& path, const std::string& definition);

// Validates `document` against `schema` (draft 4 to 7 keywords), compiling the schema for this call.
std::optional<std::string> validate_json(const Json& document, const Json& schema);

}  // namespace ivora
