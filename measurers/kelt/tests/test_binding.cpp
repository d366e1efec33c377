// The device library binding, through our stand-in library and the simulator.
#include "core/errors.h"
#include "kelt/kelt_device_handle.h"
#include "kelt_simulator.h"

#include <gtest/gtest.h>

#include <functional>

using namespace ivora;
using ivora::test_support::KeltSimulator;

namespace {

// Which error kind a call raised, or "none".
std::string raised_kind(const std::function<void()>& call) {
    try {
        call();
    } catch (const Error& error) {
        return error.kind();
    }
    return "none";
}

}  // namespace

TEST(KeltBinding, ResultCodesBecomeErrorKinds) {
    const std::vector<std::pair<int, std::string>> cases{
        {0, "none"},        {-1, "RuntimeError"}, {-2, "NotImplementedError"},
        {-3, "ValueError"}, {-4, "RuntimeError"}, {5, "RuntimeError"}};
    for (const auto& [code, kind] : cases) {
        EXPECT_EQ(raised_kind([code = code] { check_kelt_result(code, "get_status"); }), kind) << code;
    }
    const std::vector<std::pair<int, std::string>> texts{
        {-1, "set_measurement_settings failed: -1 (error or time-out)"},
        {-2, "set_measurement_settings failed: -2 (not implemented)"},
        {-3, "set_measurement_settings failed: -3 (value refused)"},
        {-4, "set_measurement_settings failed: -4 (no device)"},
        {7, "set_measurement_settings failed: 7 (unknown result code)"}};
    for (const auto& [code, text] : texts) {
        try {
            check_kelt_result(code, "set_measurement_settings");
        } catch (const Error& error) {
            EXPECT_EQ(error.what(), text);
        }
    }
}

TEST(KeltBinding, LibraryFileFollowsTheOperatingSystem) {
    EXPECT_EQ(kelt_library_relative_path("linux", 8), "kelt-debian/libkelt.so");
    EXPECT_EQ(kelt_library_relative_path("freebsd", 8), "kelt-debian/libkelt.so");
    EXPECT_EQ(kelt_library_relative_path("darwin", 8), "kelt-darwin/libkelt.dylib");
    EXPECT_EQ(kelt_library_relative_path("windows", 4), "kelt-win32/kelt.dll");
    EXPECT_EQ(kelt_library_relative_path("winnt", 8), "kelt-win64/kelt.dll");
    EXPECT_EQ(raised_kind([] { kelt_library_relative_path("plan9", 8); }), "RuntimeError");
}

TEST(KeltBinding, CompletionIsBitZeroOfTheReadyStatus) {
    kelt::CheckMeasurementStatusResponse status{};
    status.ready_status = 3;
    EXPECT_TRUE(status.is_complete());
    status.ready_status = 2;
    EXPECT_FALSE(status.is_complete());
}

TEST(KeltBinding, OpenAndCloseTwice) {
    KeltSimulator simulator;
    KeltDeviceHandle handle(simulator.url(), true);
    EXPECT_EQ(handle.uri(), simulator.url());
    EXPECT_TRUE(handle.open());
    simulator.clear_requests();
    EXPECT_FALSE(handle.open());
    EXPECT_TRUE(simulator.requests().isEmpty()) << "a second open makes no library call";
    EXPECT_TRUE(handle.close());
    EXPECT_FALSE(handle.close());
    EXPECT_TRUE(handle.open()) << "a closed handle opens again";
}

TEST(KeltBinding, ClosedHandleRefusesDeviceCallsWithoutReachingTheDevice) {
    KeltSimulator simulator;
    KeltDeviceHandle handle(simulator.url(), true);
    const std::vector<std::function<void()>> calls{
        [&] { handle.get_identity_information(); }, [&] { handle.start_measurement(); },
        [&] { handle.check_measurement_status(); }, [&] { handle.get_measurement(0); },
        [&] { handle.get_measurement_settings(); }, [&] { handle.start_autocalibration(); },
        [&] { handle.set_profile("x"); },           [&] { handle.get_device_rank(); },
    };
    for (const auto& call : calls) EXPECT_EQ(raised_kind(call), "RuntimeError");
    EXPECT_TRUE(simulator.requests().isEmpty());
    EXPECT_EQ(KeltDeviceHandle::lib_version(), "01.00.00") << "the version needs no device";
}

