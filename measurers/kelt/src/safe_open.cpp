// The safe opening check, the reader of the device configuration file and
// the firmware version masks.
#include "kelt/safe_open.h"

#include "core/logging.h"
#include "core/program_paths.h"
#include "kelt/port_access.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QString>

#include <fstream>
#include <regex>
#include <sstream>
#include <tuple>

namespace ivora {

namespace {

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n\f\v");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n\f\v");
    return text.substr(first, last - first + 1);
}

std::string lower(const std::string& text) {
    return QString::fromStdString(text).toLower().toStdString();
}

// What makes a line of the device configuration unreadable, if anything. A
// line is UTF-8 text without control characters (tabs aside) and without
// byte-order marks (the file may begin with one): two keys that look alike
// in an editor are then the same key, and lower-casing keeps a key whole
// (Qt's UTF-8 decoder drops a mark that begins the text).
std::optional<std::string> unreadable(const std::string& text) {
    if (text.find("\xEF\xBB\xBF") != std::string::npos) return "a byte-order mark";
    for (const unsigned char byte : text) {
        if ((byte < 0x20 && byte != '\t') || byte == 0x7F) return "a control character";
    }
    const QByteArray bytes(text.data(), static_cast<int>(text.size()));
    if (QString::fromUtf8(bytes).toUtf8() != bytes) return "bytes that are not UTF-8 text";
    return std::nullopt;
}

// The one form of a key name, for the keys a document gives and those asked
// for alike; none for a name no document can hold.
std::optional<std::string> key_name(const std::string& key) {
    if (unreadable(key)) return std::nullopt;
    return lower(key);
}

std::string join(const std::vector<std::string>& items) {
    std::string text;
    for (const auto& item : items) text += (text.empty() ? "" : ", ") + item;
    return text;
}

std::string describe(const DeviceMismatch& found) {
    return "controller name \"" + found.controller_name + "\", library version \"" + found.lib_version +
           "\", firmware version \"" + found.firmware_version + "\", firmware masks [" + join(found.firmware_masks) +
           "]";
}

std::string missing_parameter(const std::string& section, const std::string& key) {
    return "Section " + section + " parameter " + key + " not found";
}

// Pre-releases sort before their release: a < b < none.
using VersionKey = std::tuple<long, long, long, int, long>;

std::optional<VersionKey> parse_version(const std::string& text) {
    static const std::regex form(R"(^(\d+)\.(\d+)(?:\.(\d+))?(?:([ab])(\d+))?$)");
    std::smatch match;
    if (!std::regex_match(text, match, form)) return std::nullopt;
    try {
        const long bugfix = match[3].matched ? std::stol(match[3]) : 0;
        const int stage = !match[4].matched ? 2 : match[4] == "a" ? 0 : 1;
        const long pre = match[5].matched ? std::stol(match[5]) : 0;
        return VersionKey{std::stol(match[1]), std::stol(match[2]), bugfix, stage, pre};
    } catch (const std::out_of_range&) {
        return std::nullopt;
    }
}

std::string controller_name_of(const kelt::GetIdentityInformationResponse& identity) {
    std::string name(reinterpret_cast<const char*>(identity.controller_name), sizeof identity.controller_name);
    while (!name.empty() && name.back() == '\0') name.pop_back();
    // One character per byte, whatever the bytes are.
    return QString::fromLatin1(name.data(), static_cast<int>(name.size())).toStdString();
}

std::string firmware_version_of(const kelt::GetIdentityInformationResponse& identity) {
    return std::to_string(identity.firmware_major) + "." + std::to_string(identity.firmware_minor) + "." +
           std::to_string(identity.firmware_bugfix);
}

std::string absolute_config_path(const std::string& path) {
    if (QFileInfo(QString::fromStdString(path)).isAbsolute()) return path;
    return QDir(QString::fromStdString(library_path("measurers")))
        .absoluteFilePath(QString::fromStdString(path))
        .toStdString();
}

// ConfigNotFound or BadConfig (naming the file) for a file that is no device configuration.
DeviceConfig read_config_file(const std::string& path) {
    if (!QFileInfo::exists(QString::fromStdString(path))) throw ConfigNotFound(path);
    try {
        return DeviceConfig::read_file(path);
    } catch (const ValueError& error) {
        throw BadConfig(path + ": " + error.what());
    } catch (const OsError& error) {
        throw BadConfig(error.what());
    }
}

// Runs the chain of checks for one call of open_device_safe.
class OpenChecker {
public:
    OpenChecker(const std::string& uri, const std::string& config_path, const SafeOpenLog& log, bool force_open)
        : _uri(uri), _config_path(absolute_config_path(config_path)), _log(log), _force(force_open) {
        _result.handle = std::make_unique<KeltDeviceHandle>(uri, true);
    }

