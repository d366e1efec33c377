// Why the serial port of a device address cannot serve right now, told in the
// operator's words: absent, not permitted, or held by another program. The
// stand-in library opens ports exclusively (TIOCEXCL and an advisory flock),
// so a port that another program holds shows as busy here.
#pragma once

#include <optional>
#include <string>

namespace ivora {

enum class PortState { usable, absent, no_permission, busy };

struct PortCheck {
    PortState state = PortState::usable;
    std::string group;  // for no_permission: the group that owns the port
};

// Checks the port of a "com://<path>" address by opening it briefly; a port
// that this process itself holds open and locked shows as busy. Addresses of
// other forms, and other systems than Linux, are reported usable.
PortCheck check_port(const std::string& url);

// The operator text for a state, translated; nothing for a usable port.
std::optional<std::string> describe_port_state(const PortCheck& check, const std::string& url);

}  // namespace ivora
