// Records exchanged with the Kelt device library, byte for byte as the library
// lays them out (host byte order, natural alignment, no packing), with their
// named constants and the library's result codes. Shared by the binding, our
// stand-in library and the device simulator.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ivora::kelt {

// Result codes of every library call.
enum ResultCode : std::int32_t {
    RESULT_OK = 0,
    RESULT_ERROR = -1,
    RESULT_NOT_IMPLEMENTED = -2,
    RESULT_VALUE_ERROR = -3,
    RESULT_NO_DEVICE = -4,
};
constexpr std::int32_t NO_DEVICE_HANDLE = -1;

struct GetMeasurementRequest {
    static constexpr int FRAME_SIZE = 25;
    std::uint16_t frame_number;
};

struct GetMeasurementResponse {
    float voltage[GetMeasurementRequest::FRAME_SIZE];  // volt
    float current[GetMeasurementRequest::FRAME_SIZE];  // milliampere
};

struct GetMeasurementRawRequest {
    std::uint16_t frame;
};

struct GetMeasurementRawResponse {
    std::uint16_t adc_high_code[GetMeasurementRequest::FRAME_SIZE];
    std::uint16_t adc_low_code[GetMeasurementRequest::FRAME_SIZE];
};

struct GetIdentityInformationResponse {
    std::uint8_t manufacturer[16];
    std::uint8_t product_name[16];
    std::uint8_t controller_name[16];
    std::uint8_t hardware_major;
    std::uint8_t hardware_minor;
    std::uint16_t hardware_bugfix;
    std::uint8_t bootloader_major;
    std::uint8_t bootloader_minor;
    std::uint16_t bootloader_bugfix;
    std::uint8_t firmware_major;
    std::uint8_t firmware_minor;
    std::uint16_t firmware_bugfix;
    std::uint32_t serial_number;
    std::uint8_t reserved[8];
};

struct StartAutocalibrationResponse {
    static constexpr std::uint8_t CALIBRATION_OK = 0;
    std::uint8_t result;
};

struct GetStatusResponse {
    static constexpr std::uint32_t STATUS_OK = 0;
    std::uint32_t status;
    std::int16_t temp;
    std::uint8_t reserved[48];
};

struct CheckMeasurementStatusResponse {
    static constexpr std::uint8_t MEASUREMENT_NOT_COMPLETE = 0;
    static constexpr std::uint8_t MEASUREMENT_COMPLETE = 1;
    std::uint8_t ready_status;
    std::uint8_t reserved[15];

    // Only bit 0 tells completion; the other bits belong to the device.
    bool is_complete() const { return (ready_status & MEASUREMENT_COMPLETE) != 0; }
};

struct GetDeviceRankResponse {
    static constexpr std::uint32_t RANKING_NOT_SUPPORTED = 0;
    static constexpr std::uint32_t RANK_PRIMARY = 1;
    std::uint32_t rank;
    std::uint8_t reserved0[128];
};

enum CurrentSensorMode : std::uint32_t {
    CURRENT_SENSE_MODE_ISOLATED = 0,
    CURRENT_SENSE_MODE_I_LOW = 1,
    CURRENT_SENSE_MODE_I_MID = 2,
    CURRENT_SENSE_MODE_I_HIGH = 3,
};

enum OutputMode : std::uint8_t {
    OUT_MODE_PROBE_SIGNAL_CONTINUOUS = 0,
    OUT_MODE_GROUNDED_CONTINUOUS = 1,
    OUT_MODE_PROBE_SIGNAL_WITH_GROUNDING = 2,
};

struct MeasurementSettingsRequest {
    static constexpr std::uint32_t MIN_NUMBER_POINTS = 10;
    static constexpr std::uint32_t MAX_NUMBER_POINTS = 1000;
    float sampling_rate;
    float probe_signal_frequency;
    std::uint32_t number_points;
    std::uint32_t number_charge_points;
    float max_voltage;
    std::uint8_t reserved0[4];
    std::uint32_t current_sensor_mode;  // CurrentSensorMode
    std::uint8_t output_mode;           // OutputMode
    std::uint8_t reserved1[19];
};
using MeasurementSettingsResponse = MeasurementSettingsRequest;

