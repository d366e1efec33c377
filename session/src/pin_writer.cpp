// Writing a pin's reference: at once, or after the pin's settings search and
// a check that the probe stayed on the pin.
#include "session/pin_writer.h"

#include "core/errors.h"
#include "core/shell_types.h"
#include "measurement/contact_detector.h"
#include "measurement/ivc_comparator.h"
#include "measurement/measurement_plan.h"
#include "measurement/resolution.h"
#include "session/bench_loop.h"
#include "session/bench_session.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTimer>

#include <cmath>

namespace ivora {

PinWriter::SearchMaker PinWriter::resolving_search(BenchSession& session) {
    return [&session](const MeasurementSettings& live) {
        BenchLoop& loop = session.loop();
        const double pass =
            session.test_run().thresholds_of(static_cast<std::size_t>(session.plan().get_current_index())).pass;
        auto judge = [&loop, pass](const IVCurve& curve, const MeasurementSettings& settings, LoadParts known) {
            IVCComparator& comparator = loop.comparator();
            comparator.set_noise_of(loop.product(), settings);
            const Resolution resolution = estimate_resolution(comparator, curve, settings, pass, known);
            // Where some part's change is not told, how much of the parts' changes shows.
            const double clearly = resolution.smallest_change
                                       ? change_score(comparator, curve, settings, *resolution.smallest_change, known)
                                       : told_share(comparator, curve, settings, tried_changes.back(), pass, known);
            return TrialSight{resolution, clearly, shown_parts(comparator, curve, settings, pass)};
        };
        auto allowed = [](const MeasurementSettings& settings) { return !open_curve_needs_measuring(settings); };
        return std::make_unique<PinSettingsSearch>(loop.test_measurer(), loop.product().mparams, live, judge, allowed);
    };
}

PinWriter::PinWriter(BenchSession& session)
    : QObject(&session), _session(session), _make_search(resolving_search(session)) {
    BenchLoop& loop = session.loop();
    connect(&loop, &BenchLoop::search_finished, this, &PinWriter::_on_search_finished);
    connect(&loop, &BenchLoop::curve_measured, this, &PinWriter::_take_curve);
    connect(&session, &BenchSession::current_pin_changed, this, &PinWriter::_on_pin_changed);
    connect(&session, &BenchSession::work_mode_changed, this, [this](WorkMode mode) {
        if (mode != WorkMode::write) cancel();
    });
    // The pin written may have gone or moved.
    connect(&session, &BenchSession::pins_changed, this, &PinWriter::cancel);
    connect(&session, &BenchSession::board_changed, this, &PinWriter::cancel);
}

void PinWriter::set_choice(std::optional<bool> choice) {
    const bool picked = picks_settings();
    _choice = choice;
    if (picks_settings() != picked) emit picks_settings_changed(picks_settings());
}

void PinWriter::follow_auto_mode(bool on) {
    const bool picked = picks_settings();
    _auto_mode = on;
    if (picks_settings() != picked) emit picks_settings_changed(picks_settings());
}

void PinWriter::write(const std::string& comment, bool after_contact) {
    if (_write || _session.plan().pin_count() == 0) return;
    const int pin = _session.plan().get_current_index();
    if (!picks_settings()) {
        _session.save_current_pin(comment);
        emit write_finished(pin, PinWrite::saved);
        return;
    }
    BenchLoop& loop = _session.loop();
    if (loop.searching())
        throw ValueError(QCoreApplication::translate("t", "Идёт подбор параметров: дождитесь его конца").toStdString());
    const MeasurementSettings initial = loop.device_settings();
    std::shared_ptr<const PinSearchFindings> findings;
    loop.start_search([&]() -> std::unique_ptr<TrialSearch> {
        auto search = _make_search(initial);
        findings = search->findings();
        return search;
    });
    _write = Write{pin, comment, after_contact, initial, findings};
    emit write_started(pin);
}

void PinWriter::cancel() {
    if (!_write) return;
    if (_write->stage == Stage::searching && _session.loop().searching()) {
        _session.loop().cancel_optimal_search();  // ends the write through search_finished
        return;
    }
    _finish(PinWrite::cancelled);
}

void PinWriter::_on_pin_changed() {
    if (_write && (_session.plan().pin_count() == 0 || _session.plan().get_current_index() != _write->pin)) cancel();
    if (!_return_to || _write) return;
    const auto [found, base] = *_return_to;
    if (_session.plan().pin_count() > 0 && _session.plan().get_current_index() == _saved_pin) return;
    _return_to.reset();
    // The next pin is seen under the operator's settings again, unless he
    // chose others since; a pin with a reference shows its own after this.
    try {
        if (_session.work_mode() == WorkMode::write && _session.loop().device_settings() == found)
            _session.loop().apply_settings(base);
    } catch (const RuntimeError&) {
        // The device is lost; once back, the operator's options hold again.
    }
}

void PinWriter::_on_search_finished(bool applied) {
    if (!_write || _write->stage != Stage::searching) return;
    if (!applied) {
        // Cancelled (the settings from before are back) or the device lost.
        const int pin = _write->pin;
        _write.reset();
        emit write_finished(pin, PinWrite::cancelled);
        return;
    }
    // Open at every setting, the live one included, after a contact there: the probe left the pin.
    if (_write->after_contact && !_write->findings->saw_contact()) return _finish(PinWrite::probe_moved);
    _write->stage = Stage::confirming;
}

void PinWriter::_take_curve(const IVCurve& curve, const MeasurementSettings& settings) {
    if (!_write || _write->stage != Stage::confirming) return;
    const SearchTrial& chosen = _write->findings->trials.at(*_write->findings->chosen);
    if (!(settings == chosen.settings)) return;
    // The curve is saved only when it would pass against the trial measured
    // under the same settings during the search: air or another part fails there.
    IVCComparator& comparator = _session.loop().comparator();
    comparator.set_noise_of(_session.loop().product(), settings);
    comparator.set_channel_bounds(ChannelBounds::one_channel());
    const double score = comparator.compare_ivc(chosen.curve, curve);
    const double pass = _session.test_run().thresholds_of(static_cast<std::size_t>(_write->pin)).pass;
    if (!(score < pass)) return _finish(PinWrite::probe_moved);
    _write->stage = Stage::saving;
    // After the turn that brought the curve, as every save.
    QTimer::singleShot(0, this, [this, curve, settings] { _save(curve, settings); });
}

void PinWriter::_save(const IVCurve& curve, const MeasurementSettings& settings) {
    if (!_write || _write->stage != Stage::saving) return;
    const Write write = *_write;
    _write.reset();
    _session.save_current_pin_curve(write.comment, curve, settings);
    _return_to = {settings, write.initial};
    _saved_pin = write.pin;
    emit write_finished(write.pin, PinWrite::saved);
}

void PinWriter::_finish(PinWrite outcome) {
    const Write write = *_write;
    _write.reset();
    // After the loop turn that may have brought this, which holds the device.
    QTimer::singleShot(0, this, [this, initial = write.initial] {
        try {
            _session.loop().apply_settings(initial);
        } catch (const RuntimeError&) {
            // The device is lost; once back, the operator's options hold again.
        }
    });
    emit write_finished(write.pin, outcome);
}

QString PinWriter::outcome_text(int pin, PinWrite outcome) const {
    switch (outcome) {
        case PinWrite::saved:
            break;
        case PinWrite::probe_moved:
            return QCoreApplication::translate(
                       "t", "Эталон точки %1 не записан: щуп сдвинулся или поднят во время подбора настроек")
                .arg(pin);
        case PinWrite::cancelled:
            return QCoreApplication::translate("t", "Запись эталона точки %1 отменена").arg(pin);
    }
    const auto reference = _session.test_run().pin(static_cast<std::size_t>(pin)).get_reference_measurement();
    if (!reference) return QCoreApplication::translate("t", "Эталон точки %1 записан").arg(pin);
    const Ivora& product = _session.loop().product();
    const ProductBase::Options options = product.settings_to_options(reference->settings);
    const bool russian = application_language() == Language::ru;
    QStringList labels;
    for (const ProductParameter parameter :
         {ProductParameter::frequency, ProductParameter::voltage, ProductParameter::sensitive}) {
        const auto name = options.find(parameter);
        if (name == options.end()) continue;
        for (const MeasurementParameterOption& option : product.mparams.at(parameter).options) {
            if (option.name == name->second)
                labels << QString::fromStdString(russian ? option.label_ru : option.label_en);
        }
    }
    return QCoreApplication::translate("t", "Эталон точки %1 записан: %2").arg(pin).arg(labels.join(", "));
}

}  // namespace ivora
