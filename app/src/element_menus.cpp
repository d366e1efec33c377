// Menu entries over the plan editor's element edits.
#include "app/element_menus.h"

#include "measurement/measurement_plan.h"
#include "model/pin_names.h"
#include "session/plan_editor.h"
#include "ui/dialogs.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>

#include <string>

namespace ivora {

namespace {

QString element_text(const MeasurementPlan& plan, std::size_t element) {
    return QString::fromStdString(element_display_name(plan, element));
}

}  // namespace

ElementMenus::ElementMenus(QWidget* parent, PlanEditor& editor, std::function<const MeasurementPlan&()> plan)
    : QObject(parent), _parent(parent), _editor(editor), _plan(std::move(plan)) {}

bool ElementMenus::_ask_new_name(std::string& name) {
    const std::optional<QString> entered =
        dialogs().text(_parent, QCoreApplication::translate("t", "Новый элемент"),
                       QCoreApplication::translate("t", "Обозначение элемента на плате (например, U1):"), QString());
    if (!entered) return false;
    name = entered->trimmed().toStdString();
    return true;
}

void ElementMenus::add_pin_commands(QMenu& menu, int number) {
    const MeasurementPlan& plan = _plan();
    const std::size_t own = plan.place_of(number).element;
    QMenu* move = menu.addMenu(QCoreApplication::translate("t", "Перенести в элемент"));
    move->setObjectName("move_pin_menu");
    for (std::size_t element = 0; element < plan.elements.size(); ++element) {
        if (element == own) continue;
        QAction* to = move->addAction(element_text(plan, element));
        to->setObjectName(QString("move_pin_to_%1").arg(element));
        connect(to, &QAction::triggered, this, [this, number, element] { _editor.move_pin_to(number, element); });
    }
    move->addSeparator();
    QAction* to_new = move->addAction(QCoreApplication::translate("t", "Новый элемент…"));
    to_new->setObjectName("move_pin_to_new_element");
    connect(to_new, &QAction::triggered, this, [this, number] {
        std::string name;
        if (_ask_new_name(name)) _editor.move_pin_to_new_element(number, name);
    });
    const std::size_t pins = plan.elements[own].pins.size();
    QAction* remove = menu.addAction(
        QCoreApplication::translate("t", "Удалить элемент %1 (точек: %2)").arg(element_text(plan, own)).arg(pins));
    remove->setObjectName("delete_element_action");
    connect(remove, &QAction::triggered, this, [this, own] { _editor.delete_element(own); });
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
    connect(to_new, &QAction::triggered, this, [this, point] {
        std::string name;
        if (_ask_new_name(name)) _editor.append_pin_to_new_element(point.x(), point.y(), name);
    });
}

}  // namespace ivora
