// What start-up needs for hardware measurers: building them from "com:"
// addresses, and ordering two measurers by their place in the USB hub tree
// so that the same physical device is "test" whatever order they were typed.
#pragma once

#include "kelt/iv_measurer_kelt10.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ivora {

enum class HostOs { Linux, Windows, Other };
HostOs host_os();

// The port name inside a device address: "com:///dev/<port>" on Linux,
// "com:\\.\<port>" (any one character between the slashes) on Windows,
// nothing on other systems or for other forms.
std::optional<std::string> get_port(const std::string& url, HostOs os = host_os());

struct SerialPortDescription {
    std::string device;  // system location, e.g. /dev/ttyACM0
    std::string hwid;    // hardware description; "LOCATION=<usb path>" for USB ports
};

// The USB interface (such as "1-1.2:1.0": bus, port path, configuration and
// interface) that the tty `port_name` hangs on, found by walking up from its
// device node in the sysfs tree at `sysfs_root`; nothing for a port on no USB
// interface or without a node.
std::optional<std::string> usb_interface_of_tty(const std::string& port_name, const std::string& sysfs_root = "/sys");

// The serial ports of the system in the order it lists them.
std::vector<SerialPortDescription> list_serial_ports();

// The text after "LOCATION=" of the first listed port whose device contains
// the address's port name; nothing without port name or match. ValueError
// "No hub found in <hwid>" for a matched port without a location.
std::optional<std::string> find_address_in_usb_hubs_tree(const std::string& url);
std::optional<std::string> find_address_in_usb_hubs_tree(const std::string& url,
                                                         const std::vector<SerialPortDescription>& ports,
                                                         HostOs os = host_os());

// Indices that put `urls` in USB address order (a stable sort of the texts),
// or the identity when any address is unknown.
std::vector<std::size_t> usb_order(const std::vector<std::string>& urls, bool reverse,
                                   const std::vector<SerialPortDescription>& ports, HostOs os = host_os());

// Measurers (any pointer-like type with `->url`) ordered by USB address.
template <typename MeasurerPtr>
std::vector<MeasurerPtr> sort_devices_by_usb_numbers(std::vector<MeasurerPtr> measurers, bool reverse,
                                                     const std::vector<SerialPortDescription>& ports,
                                                     HostOs os = host_os()) {
    std::vector<std::string> urls;
    for (const auto& measurer : measurers) urls.push_back(measurer->url);
    std::vector<MeasurerPtr> sorted;
    for (std::size_t index : usb_order(urls, reverse, ports, os)) sorted.push_back(std::move(measurers[index]));
    return sorted;
}

template <typename MeasurerPtr>
std::vector<MeasurerPtr> sort_devices_by_usb_numbers(std::vector<MeasurerPtr> measurers, bool reverse = false) {
    return sort_devices_by_usb_numbers(std::move(measurers), reverse, list_serial_ports());
}

// The hardware measurer for a command-line description containing "com:":
// the address unchanged, the "cur.ini" of device_config_path(), deferred opening.
std::unique_ptr<IVMeasurerKelt10> create_hardware_measurer(const std::string& url);

}  // namespace ivora
