// Hardware measurers at start-up: ports of device addresses, USB locations
// and the ordering of two measurers.
#include "core/errors.h"
#include "core/program_paths.h"
#include "kelt/hardware_startup.h"
#include "kelt_simulator.h"
#include "measurers/iv_measurer_virtual.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace ivora;
using ivora::test_support::KeltSimulator;

namespace {

using Measurers = std::vector<std::shared_ptr<IVMeasurerBase>>;

std::shared_ptr<IVMeasurerBase> measurer_at(const std::string& url, const std::string& name) {
    return std::make_shared<IVMeasurerVirtual>(url, name);
}

std::vector<std::string> names(const Measurers& measurers) {
    std::vector<std::string> result;
    for (const auto& measurer : measurers) result.push_back(measurer->name());
    return result;
}

const std::vector<SerialPortDescription> ports{
    {"/dev/ttyACM10", "USB VID:PID=1234:5678 LOCATION=1-9:1.0"},
    {"/dev/ttyACM1", "USB VID:PID=1234:5678 SER=7 LOCATION=1-2:1.0"},
    {"/dev/ttyACM2", "USB VID:PID=1234:5678 LOCATION=1-10:1.0"},
    {"/dev/ttyS0", "n/a"},
};

}  // namespace

TEST(HardwareStartup, PortNamesFollowTheOperatingSystemsAddressForm) {
    const std::vector<std::tuple<std::string, HostOs, std::optional<std::string>>> cases{
        {"com:///dev/ttyACM0", HostOs::Linux, "ttyACM0"},
        {"com:///dev/serial/by-id/x", HostOs::Linux, "serial/by-id/x"},
        {"com:///dev/", HostOs::Linux, std::nullopt},
        {"com:///tmp/ttyACM0", HostOs::Linux, std::nullopt},
        {"com:\\\\.\\COM3", HostOs::Windows, "COM3"},
        {"com:\\\\?\\COM12", HostOs::Windows, "COM12"},
        {"com:\\\\.\\COM3", HostOs::Linux, std::nullopt},
        {"com:///dev/ttyACM0", HostOs::Windows, std::nullopt},
        {"com:///dev/ttyACM0", HostOs::Other, std::nullopt},
        {"virtual", HostOs::Linux, std::nullopt},
    };
    for (const auto& [url, os, port] : cases) EXPECT_EQ(get_port(url, os), port) << url;
}

TEST(HardwareStartup, AddressIsTheLocationOfTheFirstPortContainingThePortName) {
    EXPECT_EQ(find_address_in_usb_hubs_tree("com:///dev/ttyACM1", ports, HostOs::Linux), "1-9:1.0")
        << "ttyACM1 is part of /dev/ttyACM10, which is listed first";
    EXPECT_EQ(find_address_in_usb_hubs_tree("com:///dev/ttyACM2", ports, HostOs::Linux), "1-10:1.0");
    EXPECT_EQ(find_address_in_usb_hubs_tree("com:///dev/ttyUSB0", ports, HostOs::Linux), std::nullopt);
    EXPECT_EQ(find_address_in_usb_hubs_tree("", ports, HostOs::Linux), std::nullopt);
    try {
        find_address_in_usb_hubs_tree("com:///dev/ttyS0", ports, HostOs::Linux);
        FAIL();
    } catch (const ValueError& error) {
        EXPECT_STREQ(error.what(), "No hub found in n/a");
    }
}

