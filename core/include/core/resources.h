// Data files lie beside the program in its working directory (the staging
// folder of the build), under the folder of the subsystem that owns them.
#pragma once

#include <string>

namespace ivora {

// Absolute path of a data file given relative to the working directory,
// e.g. resource_path("model/schema/ufiv.schema.json").
std::string resource_path(const std::string& relative);

}  // namespace ivora
