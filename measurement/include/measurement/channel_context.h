// Whether two curves came through one measuring channel or two, told from the
// measurer their records name ("recorded_with"), and that name formed for a
// measurer.
#pragma once

#include "measurement/ivc_comparator.h"

#include <QString>

#include <optional>
#include <string>

namespace ivora {

class IVMeasurerBase;
struct IVMeasurerIdentityInformation;

// What a record names as its measurer: the device's model (class and name),
// its serial number when it reports one, and its firmware, such as
// "Kelt 1234, serial 5678, firmware 2.1.0".
std::string recorded_with_text(const IVMeasurerIdentityInformation& identity);
// The same for a measurer and the identity it told: "virtual" for a virtual
// one, its name for one that tells no identity.
std::string recorded_with_of(const IVMeasurerBase& measurer, const IVMeasurerIdentityInformation& identity);

// The unit a "recorded_with" names, model and serial, when it names one: a
// device with its serial number, or a virtual measurer (which has no channel
// of its own to differ by). Older records, made before the serial was kept,
// name no unit.
std::optional<std::string> unit_of(const std::string& recorded_with);

// A "recorded_with" as the operator reads it, in the interface's language
// ("Kelt 1234, серийный номер 5678, прошивка 2.1.0", "виртуальный"); the
// stored value itself never changes.
QString shown_recorded_with(const std::string& recorded_with);

// Where two curves came from, as the operator or the program knows it.
enum class ChannelChoice {
    automatic,  // from the records: one unit if both name the same one
    same,       // one unit took both
    different,  // two units, or not known
};

// The bounds to score two curves with: one channel when both records name one
// unit (or `choice` says so), two units' bounds otherwise, including a record
// that names no unit or none at all.
ChannelBounds channels_between(const std::optional<std::string>& first_recorded_with,
                               const std::optional<std::string>& second_recorded_with,
                               ChannelChoice choice = ChannelChoice::automatic);

}  // namespace ivora
