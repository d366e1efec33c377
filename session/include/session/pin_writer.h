// Writing the current pin's reference in write mode, by key or hands-free:
// at once at the settings in force, or, when the pin's settings are picked,
// after a settings search on the live curve, at the settings it finds and
// from a curve measured under them with the probe still on the pin. Owned by
// the bench session; without a widget.
#pragma once

#include "measurement/pin_settings_search.h"
#include "model/measurement.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace ivora {

class BenchSession;

// How a write ended.
enum class PinWrite {
    saved,
    probe_moved,  // the probe was lifted or slid during the search: nothing saved
    cancelled,    // the search was cancelled, the device lost, the pin or the plan changed
};

class PinWriter : public QObject {
    Q_OBJECT

public:
    // Makes the search of one write from the live settings (the pin's
    // findings shared through it); tests hand in their own.
    using SearchMaker = std::function<std::unique_ptr<PinSettingsSearch>(const MeasurementSettings& live)>;

    // `session` outlives the writer, which becomes its child. Until
    // set_search_maker() replaces it, a write searches with resolving_search().
    explicit PinWriter(BenchSession& session);
    // The search over the session's measurer, product and comparator that
    // judges each trial by what the comparator can resolve of it at the
    // current pin's pass threshold; only settings whose open curve is
    // computed are tried besides the live ones.
    static SearchMaker resolving_search(BenchSession& session);

    // Whether the pin's settings are picked: as chosen (always or never), or
    // while the auto mode is on when nothing is chosen.
    std::optional<bool> choice() const { return _choice; }
    void set_choice(std::optional<bool> choice);
    void follow_auto_mode(bool on);
    bool picks_settings() const { return _choice.value_or(_auto_mode); }
    void set_search_maker(SearchMaker maker) { _make_search = std::move(maker); }

    // Writes the current pin's reference with `comment`; nothing on a plan
    // without pins. Without picking the live curve is saved at once and
    // write_finished follows; failures pass on. Picking starts the search
    // (a device failure passes on) and write_finished ends it.
    // `after_contact`: the write follows a contact seen on the pin, so that a
    // search that finds nothing but the open circuit means the probe was lifted.
    void write(const std::string& comment, bool after_contact);
    bool writing() const { return _write.has_value(); }
    // Ends a write under way (cancelled); the settings from before it hold.
    void cancel();

    // "Эталон точки 5 записан: 1 кГц, 12 В, Средняя (4,75 кОм)" and the like.
    QString outcome_text(int pin, PinWrite outcome) const;

signals:
    void picks_settings_changed(bool picks);
    void write_started(int pin);
    void write_finished(int pin, PinWrite outcome);

private:
    enum class Stage {
        searching,
        confirming,  // the search is over; the next curve under its settings decides
        saving,      // the curve agreed and is saved after the turn that brought it
    };
    struct Write {
        int pin;
        std::string comment;
        bool after_contact;
        MeasurementSettings initial;
        std::shared_ptr<const PinSearchFindings> findings;
        Stage stage = Stage::searching;
    };

    void _on_search_finished(bool applied);
    void _take_curve(const IVCurve& curve, const MeasurementSettings& settings);
    void _save(const IVCurve& curve, const MeasurementSettings& settings);
    // Ends the write; the settings from before it hold again unless it saved.
    void _finish(PinWrite outcome);
    // Cancels a write whose pin is left; leaving a pin written at found
    // settings returns to the settings from before its search.
    void _on_pin_changed();

    BenchSession& _session;
    SearchMaker _make_search;
    std::optional<bool> _choice;
    bool _auto_mode = false;
    std::optional<Write> _write;
    // The settings found for the pin saved last and those before its search.
    std::optional<std::pair<MeasurementSettings, MeasurementSettings>> _return_to;
    int _saved_pin = 0;
};

}  // namespace ivora
