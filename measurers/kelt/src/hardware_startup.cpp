// Hardware measurers at start-up: ports from device addresses, USB locations
// of the system's serial ports and the ordering of two measurers.
#include "kelt/hardware_startup.h"

#include "core/errors.h"
#include "core/program_paths.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSerialPortInfo>

#include <algorithm>
#include <numeric>

namespace ivora {

namespace {

// The sysfs name of a USB interface, such as 1-1.2:1.0: bus, port path, configuration and interface.
const QRegularExpression usb_interface_name(QStringLiteral("^\\d+-[\\d.]+:\\d+\\.\\d+$"));

std::optional<std::string> usb_location(const QSerialPortInfo& port) {
#if defined(__linux__)
    return usb_interface_of_tty(port.portName().toStdString());
#else
    (void)port;
    return std::nullopt;
#endif
}

std::string hardware_description(const QSerialPortInfo& port) {
    if (!port.hasVendorIdentifier() || !port.hasProductIdentifier()) return "n/a";
    QString text = QStringLiteral("USB VID:PID=%1:%2")
                       .arg(port.vendorIdentifier(), 4, 16, QLatin1Char('0'))
                       .arg(port.productIdentifier(), 4, 16, QLatin1Char('0'))
                       .toUpper();
    if (!port.serialNumber().isEmpty()) text += QStringLiteral(" SER=") + port.serialNumber();
    std::string description = text.toStdString();
    if (const auto location = usb_location(port)) description += " LOCATION=" + *location;
    return description;
}

}  // namespace

std::optional<std::string> usb_interface_of_tty(const std::string& port_name, const std::string& sysfs_root) {
    const QString root = QFileInfo(QString::fromStdString(sysfs_root)).canonicalFilePath();
    QString path = QFileInfo(QStringLiteral("%1/class/tty/%2/device").arg(root, QString::fromStdString(port_name)))
                       .canonicalFilePath();
    // The walk stays inside the tree; a link out of it ends the search.
    while (path.startsWith(root + QLatin1Char('/'))) {
        const QString name = QFileInfo(path).fileName();
        if (usb_interface_name.match(name).hasMatch()) return name.toStdString();
        path = QFileInfo(path).path();
    }
    return std::nullopt;
}

HostOs host_os() {
#if defined(_WIN32)
    return HostOs::Windows;
#elif defined(__linux__)
    return HostOs::Linux;
#else
    return HostOs::Other;
#endif
}

std::optional<std::string> get_port(const std::string& url, HostOs os) {
    static const QRegularExpression linux_form(QStringLiteral("^com:///dev/(?<port>.+)$"));
    static const QRegularExpression windows_form(QStringLiteral("^com:\\\\\\\\.\\\\(?<port>.+)$"));
    const QRegularExpression* form = os == HostOs::Linux     ? &linux_form
                                     : os == HostOs::Windows ? &windows_form
                                                             : nullptr;
    if (!form) return std::nullopt;
    const QRegularExpressionMatch match = form->match(QString::fromStdString(url));
    if (!match.hasMatch()) return std::nullopt;
    return match.captured(QStringLiteral("port")).toStdString();
}

std::vector<SerialPortDescription> list_serial_ports() {
    std::vector<SerialPortDescription> ports;
    for (const QSerialPortInfo& port : QSerialPortInfo::availablePorts()) {
        ports.push_back({port.systemLocation().toStdString(), hardware_description(port)});
    }
    return ports;
}

std::optional<std::string> find_address_in_usb_hubs_tree(const std::string& url) {
    return find_address_in_usb_hubs_tree(url, list_serial_ports());
}

std::optional<std::string> find_address_in_usb_hubs_tree(const std::string& url,
                                                         const std::vector<SerialPortDescription>& ports, HostOs os) {
    const auto port_name = get_port(url, os);
    if (!port_name) return std::nullopt;
    for (const SerialPortDescription& port : ports) {
        if (port.device.find(*port_name) == std::string::npos) continue;
        static const std::string marker = "LOCATION=";
        const auto at = port.hwid.find(marker);
        if (at == std::string::npos) throw ValueError("No hub found in " + port.hwid);
        return port.hwid.substr(at + marker.size());
    }
    return std::nullopt;
}

std::vector<std::size_t> usb_order(const std::vector<std::string>& urls, bool reverse,
                                   const std::vector<SerialPortDescription>& ports, HostOs os) {
    std::vector<std::size_t> order(urls.size());
    std::iota(order.begin(), order.end(), 0);
    // Every address is computed first, so that a port without a location fails
    // start-up even when another measurer (a virtual one) has no address.
    std::vector<std::optional<std::string>> found;
    for (const std::string& url : urls) found.push_back(find_address_in_usb_hubs_tree(url, ports, os));
    std::vector<std::string> addresses;
    for (const auto& address : found) {
        if (!address) return order;
        addresses.push_back(*address);
    }
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return reverse ? addresses[b] < addresses[a] : addresses[a] < addresses[b];
    });
    return order;
}

std::unique_ptr<IVMeasurerKelt10> create_hardware_measurer(const std::string& url) {
    return std::make_unique<IVMeasurerKelt10>(url, "", device_config_path(), true);
}

}  // namespace ivora
