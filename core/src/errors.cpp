// Error kinds; the thrower's stack is captured cheaply and symbolised on demand.
#include "core/errors.h"

#include <boost/stacktrace.hpp>

#include <sstream>
#include <typeinfo>

namespace ivora {

Error::Error(const std::string& message) : std::runtime_error(message) {
    // Only this constructor's own frame is skipped: the constructors of derived
    // kinds are usually inlined into the thrower, whose frame must stay.
    for (const auto& frame : boost::stacktrace::stacktrace(1, 32)) _frames.push_back(frame.address());
}

std::string Error::trace() const {
    std::ostringstream out;
    int index = 0;
    for (const void* address : _frames) {
        boost::stacktrace::frame frame(address);
        out << "#" << index++ << " " << frame.name();
        const std::string file = frame.source_file();
        if (!file.empty()) out << " at " << file << ":" << frame.source_line();
        out << "\n";
    }
    return out.str();
}

std::string describe_error(const std::exception& error) {
    std::ostringstream out;
    if (const auto* own = dynamic_cast<const Error*>(&error)) {
        out << own->kind() << ": " << own->what();
        const std::string trace = own->trace();
        if (!trace.empty()) out << "\n\nTraceback (most recent call first):\n" << trace;
    } else {
        out << typeid(error).name() << ": " << error.what();
    }
    return out.str();
}

}  // namespace ivora
