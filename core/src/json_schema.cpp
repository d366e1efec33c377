// JSON Schema validation through valijson, directly on the program's documents.
#include "core/json_schema.h"

#include "core/errors.h"

// valijson's adapter is written for nlohmann::json, whose objects are sorted
// maps. Naming our ordered type nlohmann::json inside valijson::adapters
// makes the same adapter walk our documents in place: no converted copy of
// the document (the size of the file again) for every validation.
namespace valijson::adapters::nlohmann {
using json = ::ivora::Json;
}

#include <valijson/adapters/nlohmann_json_adapter.hpp>
#include <valijson/schema.hpp>
#include <valijson/schema_parser.hpp>
#include <valijson/validation_results.hpp>
#include <valijson/validator.hpp>

#include <map>
#include <mutex>
#include <sstream>

namespace ivora {

namespace {

std::string failure_report(valijson::ValidationResults& results) {
    std::ostringstream report;
    valijson::ValidationResults::Error error;
    bool first = true;
    while (results.popError(error)) {
        if (!first) report << "; ";
        first = false;
        std::string context;
        for (const auto& part : error.context) context += part;
        report << error.description << " (at " << context << ")";
    }
    return report.str();
}

}  // namespace

CompiledSchema::CompiledSchema(const Json& schema) : _schema(std::make_unique<valijson::Schema>()) {
    valijson::SchemaParser parser;
    try {
        parser.populateSchema(valijson::adapters::NlohmannJsonAdapter(schema), *_schema);
    } catch (const std::exception& error) {
        throw ValueError(std::string("Invalid JSON schema: ") + error.what());
    }
}

CompiledSchema::~CompiledSchema() = default;

std::optional<std::string> CompiledSchema::validate(const Json& document) const {
    valijson::Validator validator;
    valijson::ValidationResults results;
    if (validator.validate(*_schema, valijson::adapters::NlohmannJsonAdapter(document), &results)) return std::nullopt;
    return failure_report(results);
}

namespace {

// Compiled schemas by file and definition ("" for the whole file).
const CompiledSchema& compiled_schema(const std::string& path, const std::string& definition) {
    static std::mutex mutex;
    static std::map<std::pair<std::string, std::string>, std::unique_ptr<CompiledSchema>> compiled;
    const std::lock_guard<std::mutex> lock(mutex);
    std::unique_ptr<CompiledSchema>& entry = compiled[{path, definition}];
    if (entry) return *entry;
    Json schema = read_json_file(path);
    if (!definition.empty()) {
        const auto definitions = schema.find("definitions");
        if (definitions == schema.end() || !definitions->contains(definition))
            throw ValueError("The schema " + path + " has no definition '" + definition + "'");
        schema = Json{{"$ref", "#/definitions/" + definition}, {"definitions", std::move(*definitions)}};
    }
    entry = std::make_unique<CompiledSchema>(schema);
    return *entry;
}

}  // namespace

const CompiledSchema& schema_from_file(const std::string& path) {
    return compiled_schema(path, "");
}

const CompiledSchema& schema_definition_from_file(const std::string& path, const std::string& definition) {
    return compiled_schema(path, definition);
}

std::optional<std::string> validate_json(const Json& document, const Json& schema) {
    return CompiledSchema(schema).validate(document);
}

}  // namespace ivora
