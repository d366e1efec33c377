// The plan's undoable edits: each command keeps what it needs to put the plan back.
#include "session/plan_editor.h"

#include "measurement/measurement_plan.h"

#include <QCoreApplication>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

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

void PlanEditor::append_pin(double x, double y) {
    MeasurementPlan& plan = *_plan;
    // The first pin of a board without elements brings an element, which its undo takes away again.
    const bool adds_element = plan.elements.empty();
    _push(
        QCoreApplication::translate("t", "Добавление точки"), [&plan, x, y] { plan.append_pin(Pin(x, y)); },
        [&plan, adds_element] {
            plan.take_pin(static_cast<int>(plan.pin_count()) - 1);
            if (adds_element) plan.elements.pop_back();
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

}  // namespace ivora