    SafeOpenResult run() {
        if (open() && read_config() && check_lib_version() && read_identity() && check_name()) check_firmware();
        return std::move(_result);
    }

private:
    // Returns when forcing lets the chain go on past a non-critical failure; raises otherwise.
    template <typename Failure>
    void report(const Failure& failure, bool critical = false) {
        _result.status = false;
        if (_log) {
            _log(2, "Try to open device on port " + _uri + ": " + failure.kind() + ": " + failure.what());
        }
        if (_force && !critical) {
            if (_log) _log(1, "Error occurred, but device will be opened because force_open flag is set to True");
            return;
        }
        close_quietly();
        throw failure;
    }

    // The check's own failure is what the caller must see, not a failing close.
    void close_quietly() {
        try {
            _result.handle->close();
        } catch (const RuntimeError&) {
            qCDebug(ivoraLog) << "Closing" << QString::fromStdString(_uri) << "after a failed check failed too";
        }
    }

    bool open() {
        try {
            _result.handle->open();
        } catch (const RuntimeError&) {
            const auto problem = describe_port_state(check_port(_uri), _uri);
            report(OpenDeviceError("Cannot open the device " + _uri + (problem ? ": " + *problem : "")), true);
        }
        return true;
    }

    bool read_config() {
        try {
            _config = read_config_file(_config_path);
        } catch (const ConfigNotFound& missing) {
            report(missing);
            return false;
        } catch (const BadConfig& bad) {
            report(bad, true);  // nothing to check against, forced or not
        }
        return true;
    }

    bool check_lib_version() {
        _result.lib_version = KeltDeviceHandle::lib_version();
        if (!_config.has_section(*_result.lib_version)) {
            report(BadConfig("Library version " + *_result.lib_version + " not found in config"));
            return false;
        }
        return true;
    }

    bool read_identity() {
        try {
            const kelt::GetIdentityInformationResponse identity = _result.handle->get_identity_information();
            _result.controller_name = controller_name_of(identity);
            _result.firmware_version = firmware_version_of(identity);
        } catch (const RuntimeError& error) {
            report(GINFError(std::string(error.what()) + ginf_note));
            return false;
        } catch (const ValueError& error) {
            report(GINFError(std::string(error.what()) + ginf_note));
            return false;
        }
        return true;
    }

    // With forcing and no configured name there is nothing to compare; the name passes.
    bool check_name() {
        const auto expected = _config.value("Global", "Name");
        if (!expected) {
            report(BadConfig(missing_parameter("Global", "Name")));
            return true;
        }
        if (lower(*_result.controller_name) != lower(*expected)) {
            report(BadControllerName(mismatch()));
            return false;
        }
        return true;
    }

    void check_firmware() {
        bool matched = false;
        for (const auto& [key, mask] : _config.section(*_result.lib_version)) {
            _result.firmware_masks.push_back(mask);
            if (firmware_matches_mask(*_result.firmware_version, mask)) matched = true;
        }
        if (!matched) report(BadFirmwareVersion(mismatch()));
    }

    DeviceMismatch mismatch() const {
        return {*_result.controller_name, *_result.lib_version, *_result.firmware_version, _result.firmware_masks};
    }

    static constexpr const char* ginf_note = " occurred while reading identity information (GINF not implemented?)";

    std::string _uri;
    std::string _config_path;
    const SafeOpenLog& _log;
    bool _force;
    DeviceConfig _config;
    SafeOpenResult _result;
};

}  // namespace

ConfigNotFound::ConfigNotFound(std::string path)
    : ConfigError("Device configuration file not found: " + path), _path(std::move(path)) {}

DeviceMismatchError::DeviceMismatchError(const std::string& problem, DeviceMismatch found)
    : SafeOpenError(problem + ": " + describe(found)), _found(std::move(found)) {}

BadControllerName::BadControllerName(DeviceMismatch found)
    : DeviceMismatchError("Unexpected controller name", std::move(found)) {}

BadFirmwareVersion::BadFirmwareVersion(DeviceMismatch found)
    : DeviceMismatchError("Unsupported firmware version", std::move(found)) {}