TEST(KeltBinding, AbsentDeviceFailsToOpenAndStaysClosed) {
    KeltDeviceHandle handle("com:///nonexistent/ttyKELT", true);
    EXPECT_EQ(raised_kind([&] { handle.open(); }), "RuntimeError");
    EXPECT_FALSE(handle.is_open());
    EXPECT_EQ(raised_kind([] { KeltDeviceHandle("com:///nonexistent/ttyKELT"); }), "RuntimeError")
        << "without defer_open the constructor opens";
}

TEST(KeltBinding, RecordsCrossTheLibraryFieldByField) {
    KeltSimulator simulator({"--controller", "Ctl", "--firmware", "2.3.258", "--hardware", "4.5.6", "--rank", "1"});
    KeltDeviceHandle handle(simulator.url());
    const kelt::GetIdentityInformationResponse identity = handle.get_identity_information();
    EXPECT_STREQ(reinterpret_cast<const char*>(identity.controller_name), "Ctl");
    EXPECT_EQ(identity.firmware_major, 2);
    EXPECT_EQ(identity.firmware_minor, 3);
    EXPECT_EQ(identity.firmware_bugfix, 258);
    EXPECT_EQ(identity.hardware_bugfix, 6);
    EXPECT_EQ(handle.get_device_rank().rank, kelt::GetDeviceRankResponse::RANK_PRIMARY);

    kelt::MeasurementSettingsRequest settings = handle.get_measurement_settings();
    settings.sampling_rate = 20000;
    settings.number_points = 200;
    settings.reserved1[18] = 0x5A;
    handle.set_measurement_settings(settings);
    const kelt::MeasurementSettingsResponse read_back = handle.get_measurement_settings();
    EXPECT_EQ(read_back.sampling_rate, 20000.0f);
    EXPECT_EQ(read_back.number_points, 200u);
    EXPECT_EQ(read_back.reserved1[18], 0x5A) << "reserved bytes are carried as they are";

    handle.set_profile("probe: Ω");
    EXPECT_EQ(handle.get_profile(), "probe: Ω");
    EXPECT_EQ(handle.start_autocalibration().result, kelt::StartAutocalibrationResponse::CALIBRATION_OK);
}

TEST(KeltBinding, ByteFieldLongerThanTheRecordIsRefusedBeforeTheCall) {
    KeltSimulator simulator;
    KeltDeviceHandle handle(simulator.url());
    simulator.clear_requests();
    EXPECT_EQ(raised_kind([&] {
                  handle.set_measurement_settings(10000, 100, 100, 0, 5, {}, 3, 0, std::vector<std::uint8_t>(20, 1));
              }),
              "ValueError");
    EXPECT_TRUE(simulator.requests().isEmpty());
    // Whole numbers wider than their field keep their low bits.
    handle.set_measurement_settings(10000, 100, (1ull << 32) + 100, 0, 5, {1, 2}, 3, 256, {});
    EXPECT_EQ(handle.get_measurement_settings().number_points, 100u);
    EXPECT_EQ(handle.get_measurement_settings().output_mode, 0);
}

TEST(KeltBinding, DeviceFailuresArriveAsTheirResultCodes) {
    KeltSimulator simulator({"--fail", "set_measurement_settings=refuse", "--fail", "start_measurement=error", "--fail",
                             "get_status=silent"});
    KeltDeviceHandle handle(simulator.url());
    EXPECT_EQ(raised_kind([&] { handle.set_measurement_settings(handle.get_measurement_settings()); }), "ValueError");
    EXPECT_EQ(raised_kind([&] { handle.get_measurement_raw(0); }), "NotImplementedError");
    EXPECT_EQ(raised_kind([&] { handle.start_measurement(); }), "RuntimeError");
    EXPECT_EQ(raised_kind([&] { handle.get_status(); }), "RuntimeError") << "a call without answer times out";
    EXPECT_EQ(raised_kind([&] { handle.get_identity_information(); }), "none")
        << "a late answer does not confuse the next call";
    simulator.kill();
    EXPECT_EQ(raised_kind([&] { handle.get_identity_information(); }), "RuntimeError") << "device gone";
    EXPECT_TRUE(handle.close()) << "the handle is forgotten even when the port is gone";
}

TEST(KeltBinding, DroppedLineIsADeviceError) {
    KeltSimulator simulator({"--fail", "get_status=drop"});
    KeltDeviceHandle handle(simulator.url());
    EXPECT_EQ(raised_kind([&] { handle.get_status(); }), "RuntimeError");
    EXPECT_EQ(raised_kind([&] { handle.get_identity_information(); }), "RuntimeError");
}
