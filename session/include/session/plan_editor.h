// Edits of the measurement plan that the operator can undo: adding, deleting
// and moving pins, making and deleting elements, naming elements and pins,
// saving a pin's reference, moving the plan onto a retaken photo.
// Pins carry their recorded results through every edit. Every edit is a command on the
// editor's undo stack (QUndoStack lives in Qt Widgets but needs no widget);
// the commands change only the plan.
#pragma once

#include "design/registration.h"
#include "model/measurement.h"

#include <QByteArray>
#include <QObject>
#include <QUndoStack>

#include <cstddef>
#include <functional>
#include <optional>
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

    // Each edit fails with the plan's ValueError for an unknown pin or
    // element and is then not recorded.

    // The element a new pin goes to unless the operator chooses: that of the
    // current pin, the last one on a plan without pins; nothing on a board
    // without elements (the pin brings one).
    std::optional<std::size_t> default_element() const;
    // A new pin at the end of the default element, made current.
    void append_pin(double x, double y);
    // A new pin at the end of element `element`, made current.
    void append_pin_to(double x, double y, std::size_t element);
    // A new element after the others, named `name` (none when empty), with a
    // new pin as its first, made current.
    void append_pin_to_new_element(double x, double y, const std::string& name);
    void delete_pin(int number);
    // Deletes the element with all its pins.
    void delete_element(std::size_t element);
    // Moves pin `number` to the end of element `element`, or of a new element
    // named `name` after the others; it stays current. Moving a pin to its
    // own element records nothing.
    void move_pin_to(int number, std::size_t element);
    void move_pin_to_new_element(int number, const std::string& name);
    // Moving a pin to where it is records nothing.
    void move_pin(int number, double x, double y);
    // Names the element of pin `number`, and only that element; an empty
    // name removes it.
    void rename_element(int number, const std::string& name);
    // Names pin `number` on its element; an empty name removes it.
    void rename_pin(int number, const std::string& name);
    // The comment of pin `number`; an empty one removes it, the same one
    // records nothing.
    void set_comment(int number, const std::string& comment);
    // `reference` (marked as one) becomes the only reference of pin `number`,
    // `comment` its comment. Undo puts back the references it had, in their
    // places among its other curves, and its comment; results recorded
    // since stay.
    void save_reference(int number, Measurement reference, const std::string& comment);
    // The plan moved onto a retaken photo (`photo` the picture file's bytes):
    // every pin and element centre by `transform`, the photo becomes the
    // board's picture. Undo puts back the places and the picture before.
    // ValueError, and nothing recorded, when the bytes are no picture.
    void move_onto_photo(const QByteArray& photo, const design::Transform& transform);

signals:
    // Right before and right after an edit, its undo or its redo changes the plan's pins.
    void about_to_edit();
    void plan_edited();

private:
    // Records and runs an edit: `redo` changes the plan, `undo` puts it back.
    void _push(const QString& text, std::function<void()> redo, std::function<void()> undo);
    void _check_element(std::size_t element) const;

    MeasurementPlan* _plan = nullptr;
    QUndoStack _stack;
};

}  // namespace ivora