TEST(HardwareStartup, UsbLocationIsFoundByWalkingUpASysfsTree) {
    // The shape of a real tree: class/tty/<port>/device links into devices/,
    // where a USB tty hangs under its interface and a built-in one does not.
    QTemporaryDir sysfs;
    const QDir root(sysfs.path());
    const std::vector<std::pair<QString, QString>> devices{
        {"ttyACM0", "devices/pci0000:00/0000:00:14.0/usb1/1-1/1-1.4/1-1.4.2/1-1.4.2:1.0/tty/ttyACM0"},
        {"ttyUSB0", "devices/pci0000:00/0000:00:14.0/usb2/2-3/2-3:1.0/ttyUSB0"},
        {"ttyS0", "devices/platform/serial8250/tty/ttyS0"},
    };
    for (const auto& [port, node] : devices) {
        ASSERT_TRUE(root.mkpath(node));
        ASSERT_TRUE(root.mkpath("class/tty/" + port));
        ASSERT_TRUE(QFile::link(root.filePath(node), root.filePath("class/tty/" + port + "/device")));
    }
    const std::string tree = sysfs.path().toStdString();
    EXPECT_EQ(usb_interface_of_tty("ttyACM0", tree), "1-1.4.2:1.0");
    EXPECT_EQ(usb_interface_of_tty("ttyUSB0", tree), "2-3:1.0");
    EXPECT_EQ(usb_interface_of_tty("ttyS0", tree), std::nullopt) << "not on USB";
    EXPECT_EQ(usb_interface_of_tty("ttyACM7", tree), std::nullopt) << "no such port";
    // A node whose link leaves the tree is not followed up the real file system.
    ASSERT_TRUE(root.mkpath("class/tty/ttyOUT"));
    ASSERT_TRUE(QFile::link("/", root.filePath("class/tty/ttyOUT/device")));
    EXPECT_EQ(usb_interface_of_tty("ttyOUT", tree), std::nullopt);
}

TEST(HardwareStartup, TwoMeasurersAreOrderedByTheirAddressAsText) {
    const Measurers given{measurer_at("com:///dev/ttyACM1", "given as test"),
                          measurer_at("com:///dev/ttyACM2", "given as ref")};
    const std::vector<SerialPortDescription> hubs{{"/dev/ttyACM1", "LOCATION=1-2"}, {"/dev/ttyACM2", "LOCATION=1-10"}};
    EXPECT_EQ(names(sort_devices_by_usb_numbers(given, false, hubs, HostOs::Linux)),
              (std::vector<std::string>{"given as ref", "given as test"}))
        << "1-10 sorts before 1-2 as text";
    EXPECT_EQ(names(sort_devices_by_usb_numbers(given, true, hubs, HostOs::Linux)),
              (std::vector<std::string>{"given as test", "given as ref"}));
    EXPECT_EQ(names(sort_devices_by_usb_numbers(given, false, hubs, HostOs::Other)),
              (std::vector<std::string>{"given as test", "given as ref"}))
        << "no addresses on other systems: command-line order";
    const Measurers with_virtual{measurer_at("com:///dev/ttyACM2", "hardware"), measurer_at("", "virtual")};
    EXPECT_EQ(names(sort_devices_by_usb_numbers(with_virtual, false, hubs, HostOs::Linux)),
              (std::vector<std::string>{"hardware", "virtual"}));
    const Measurers virtual_first{measurer_at("", "virtual"), measurer_at("com:///dev/ttyS0", "no location")};
    EXPECT_THROW(sort_devices_by_usb_numbers(virtual_first, false, ports, HostOs::Linux), ValueError)
        << "a port without a location fails start-up whatever comes before it";
    const std::vector<SerialPortDescription> same{{"/dev/ttyACM1", "LOCATION=1-1"}, {"/dev/ttyACM2", "LOCATION=1-1"}};
    EXPECT_EQ(names(sort_devices_by_usb_numbers(given, true, same, HostOs::Linux)),
              (std::vector<std::string>{"given as test", "given as ref"}))
        << "equal addresses keep their order";
}

TEST(HardwareStartup, SystemPortsListWithoutFailing) {
    for (const SerialPortDescription& port : list_serial_ports()) {
        EXPECT_FALSE(port.device.empty());
        EXPECT_FALSE(port.hwid.empty());
    }
}

TEST(HardwareStartup, StagedConfigurationAcceptsTheSimulator) {
    KeltSimulator simulator;
    const std::unique_ptr<IVMeasurerKelt10> measurer = create_hardware_measurer(simulator.url());
    EXPECT_EQ(measurer->url, simulator.url());
    EXPECT_EQ(measurer->config(), device_config_path());
    EXPECT_FALSE(measurer->device_is_open()) << "the main window opens it";
    measurer->open_device();
    EXPECT_EQ(measurer->measure_iv_curve().voltages.size(), 100u);
}
