// Edits of the measurement plan that the operator can undo: adding, deleting
// and moving pins, naming elements and pins. Every edit is a command on the
// editor's undo stack (QUndoStack lives in Qt Widgets but needs no widget);
// the commands change only the plan.
#pragma once

#include <QObject>
#include <QUndoStack>

#include <functional>
#include <string>

namespace ivora {

class MeasurementPlan;

class PlanEditor : public QObject {
    Q_OBJECT

public:
    explicit PlanEditor(QObject* parent = nullptr);

    // The plan (not owned) edited from now on; the edit history starts empty.
    void set_plan(MeasurementPlan* plan);
    QUndoStack& stack() { return _stack; }
    const QUndoStack& stack() const { return _stack; }

    // Each edit fails with the plan's ValueError for an unknown pin and is
    // then not recorded.
    void append_pin(double x, double y);
    void delete_pin(int number);
    // Moving a pin to where it is records nothing.
    void move_pin(int number, double x, double y);
    // Names the element of pin `number`; an empty name removes it.
    void rename_element(int number, const std::string& name);
    // Names pin `number` on its element; an empty name removes it.
    void rename_pin(int number, const std::string& name);

signals:
    // Right before and right after an edit, its undo or its redo changes the plan's pins.
    void about_to_edit();
    void plan_edited();

private:
    // Records and runs an edit: `redo` changes the plan, `undo` puts it back.
    void _push(const QString& text, std::function<void()> redo, std::function<void()> undo);

    MeasurementPlan* _plan = nullptr;
    QUndoStack _stack;
};

}  // namespace ivora