struct CalibrationSettingsRequest {
    std::uint8_t reserved0[8];
    float adc_mult;
    float adcv_offset;
    float current_sense1_mult;
    float current_sense1_offset;
    float current_sense2_mult;
    float current_sense2_offset;
    float current_sense3_mult;
    float current_sense3_offset;
    std::uint8_t reserved1[72];
};
using CalibrationSettingsResponse = CalibrationSettingsRequest;

// The library and the program must agree on every byte.
static_assert(sizeof(float) == 4, "f32 fields need IEEE single precision");
static_assert(sizeof(GetMeasurementRequest) == 2);
static_assert(sizeof(GetMeasurementResponse) == 200 && offsetof(GetMeasurementResponse, current) == 100);
static_assert(sizeof(GetMeasurementRawRequest) == 2);
static_assert(sizeof(GetMeasurementRawResponse) == 100 && offsetof(GetMeasurementRawResponse, adc_low_code) == 50);
static_assert(sizeof(GetIdentityInformationResponse) == 72);
static_assert(offsetof(GetIdentityInformationResponse, product_name) == 16);
static_assert(offsetof(GetIdentityInformationResponse, controller_name) == 32);
static_assert(offsetof(GetIdentityInformationResponse, hardware_major) == 48);
static_assert(offsetof(GetIdentityInformationResponse, hardware_minor) == 49);
static_assert(offsetof(GetIdentityInformationResponse, hardware_bugfix) == 50);
static_assert(offsetof(GetIdentityInformationResponse, bootloader_major) == 52);
static_assert(offsetof(GetIdentityInformationResponse, bootloader_minor) == 53);
static_assert(offsetof(GetIdentityInformationResponse, bootloader_bugfix) == 54);
static_assert(offsetof(GetIdentityInformationResponse, firmware_major) == 56);
static_assert(offsetof(GetIdentityInformationResponse, firmware_minor) == 57);
static_assert(offsetof(GetIdentityInformationResponse, firmware_bugfix) == 58);
static_assert(offsetof(GetIdentityInformationResponse, serial_number) == 60);
static_assert(offsetof(GetIdentityInformationResponse, reserved) == 64);
static_assert(sizeof(StartAutocalibrationResponse) == 1);
// 54 bytes of fields, padded to the alignment of `status`.
static_assert(sizeof(GetStatusResponse) == 56);
static_assert(offsetof(GetStatusResponse, temp) == 4 && offsetof(GetStatusResponse, reserved) == 6);
static_assert(sizeof(CheckMeasurementStatusResponse) == 16 && offsetof(CheckMeasurementStatusResponse, reserved) == 1);
static_assert(sizeof(GetDeviceRankResponse) == 132 && offsetof(GetDeviceRankResponse, reserved0) == 4);
static_assert(sizeof(MeasurementSettingsRequest) == 48);
static_assert(offsetof(MeasurementSettingsRequest, probe_signal_frequency) == 4);
static_assert(offsetof(MeasurementSettingsRequest, number_points) == 8);
static_assert(offsetof(MeasurementSettingsRequest, number_charge_points) == 12);
static_assert(offsetof(MeasurementSettingsRequest, max_voltage) == 16);
static_assert(offsetof(MeasurementSettingsRequest, reserved0) == 20);
static_assert(offsetof(MeasurementSettingsRequest, current_sensor_mode) == 24);
static_assert(offsetof(MeasurementSettingsRequest, output_mode) == 28);
static_assert(offsetof(MeasurementSettingsRequest, reserved1) == 29);
static_assert(sizeof(CalibrationSettingsRequest) == 112);
static_assert(offsetof(CalibrationSettingsRequest, adc_mult) == 8);
static_assert(offsetof(CalibrationSettingsRequest, adcv_offset) == 12);
static_assert(offsetof(CalibrationSettingsRequest, current_sense1_mult) == 16);
static_assert(offsetof(CalibrationSettingsRequest, current_sense1_offset) == 20);
static_assert(offsetof(CalibrationSettingsRequest, current_sense2_mult) == 24);
static_assert(offsetof(CalibrationSettingsRequest, current_sense2_offset) == 28);
static_assert(offsetof(CalibrationSettingsRequest, current_sense3_mult) == 32);
static_assert(offsetof(CalibrationSettingsRequest, current_sense3_offset) == 36);
static_assert(offsetof(CalibrationSettingsRequest, reserved1) == 40);

}  // namespace ivora::kelt