DeviceConfig DeviceConfig::parse(const std::string& text) {
    DeviceConfig config;
    std::istringstream lines(text.rfind("\xEF\xBB\xBF", 0) == 0 ? text.substr(3) : text);
    std::string line;
    int number = 0;
    auto fail = [&](const std::string& why) {
        throw ValueError("Device configuration line " + std::to_string(number) + ": " + why);
    };
    while (std::getline(lines, line)) {
        ++number;
        const std::string content = trimmed(line);
        if (const auto problem = unreadable(content)) fail("the line holds " + *problem);
        if (content.empty() || content[0] == '#' || content[0] == ';') continue;
        if (content.front() == '[' && content.back() == ']' && content.size() > 2) {
            const std::string name = content.substr(1, content.size() - 2);
            if (config.has_section(name)) fail("section [" + name + "] is repeated");
            config._sections.emplace_back(name, Section{});
            continue;
        }
        const auto delimiter = content.find_first_of("=:");
        if (delimiter == std::string::npos || delimiter == 0) fail("\"" + content + "\" is not a \"key = value\" line");
        if (config._sections.empty()) fail("\"" + content + "\" comes before any section");
        const std::string key = *key_name(trimmed(content.substr(0, delimiter)));
        Section& section = config._sections.back().second;
        for (const auto& known : section) {
            if (known.first == key) fail("key " + key + " is repeated");
        }
        section.emplace_back(key, trimmed(content.substr(delimiter + 1)));
    }
    return config;
}

DeviceConfig DeviceConfig::read_file(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw OsError("Cannot read the device configuration " + path);
    std::ostringstream text;
    text << file.rdbuf();
    return parse(text.str());
}

bool DeviceConfig::has_section(const std::string& name) const {
    for (const auto& section : _sections) {
        if (section.first == name) return true;
    }
    return false;
}

const DeviceConfig::Section& DeviceConfig::section(const std::string& name) const {
    for (const auto& section : _sections) {
        if (section.first == name) return section.second;
    }
    throw KeyError("Section " + name + " not found");
}

std::optional<std::string> DeviceConfig::value(const std::string& section_name, const std::string& key) const {
    const auto wanted = key_name(key);
    if (!wanted || !has_section(section_name)) return std::nullopt;
    for (const auto& [known, value] : section(section_name)) {
        if (known == *wanted) return value;
    }
    return std::nullopt;
}

bool firmware_matches_mask(const std::string& version, const std::string& mask) {
    const auto firmware = parse_version(version);
    if (!firmware) return false;
    const auto dash = mask.find('-');
    if (dash == std::string::npos) {
        const auto exact = parse_version(mask);
        return exact && *exact == *firmware;
    }
    if (mask.find('-', dash + 1) != std::string::npos) return false;
    const auto low = parse_version(mask.substr(0, dash));
    const auto high = parse_version(mask.substr(dash + 1));
    return low && high && *low <= *firmware && *firmware <= *high;
}

DeviceConfig read_device_config(const std::string& config_path) {
    const std::string path = absolute_config_path(config_path);
    DeviceConfig config = read_config_file(path);
    const std::string version = KeltDeviceHandle::lib_version();
    if (!config.has_section(version)) {
        throw BadConfig(path + ": library version " + version + " not found in config");
    }
    if (!config.value("Global", "Name")) throw BadConfig(path + ": " + missing_parameter("Global", "Name"));
    return config;
}

std::string refusal_reason(const SafeOpenError& error, const std::string& uri) {
    if (dynamic_cast<const OpenDeviceError*>(&error)) {
        const auto problem = describe_port_state(check_port(uri), uri);
        return problem ? *problem : QCoreApplication::translate("t", "Прибор не отвечает").toStdString();
    }
    if (const auto* name = dynamic_cast<const BadControllerName*>(&error)) {
        return QCoreApplication::translate("t", "Подключён другой прибор: %1")
            .arg(QString::fromStdString(name->found().controller_name))
            .toStdString();
    }
    if (const auto* firmware = dynamic_cast<const BadFirmwareVersion*>(&error)) {
        return QCoreApplication::translate("t", "Прошивка прибора %1 не подходит для программы (подходят: %2)")
            .arg(QString::fromStdString(firmware->found().firmware_version),
                 QString::fromStdString(join(firmware->found().firmware_masks)))
            .toStdString();
    }
    if (dynamic_cast<const ConfigError*>(&error)) {
        return QCoreApplication::translate("t", "Неверный файл настройки прибора").toStdString();
    }
    // An identity that cannot be read: the device answers no more than a silent one.
    return QCoreApplication::translate("t", "Прибор не отвечает").toStdString();
}

SafeOpenResult open_device_safe(const std::string& uri, const std::string& config_path, const SafeOpenLog& log,
                                bool force_open) {
    return OpenChecker(uri, config_path, log, force_open).run();
}

}  // namespace ivora
