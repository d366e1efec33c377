// JSON Schema validation through valijson on nlohmann documents.
#include "core/json_schema.h"

#include "core/errors.h"

#include <valijson/adapters/nlohmann_json_adapter.hpp>
#include <valijson/schema.hpp>
#include <valijson/schema_parser.hpp>
#include <valijson/validation_results.hpp>
#include <valijson/validator.hpp>

#include <sstream>

namespace ivora {

std::optional<std::string> validate_json(const Json& document, const Json& schema) {
    // valijson's adapter works on the plain nlohmann type; key order does not matter here.
    // Converted node by node rather than through text, which would turn NaN and
    // the infinities into null and make documents with them fail their schema.
    const nlohmann::json plain_schema(schema);
    const nlohmann::json plain_document(document);

    valijson::Schema compiled;
    valijson::SchemaParser parser;
    try {
        parser.populateSchema(valijson::adapters::NlohmannJsonAdapter(plain_schema), compiled);
    } catch (const std::exception& error) {
        throw ValueError(std::string("Invalid JSON schema: ") + error.what());
    }

    valijson::Validator validator;
    valijson::ValidationResults results;
    if (validator.validate(compiled, valijson::adapters::NlohmannJsonAdapter(plain_document), &results))
        return std::nullopt;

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

}  // namespace ivora
