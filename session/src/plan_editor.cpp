// The plan's undoable edits: each command keeps what it needs to put the plan back.
#include "session/plan_editor.h"

#include "core/errors.h"
#include "measurement/measurement_plan.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

namespace ivora {

namespace {

using PinPlace = MeasurementPlan::PinPlace;

// A command that runs one function to do and another to undo; both change
// only the plan, and the editor is told before and after.
class PlanCommand : public QUndoCommand {
public:
    PlanCommand(const QString& text, std::function<void()> redo_action, std::function<void()> undo_action,
                PlanEditor& editor)
        : QUndoCommand(text), _redo(std::move(redo_action)), _undo(std::move(undo_action)), _editor(editor) {}

    void redo() override { _run(_redo); }
    void undo() override { _run(_undo); }

private:
    void _run(const std::function<void()>& action) {
        emit _editor.about_to_edit();
        action();
        emit _editor.plan_edited();
    }

    std::function<void()> _redo;
    std::function<void()> _undo;
    PlanEditor& _editor;
};

std::optional<std::string> name_or_none(const std::string& name) {
    return name.empty() ? std::nullopt : std::optional<std::string>(name);
}

}  // namespace

PlanEditor::PlanEditor(QObject* parent) : QObject(parent) {}

void PlanEditor::set_plan(MeasurementPlan* plan) {
    _plan = plan;
    _stack.clear();
}

void PlanEditor::_push(const QString& text, std::function<void()> redo, std::function<void()> undo) {
    // Pushing runs the command's redo().
    _stack.push(new PlanCommand(text, std::move(redo), std::move(undo), *this));
}

void PlanEditor::_check_element(std::size_t element) const {
    if (element >= _plan->elements.size()) throw ValueError("Element " + std::to_string(element) + " does not exist");
}

std::optional<std::size_t> PlanEditor::default_element() const {
    if (_plan->elements.empty()) return std::nullopt;
    if (_plan->pin_count() == 0) return _plan->elements.size() - 1;
    return _plan->place_of(_plan->get_current_index()).element;
}

void PlanEditor::append_pin(double x, double y) {
    if (const std::optional<std::size_t> element = default_element()) return append_pin_to(x, y, *element);
    // The first pin of a board without elements brings an element, which its undo takes away again.
    append_pin_to_new_element(x, y, "");
}

void PlanEditor::append_pin_to(double x, double y, std::size_t element) {
    _check_element(element);
    MeasurementPlan& plan = *_plan;
    const PinPlace place{element, plan.elements[element].pins.size()};
    _push(
        QCoreApplication::translate("t", "Добавление точки"),
        [&plan, place, x, y] { plan.insert_pin(place, Pin(x, y)); },
        [&plan, place] { plan.take_pin(plan.number_of(place)); });
}

void PlanEditor::append_pin_to_new_element(double x, double y, const std::string& name) {
    MeasurementPlan& plan = *_plan;
    const std::size_t element = plan.elements.size();
    _push(
        QCoreApplication::translate("t", "Новый элемент"),
        [&plan, element, x, y, name = name_or_none(name)] { plan.insert_element(element, Element({Pin(x, y)}, name)); },
        [&plan, element] { plan.take_element(element); });
}

void PlanEditor::delete_element(std::size_t element) {
    _check_element(element);
    MeasurementPlan& plan = *_plan;
    auto removed = std::make_shared<std::optional<Element>>();
    _push(
        QCoreApplication::translate("t", "Удаление элемента"),
        [&plan, element, removed] { *removed = plan.take_element(element); },
        [&plan, element, removed] { plan.insert_element(element, std::move(**removed)); });
}

void PlanEditor::move_pin_to(int number, std::size_t element) {
    _check_element(element);
    MeasurementPlan& plan = *_plan;
    const PinPlace from = plan.place_of(number);
    if (from.element == element) return;
    // Taking the pin out leaves every element in place, so the target's end is known now.
    const PinPlace to{element, plan.elements[element].pins.size()};
    auto carry = [&plan](PinPlace source, PinPlace target) {
        plan.insert_pin(target, plan.take_pin(plan.number_of(source)));
    };
    _push(
        QCoreApplication::translate("t", "Перенос точки в другой элемент"), [carry, from, to] { carry(from, to); },
        [carry, from, to] { carry(to, from); });
}

void PlanEditor::move_pin_to_new_element(int number, const std::string& name) {
    MeasurementPlan& plan = *_plan;
    const PinPlace from = plan.place_of(number);
    const std::size_t element = plan.elements.size();
    _push(
        QCoreApplication::translate("t", "Перенос точки в новый элемент"),
        [&plan, from, element, name = name_or_none(name)] {
            Pin pin = plan.take_pin(plan.number_of(from));
            plan.insert_element(element, Element({std::move(pin)}, name));
        },
        [&plan, from, element] {
            Element added = plan.take_element(element);
            plan.insert_pin(from, std::move(added.pins.front()));
        });
}

void PlanEditor::delete_pin(int number) {
    MeasurementPlan& plan = *_plan;
    const PinPlace place = plan.place_of(number);
    auto removed = std::make_shared<std::optional<Pin>>();
    _push(
        QCoreApplication::translate("t", "Удаление точки"),
        [&plan, place, removed] { *removed = plan.take_pin(plan.number_of(place)); },
        [&plan, place, removed] { plan.insert_pin(place, std::move(**removed)); });
}

void PlanEditor::move_pin(int number, double x, double y) {
    MeasurementPlan& plan = *_plan;
    const PinPlace place = plan.place_of(number);
    const Pin& pin = plan.elements[place.element].pins[place.index];
    const std::pair<double, double> before{pin.x, pin.y};
    // A Ctrl-click without movement is no edit.
    if (before == std::pair<double, double>{x, y}) return;
    auto put = [&plan, place](std::pair<double, double> position) {
        Pin& moved = plan.elements[place.element].pins[place.index];
        moved.x = position.first;
        moved.y = position.second;
    };
    _push(
        QCoreApplication::translate("t", "Перемещение точки"),
        [put, x, y] {
            put({x, y});
        },
        [put, before] { put(before); });
}

void PlanEditor::rename_element(int number, const std::string& name) {
    MeasurementPlan& plan = *_plan;
    const std::size_t element = plan.place_of(number).element;
    const std::optional<std::string> before = plan.elements[element].name;
    auto put = [&plan, element](const std::optional<std::string>& value) { plan.elements[element].name = value; };
    _push(
        QCoreApplication::translate("t", "Имя элемента"), [put, after = name_or_none(name)] { put(after); },
        [put, before] { put(before); });
}

void PlanEditor::set_comment(int number, const std::string& comment) {
    MeasurementPlan& plan = *_plan;
    const PinPlace place = plan.place_of(number);
    const std::optional<std::string> before = plan.elements[place.element].pins[place.index].comment;
    if (before.value_or("") == comment) return;
    auto put = [&plan, place](const std::optional<std::string>& value) {
        plan.elements[place.element].pins[place.index].comment = value;
    };
    _push(
        QCoreApplication::translate("t", "Комментарий точки"), [put, after = name_or_none(comment)] { put(after); },
        [put, before] { put(before); });
}

void PlanEditor::save_reference(int number, Measurement reference, const std::string& comment) {
    MeasurementPlan& plan = *_plan;
    const PinPlace place = plan.place_of(number);
    const Pin& pin = plan.elements[place.element].pins[place.index];
    std::vector<std::pair<std::size_t, Measurement>> references_before;
    for (std::size_t k = 0; k < pin.measurements.size(); ++k) {
        if (pin.measurements[k].counts_as_reference()) references_before.emplace_back(k, pin.measurements[k]);
    }
    auto pin_at = [&plan, place]() -> Pin& { return plan.elements[place.element].pins[place.index]; };
    _push(
        QCoreApplication::translate("t", "Запись эталона"),
        [pin_at, reference = std::move(reference), comment] {
            Pin& saved = pin_at();
            saved.set_reference_measurement(reference);
            // An empty comment is stored as one, as files always had it.
            saved.comment = comment;
        },
        [pin_at, references_before, comment_before = pin.comment] {
            Pin& saved = pin_at();
            std::vector<Measurement>& curves = saved.measurements;
            curves.erase(std::remove_if(curves.begin(), curves.end(), std::mem_fn(&Measurement::counts_as_reference)),
                         curves.end());
            for (const auto& [index, curve] : references_before)
                curves.insert(curves.begin() + static_cast<std::ptrdiff_t>(std::min(index, curves.size())), curve);
            saved.comment = comment_before;
        });
}

void PlanEditor::rename_pin(int number, const std::string& name) {
    MeasurementPlan& plan = *_plan;
    const PinPlace place = plan.place_of(number);
    const std::optional<std::string> before = plan.elements[place.element].pins[place.index].name;
    auto put = [&plan, place](const std::optional<std::string>& value) {
        plan.elements[place.element].pins[place.index].name = value;
    };
    _push(
        QCoreApplication::translate("t", "Имя точки"), [put, after = name_or_none(name)] { put(after); },
        [put, before] { put(before); });
}

namespace {

// Where a plan lies on its picture, and the picture: what a move onto another
// photo changes.
struct PlanPlacing {
    std::vector<std::vector<Point>> pins;
    std::vector<std::optional<Point>> centres;
    std::vector<std::optional<std::vector<Point>>> zones;
    std::optional<double> pixels_per_mm;
    std::optional<QImage> image;
    QByteArray image_bytes;
};

PlanPlacing placing_of(const Board& board) {
    PlanPlacing placing{{}, {}, {}, board.pixels_per_mm, board.image, board.image_file_bytes()};
    for (const Element& element : board.elements) {
        placing.pins.emplace_back();
        for (const Pin& pin : element.pins) placing.pins.back().push_back({pin.x, pin.y});
        placing.centres.push_back(element.center);
        placing.zones.push_back(element.bounding_zone);
    }
    return placing;
}

void put_back(Board& board, const PlanPlacing& placing) {
    for (std::size_t e = 0; e < board.elements.size(); ++e) {
        Element& element = board.elements[e];
        for (std::size_t p = 0; p < element.pins.size(); ++p)
            std::tie(element.pins[p].x, element.pins[p].y) = placing.pins[e][p];
        element.center = placing.centres[e];
        element.bounding_zone = placing.zones[e];
    }
    board.pixels_per_mm = placing.pixels_per_mm;
    // Decoded again from its file, so that saving stores that file unchanged.
    if (!placing.image_bytes.isEmpty())
        board.set_image_from_file_bytes(placing.image_bytes);
    else
        board.image = placing.image;
}

}  // namespace

void PlanEditor::move_onto_photo(const QByteArray& photo, const design::Transform& transform) {
    Board{}.set_image_from_file_bytes(photo);  // refused here, before anything is recorded
    MeasurementPlan& plan = *_plan;
    const PlanPlacing before = placing_of(plan);
    _push(
        QCoreApplication::translate("t", "Перенос плана на новое фото"),
        [&plan, before, photo, transform] {
            put_back(plan, before);
            design::move_plan(plan, transform);
            plan.set_image_from_file_bytes(photo);
        },
        [&plan, before] { put_back(plan, before); });
}

}  // namespace ivora
