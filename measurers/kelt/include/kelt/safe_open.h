// The check made before a hardware measurer is used: the device behind an
// address must be the expected controller, with firmware that suits the
// device library present, as the device configuration file "cur.ini" says.
#pragma once

#include "core/errors.h"
#include "kelt/kelt_device_handle.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ivora {

class SafeOpenError : public Error {
public:
    using Error::Error;
    const char* kind() const override { return "SafeOpenError"; }
};

class ConfigError : public SafeOpenError {
public:
    using SafeOpenError::SafeOpenError;
    const char* kind() const override { return "ConfigError"; }
};

class ConfigNotFound : public ConfigError {
public:
    explicit ConfigNotFound(std::string path);
    const std::string& path() const { return _path; }
    const char* kind() const override { return "ConfigNotFound"; }

private:
    std::string _path;
};

class BadConfig : public ConfigError {
public:
    using ConfigError::ConfigError;
    const char* kind() const override { return "BadConfig"; }
};

class OpenDeviceError : public SafeOpenError {
public:
    using SafeOpenError::SafeOpenError;
    const char* kind() const override { return "OpenDeviceError"; }
};

class GINFError : public SafeOpenError {
public:
    using SafeOpenError::SafeOpenError;
    const char* kind() const override { return "GINFError"; }
};

// What a device failing the name or firmware check was found to be.
struct DeviceMismatch {
    std::string controller_name;
    std::string lib_version;
    std::string firmware_version;
    std::vector<std::string> firmware_masks;
};

class DeviceMismatchError : public SafeOpenError {
public:
    DeviceMismatchError(const std::string& problem, DeviceMismatch found);
    const DeviceMismatch& found() const { return _found; }

private:
    DeviceMismatch _found;
};

class BadControllerName : public DeviceMismatchError {
public:
    explicit BadControllerName(DeviceMismatch found);
    const char* kind() const override { return "BadControllerName"; }
};

class BadFirmwareVersion : public DeviceMismatchError {
public:
    explicit BadFirmwareVersion(DeviceMismatch found);
    const char* kind() const override { return "BadFirmwareVersion"; }
};

// An INI document: sections in file order, each with its keys (lower case) in
// file order. Section names are exact, key names without case. Every line is
// UTF-8 text without control characters (tabs aside) and byte-order marks;
// one mark may open the text.
class DeviceConfig {
public:
    using Section = std::vector<std::pair<std::string, std::string>>;

    // ValueError naming the line for a line that is no section head, no
    // "key = value" or "key: value" and no "#" or ";" comment, for a line
    // that breaks the rule above, and for a repeated section or key.
    static DeviceConfig parse(const std::string& text);
    static DeviceConfig read_file(const std::string& path);

    bool has_section(const std::string& name) const;
    const Section& section(const std::string& name) const;  // KeyError when absent
    // A key that breaks the rule above is in no document: none.
    std::optional<std::string> value(const std::string& section, const std::string& key) const;

private:
    std::vector<std::pair<std::string, Section>> _sections;
};

// Whether firmware `version` ("1.2.7") lies in `mask`: one version, or an
// inclusive range "min-max" of two. Malformed masks match nothing.
bool firmware_matches_mask(const std::string& version, const std::string& mask);

// The configuration at `config_path` (relative paths as for open_device_safe)
// read and checked without a device: ConfigNotFound for a missing file,
// BadConfig naming the file for one that cannot be read or parsed, or that
// lacks the section of the loaded library's version or the controller name.
DeviceConfig read_device_config(const std::string& config_path);

// Operator's words for a device refused by open_device_safe (absent, busy,
// another device, unsuitable firmware), in the interface's language.
std::string refusal_reason(const SafeOpenError& error, const std::string& uri);

using SafeOpenLog = std::function<void(int level, const std::string& text)>;

struct SafeOpenResult {
    std::unique_ptr<KeltDeviceHandle> handle;  // open unless the check raised
    bool status = true;                        // true when every check passed
    std::optional<std::string> controller_name;
    std::optional<std::string> lib_version;
    std::optional<std::string> firmware_version;
    std::vector<std::string> firmware_masks;
};

// Opens the device at `uri` and checks it against the configuration at
// `config_path` (relative paths are taken from the staging folder's
// "measurers" directory). A failed check closes the device and raises its
// SafeOpenError, unless `force_open` is set: then it is only logged and the
// open handle is returned with status false. A device that cannot be opened
// always raises OpenDeviceError.
SafeOpenResult open_device_safe(const std::string& uri, const std::string& config_path, const SafeOpenLog& log,
                                bool force_open = false);

}  // namespace ivora
