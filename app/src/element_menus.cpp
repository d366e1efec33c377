// Menu entries over the plan editor's element edits.
#include "app/element_menus.h"

#include "app/action_set.h"
#include "measurement/measurement_plan.h"
#include "model/pin_names.h"
#include "session/plan_editor.h"
#include "ui/dialogs.h"

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QMenu>

namespace ivora {

namespace {

QString element_text(const MeasurementPlan& plan, std::size_t element) {
    return QString::fromStdString(element_display_name(plan, element));
}

}  // namespace

ElementMenus::ElementMenus(QWidget* parent, PlanEditor& editor, std::function<const MeasurementPlan&()> plan)
    : QObject(parent), _parent(parent), _editor(editor), _plan(std::move(plan)) {}

void ElementMenus::serve(const ActionSet& actions, std::function<QPointF()> new_pin_point) {
    _move = actions.action("move_pin_action");
    _delete = actions.action("delete_element_action");
    auto* move_menu = new QMenu(_parent);
    move_menu->setObjectName("move_pin_menu");
    _move->setMenu(move_menu);
    connect(move_menu, &QMenu::aboutToShow, this, [this, move_menu] {
        move_menu->clear();
        if (_plan().pin_count() > 0) fill_move_menu(*move_menu, _plan().get_current_index());
    });
    // Chosen from the menus, the action opens its submenu; its key opens the list where the operator looks.
    connect(_move, &QAction::triggered, this, [move_menu] { move_menu->exec(QCursor::pos()); });
    connect(_delete, &QAction::triggered, this, &ElementMenus::_delete_current_element);
    connect(actions.action("new_element_action"), &QAction::triggered, this,
            [this, point = std::move(new_pin_point)] { _new_pin_in_new_element(point()); });
    show_current_element();
}

void ElementMenus::show_current_element() {
    if (!_delete) return;
    const MeasurementPlan& plan = _plan();
    if (plan.pin_count() == 0) return _delete->setText(QCoreApplication::translate("t", "Удалить элемент"));
    const std::size_t own = plan.place_of(plan.get_current_index()).element;
    _delete->setText(QCoreApplication::translate("t", "Удалить элемент %1 (точек: %2)")
                         .arg(element_text(plan, own))
                         .arg(plan.elements[own].pins.size()));
}

void ElementMenus::_new_pin_in_new_element(QPointF point) {
    std::string name;
    if (_ask_new_name(name)) _editor.append_pin_to_new_element(point.x(), point.y(), name);
}

void ElementMenus::_delete_current_element() {
    const MeasurementPlan& plan = _plan();
    if (plan.pin_count() > 0) _editor.delete_element(plan.place_of(plan.get_current_index()).element);
}

bool ElementMenus::_ask_new_name(std::string& name) {
    const std::optional<QString> entered =
        dialogs().text(_parent, QCoreApplication::translate("t", "Новый элемент"),
                       QCoreApplication::translate("t", "Обозначение элемента на плате (например, U1):"), QString());
    if (!entered) return false;
    name = entered->trimmed().toStdString();
    return true;
}

void ElementMenus::fill_move_menu(QMenu& menu, int number) {
    const MeasurementPlan& plan = _plan();
    const std::size_t own = plan.place_of(number).element;
    for (std::size_t element = 0; element < plan.elements.size(); ++element) {
        if (element == own) continue;
        QAction* to = menu.addAction(element_text(plan, element));
        to->setObjectName(QString("move_pin_to_%1").arg(element));
        connect(to, &QAction::triggered, this, [this, number, element] { _editor.move_pin_to(number, element); });
    }
    menu.addSeparator();
    QAction* to_new = menu.addAction(QCoreApplication::translate("t", "Новый элемент…"));
    to_new->setObjectName("move_pin_to_new_element");
    connect(to_new, &QAction::triggered, this, [this, number] {
        std::string name;
        if (_ask_new_name(name)) _editor.move_pin_to_new_element(number, name);
    });
}

void ElementMenus::fill_new_pin_menu(QMenu& menu, QPointF point) {
    const MeasurementPlan& plan = _plan();
    const std::optional<std::size_t> chosen = _editor.default_element();
    std::vector<std::size_t> order;
    if (chosen) order.push_back(*chosen);
    for (std::size_t element = 0; element < plan.elements.size(); ++element)
        if (element != chosen) order.push_back(element);
    for (std::size_t element : order) {
        QAction* to = menu.addAction(
            QCoreApplication::translate("t", "Новая точка в элементе %1").arg(element_text(plan, element)));
        to->setObjectName(QString("new_pin_to_%1").arg(element));
        connect(to, &QAction::triggered, this,
                [this, point, element] { _editor.append_pin_to(point.x(), point.y(), element); });
        if (element == chosen) menu.setDefaultAction(to);
    }
    menu.addSeparator();
    QAction* to_new = menu.addAction(QCoreApplication::translate("t", "Новая точка в новом элементе…"));
    to_new->setObjectName("new_pin_to_new_element");
    connect(to_new, &QAction::triggered, this, [this, point] { _new_pin_in_new_element(point); });
}

}  // namespace ivora
