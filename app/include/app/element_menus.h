// The element commands of the board in write mode, as menu entries: moving
// the pin under the pointer to another element or a new one, deleting its
// element with all its pins, and the choice of element for a new pin (the
// right click with Shift held). Every command is an undoable plan edit.
#pragma once

#include <QObject>
#include <QPointF>

#include <functional>

class QMenu;
class QWidget;

namespace ivora {

class MeasurementPlan;
class PlanEditor;

class ElementMenus : public QObject {
    Q_OBJECT

public:
    // `plan` gives the plan being edited (a board opened anew replaces it).
    ElementMenus(QWidget* parent, PlanEditor& editor, std::function<const MeasurementPlan&()> plan);

    // Adds the commands on pin `number`'s element to `menu`: "Перенести в
    // элемент" (every other element and a new one) and "Удалить элемент".
    void add_pin_commands(QMenu& menu, int number);
    // Fills `menu` with the elements a new pin at `point` can go to, the
    // default one first and marked as the menu's default, then a new element.
    void fill_new_pin_menu(QMenu& menu, QPointF point);

private:
    // The name for a new element, asked of the operator; false when cancelled.
    bool _ask_new_name(std::string& name);

    QWidget* _parent;
    PlanEditor& _editor;
    std::function<const MeasurementPlan&()> _plan;
};

}  // namespace ivora
