// Paths of the fixture files that lie beside the model tests.
#pragma once

#include <string>

inline std::string fixture_path(const std::string& name) {
    const std::string here = __FILE__;
    return here.substr(0, here.find_last_of("/\\") + 1) + "fixtures/" + name;
}
