// The element commands of the board in write mode: moving the current pin
// (or the one under the pointer) to another element or a new one, deleting
// its element with all its pins, a new pin in a new element, and the choice
// of element for a new pin (the right click with Shift held). They serve the
// action set's element actions, which the edit menu and the pin's context
// menu both show. Every command is an undoable plan edit.
#pragma once

#include <QObject>
#include <QPointF>

#include <functional>
#include <string>

class QAction;
class QMenu;
class QWidget;

namespace ivora {

class ActionSet;
class MeasurementPlan;
class PlanEditor;

class ElementMenus : public QObject {
    Q_OBJECT

public:
    // `plan` gives the plan being edited (a board opened anew replaces it).
    ElementMenus(QWidget* parent, PlanEditor& editor, std::function<const MeasurementPlan&()> plan);

    // Serves the set's "move_pin_action" (its submenu lists the elements the
    // current pin can go to; its key opens that list at the pointer),
    // "delete_element_action" (the current pin's element) and
    // "new_element_action" (a pin at `new_pin_point()` in a new element).
    void serve(const ActionSet& actions, std::function<QPointF()> new_pin_point);
    // The delete action names the current pin's element and its pin count;
    // called whenever the current pin or the pins change.
    void show_current_element();

    // Fills `menu` with the elements pin `number` can move to (every other
    // one) and a new element.
    void fill_move_menu(QMenu& menu, int number);
    // Fills `menu` with the elements a new pin at `point` can go to, the
    // default one first and marked as the menu's default, then a new element.
    void fill_new_pin_menu(QMenu& menu, QPointF point);

private:
    // The name for a new element, asked of the operator; false when cancelled.
    bool _ask_new_name(std::string& name);
    void _new_pin_in_new_element(QPointF point);
    void _delete_current_element();

    QWidget* _parent;
    PlanEditor& _editor;
    std::function<const MeasurementPlan&()> _plan;
    QAction* _move = nullptr;
    QAction* _delete = nullptr;
};

}  // namespace ivora
