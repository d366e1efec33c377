// Error kinds of the whole program. Device failures are RuntimeError or OsError;
// ValueError reports invalid arguments or data and is never a device error.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace ivora {

// Base of every error kind; what() is the message. The return addresses of the
// thrower are kept so that the start-up error window can show where it happened;
// they are turned into text only when asked for.
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message = {});
    std::string trace() const;
    // Name of the most derived kind, e.g. "ValueError".
    virtual const char* kind() const { return "Error"; }

private:
    std::vector<const void*> _frames;
};

#define IVORA_ERROR_KIND(Name, Base)                        \
    class Name : public Base {                              \
    public:                                                 \
        using Base::Base;                                   \
        const char* kind() const override { return #Name; } \
    }

IVORA_ERROR_KIND(RuntimeError, Error);
IVORA_ERROR_KIND(NotImplementedError, RuntimeError);
IVORA_ERROR_KIND(OsError, Error);
IVORA_ERROR_KIND(ValueError, Error);
IVORA_ERROR_KIND(LookupError, Error);
IVORA_ERROR_KIND(KeyError, LookupError);
// A refusal whose message is already in the operator's words (translated):
// a warning box shows it as it is, where any other error's message, a
// library's or device's own wording, goes under the box's details.
IVORA_ERROR_KIND(OperatorError, ValueError);

// A measurer that has lost its device: the device is gone, silent, answers
// with errors, or refuses or lacks a call that measuring needs. what() names
// the call and its result code for the log; reason() says in the operator's
// words (translated) what happened, e.g. "The device does not answer".
class DeviceLostError : public RuntimeError {
public:
    DeviceLostError(const std::string& message, std::string reason)
        : RuntimeError(message), _reason(std::move(reason)) {}
    const std::string& reason() const { return _reason; }
    const char* kind() const override { return "DeviceLostError"; }

private:
    std::string _reason;
};

// "Kind: message" followed by the trace where one is known.
std::string describe_error(const std::exception& error);

}  // namespace ivora
