// The measurer a record names, and the channel bounds two records call for.
#include "measurement/channel_context.h"

#include "measurers/iv_measurer_base.h"
#include "measurers/iv_measurer_virtual.h"

#include <QCoreApplication>

namespace ivora {

namespace {

const std::string serial_mark = ", serial ";
const std::string firmware_mark = ", firmware ";
const std::string virtual_measurer = "virtual";

}  // namespace

std::string recorded_with_text(const IVMeasurerIdentityInformation& identity) {
    const auto& firmware = identity.firmware_version;
    std::string text = identity.device_class + " " + identity.name;
    if (identity.serial_number != 0) text += serial_mark + std::to_string(identity.serial_number);
    return text + firmware_mark + std::to_string(firmware[0]) + "." + std::to_string(firmware[1]) + "." +
           std::to_string(firmware[2]);
}

std::string recorded_with_of(const IVMeasurerBase& measurer, const IVMeasurerIdentityInformation& identity) {
    if (dynamic_cast<const IVMeasurerVirtual*>(&measurer)) return virtual_measurer;
    if (identity.device_class.empty() && identity.name.empty()) return measurer.name();
    return recorded_with_text(identity);
}

QString shown_recorded_with(const std::string& recorded_with) {
    if (recorded_with == virtual_measurer) return QCoreApplication::translate("t", "виртуальный");
    QString shown = QString::fromStdString(recorded_with);
    shown.replace(QString::fromStdString(serial_mark), QCoreApplication::translate("t", ", серийный номер "));
    shown.replace(QString::fromStdString(firmware_mark), QCoreApplication::translate("t", ", прошивка "));
    return shown;
}

std::optional<std::string> unit_of(const std::string& recorded_with) {
    if (recorded_with == virtual_measurer) return recorded_with;
    // The firmware may have been updated between two records of one unit, so
    // the unit is what comes before it.
    const std::size_t firmware = recorded_with.rfind(firmware_mark);
    const std::size_t serial = recorded_with.rfind(serial_mark, firmware);
    if (firmware == std::string::npos || serial == std::string::npos || serial + serial_mark.size() >= firmware) {
        return std::nullopt;
    }
    return recorded_with.substr(0, firmware);
}

ChannelBounds channels_between(const std::optional<std::string>& first_recorded_with,
                               const std::optional<std::string>& second_recorded_with, ChannelChoice choice) {
    if (choice == ChannelChoice::same) return ChannelBounds::one_channel();
    if (choice == ChannelChoice::automatic && first_recorded_with && second_recorded_with) {
        const std::optional<std::string> first = unit_of(*first_recorded_with);
        if (first && first == unit_of(*second_recorded_with)) return ChannelBounds::one_channel();
    }
    return ChannelBounds::two_units();
}

}  // namespace ivora
