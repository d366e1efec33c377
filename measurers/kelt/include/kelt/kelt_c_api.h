// The C calls of the Kelt device library. The binding loads the library at
// run time and takes its function types from these declarations; our stand-in
// library defines them.
#pragma once

#include "kelt/kelt_records.h"

#include <cstddef>
#include <cstdint>

#if defined(_WIN32)
#define KELT_API __declspec(dllexport)
#else
#define KELT_API __attribute__((visibility("default")))
#endif

extern "C" {

// Messages of the library: level 1 error, 2 warning, 3 info, 4 debug.
typedef void (*kelt_logging_callback_t)(int level, const wchar_t* message, void* user_data);
// Returns a zero-filled buffer of size + 1 bytes that the caller keeps alive.
typedef char* (*kelt_allocator_t)(std::size_t size);

KELT_API std::int32_t kelt_open_device(const char* uri);
KELT_API std::int32_t kelt_close_device(std::int32_t* dev);
KELT_API std::int32_t kelt_libversion(char* buffer);
KELT_API std::int32_t kelt_set_logging_callback(kelt_logging_callback_t callback, void* user_data);
KELT_API std::int32_t kelt_reset_locks(void);
KELT_API std::int32_t kelt_fix_usbser_sys(void);
KELT_API std::int32_t kelt_get_identity_information(std::int32_t dev,
                                                    ivora::kelt::GetIdentityInformationResponse* response);
KELT_API std::int32_t kelt_get_device_rank(std::int32_t dev, ivora::kelt::GetDeviceRankResponse* response);
KELT_API std::int32_t kelt_get_status(std::int32_t dev, ivora::kelt::GetStatusResponse* response);
KELT_API std::int32_t kelt_start_measurement(std::int32_t dev);
KELT_API std::int32_t kelt_check_measurement_status(std::int32_t dev,
                                                    ivora::kelt::CheckMeasurementStatusResponse* response);
KELT_API std::int32_t kelt_get_measurement(std::int32_t dev, const ivora::kelt::GetMeasurementRequest* request,
                                           ivora::kelt::GetMeasurementResponse* response);
KELT_API std::int32_t kelt_get_measurement_raw(std::int32_t dev, const ivora::kelt::GetMeasurementRawRequest* request,
                                               ivora::kelt::GetMeasurementRawResponse* response);
KELT_API std::int32_t kelt_get_measurement_settings(std::int32_t dev,
                                                    ivora::kelt::MeasurementSettingsResponse* response);
KELT_API std::int32_t kelt_set_measurement_settings(std::int32_t dev,
                                                    const ivora::kelt::MeasurementSettingsRequest* request);
KELT_API std::int32_t kelt_get_calibration_settings(std::int32_t dev,
                                                    ivora::kelt::CalibrationSettingsResponse* response);
KELT_API std::int32_t kelt_set_calibration_settings(std::int32_t dev,
                                                    const ivora::kelt::CalibrationSettingsRequest* request);
KELT_API std::int32_t kelt_start_autocalibration(std::int32_t dev, ivora::kelt::StartAutocalibrationResponse* response);
KELT_API std::int32_t kelt_get_profile(std::int32_t dev, char** text, kelt_allocator_t allocator);
KELT_API std::int32_t kelt_set_profile(std::int32_t dev, const char* text, int length);

}  // extern "C"
