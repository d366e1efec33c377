// The one product of the program: options read from the option document,
// validated against its schema, with the plot and noise tables of the probe.
#pragma once

#include "product/product_base.h"

#include <optional>

namespace ivora {

class Ivora : public ProductBase {
public:
    // Without a document the default option file of the product data folder
    // ("product/ivora_default_options.json") is read. The document is checked
    // against "product/doc/ivora_schema.json" first: InvalidJson
    // "Validation error: <report>" when it fails; a missing key read
    // afterwards raises KeyError; unreadable files raise OsError / ValueError.
    explicit Ivora(std::optional<Json> document = std::nullopt);

    static std::string default_options_path();
    static std::string schema_path();

    PlotParameters plot_parameters() const override { return _plot_parameters; }
    Options settings_to_options(const MeasurementSettings& settings) const override;
    MeasurementSettings& options_to_settings(const Options& options, MeasurementSettings& settings) const override;
    // (V, mA) from the table of known voltages and resistances, else the
    // general rule of ProductBase with the current in milliamperes.
    Pair adjust_plot_scale(const MeasurementSettings& settings) const override;
    Pair adjust_plot_borders(const MeasurementSettings& settings) const override;
    Pair adjust_noise_amplitude(const MeasurementSettings& settings) const override;

private:
    const std::vector<MeasurementParameterOption>& _options(Parameter parameter) const;

    PlotParameters _plot_parameters;
};

}  // namespace ivora
