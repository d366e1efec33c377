// The design import dialog and the steps around it.
#include "app/design_import.h"

#include "app/dialog_folder.h"
#include "app/file_filters.h"
#include "core/errors.h"
#include "model/ufiv.h"
#include "ui/command_failure.h"
#include "ui/dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

namespace ivora {

namespace {

// A file name as written, never read as markup.
QLabel* plain_label(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

}  // namespace

DesignImportDialog::DesignImportDialog(const QString& design_path, DialogFolder& folder, QWidget* parent)
    : QDialog(parent), _design_path(design_path), _folder(folder) {
    setWindowTitle(QCoreApplication::translate("t", "Импорт из проекта платы"));
    auto* form = new QFormLayout(this);
    form->addRow(QCoreApplication::translate("t", "Проект:"), plain_label(QFileInfo(design_path).fileName(), this));
    _netlist = _file_row(QCoreApplication::translate("t", "Список цепей IPC-D-356:"),
                         QCoreApplication::translate("t", "Список цепей"), netlist_filter());
    form->addRow(QCoreApplication::translate("t", "Список цепей IPC-D-356:"), _netlist->parentWidget());
    _side = new QComboBox(this);
    _side->addItem(QCoreApplication::translate("t", "Обе стороны"));
    _side->addItem(QCoreApplication::translate("t", "Верхняя сторона"));
    _side->addItem(QCoreApplication::translate("t", "Нижняя сторона (снимок зеркальный)"));
    form->addRow(QCoreApplication::translate("t", "Сторона:"), _side);
    _one_per_net = new QCheckBox(QCoreApplication::translate("t", "Одна точка на цепь"), this);
    form->addRow(QString(), _one_per_net);
    _photo = _file_row(QCoreApplication::translate("t", "Снимок платы:"),
                       QCoreApplication::translate("t", "Снимок платы"), picture_files_filter());
    form->addRow(QCoreApplication::translate("t", "Снимок платы:"), _photo->parentWidget());
    _pads = new QLineEdit(this);
    _pads->setPlaceholderText("U1.1=120,80 U5.3=900,410");
    _pads->setToolTip(QCoreApplication::translate(
        "t",
        "Площадки, найденные на снимке, с их пикселями: две совмещают сдвиг, поворот и масштаб, "
        "три и более — аффинное преобразование. Без снимка план рисуется по проекту."));
    form->addRow(QCoreApplication::translate("t", "Площадки на снимке:"), _pads);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

QLineEdit* DesignImportDialog::_file_row(const QString& label, const QString& caption, const QString& filter) {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* field = new QLineEdit(row);
    field->setAccessibleName(label);
    auto* browse = new QPushButton(QCoreApplication::translate("t", "Обзор…"), row);
    layout->addWidget(field);
    layout->addWidget(browse);
    connect(browse, &QPushButton::clicked, this, [this, field, caption, filter] {
        const QString path = _folder.remember(dialogs().open_file_name(this, caption, _folder.folder(), filter));
        if (!path.isEmpty()) field->setText(path);
    });
    return field;
}

design::ImportRequest DesignImportDialog::request() const {
    design::ImportRequest request;
    request.design_path = _design_path.toStdString();
    if (!_netlist->text().trimmed().isEmpty()) request.netlist_path = _netlist->text().trimmed().toStdString();
    if (_side->currentIndex() == 1) request.options.side = design::Side::top;
    if (_side->currentIndex() == 2) request.options.side = design::Side::bottom;
    request.options.one_pin_per_net = _one_per_net->isChecked();
    if (!_photo->text().trimmed().isEmpty()) request.photo_path = _photo->text().trimmed().toStdString();
    for (const QString& item : _pads->text().split(QRegularExpression("[\\s;]+"), Qt::SkipEmptyParts)) {
        const std::optional<design::PadOnPhoto> pad = design::parse_pad_on_photo(item.toStdString());
        if (!pad) throw ValueError("\"" + item.toStdString() + "\" is not a pad with its pixel, such as U1.1=120,80");
        request.pads_on_photo.push_back(*pad);
    }
    if (request.photo_path && request.pads_on_photo.size() < 2)
        throw ValueError("Name at least two pads found on the photo, such as U1.1=120,80 U5.3=900,410");
    return request;
}

QString import_summary(const design::ImportedPlan& plan) {
    QString text = QCoreApplication::translate("t", "Элементов %1, точек %2, цепей %3.")
                       .arg(plan.board.elements.size())
                       .arg(pin_count(plan.board))
                       .arg(plan.nets) +
                   "\n" +
                   QCoreApplication::translate("t", "Обход: %1 мм (в порядке проекта %2 мм).")
                       .arg(plan.walk_mm, 0, 'f', 0)
                       .arg(plan.design_order_mm, 0, 'f', 0);
    if (plan.fit)
        text +=
            "\n" + QCoreApplication::translate("t", "Невязка совмещения: %1 пикс. (%2 мм), худшая площадка %3 пикс.")
                       .arg(plan.fit->residual_px, 0, 'f', 2)
                       .arg(plan.fit->residual_mm, 0, 'f', 3)
                       .arg(plan.fit->max_residual_px, 0, 'f', 2);
    return text;
}

DesignImport::DesignImport(QWidget* window, DialogFolder& folder, std::function<bool()> may_discard,
                           std::function<void(const QString&)> open)
    : QObject(window), _window(window), _folder(folder), _may_discard(std::move(may_discard)), _open(std::move(open)) {}

void DesignImport::run() {
    if (!_may_discard()) return;
    const QString design_path = _folder.remember(dialogs().open_file_name(
        _window, QCoreApplication::translate("t", "Проект платы"), _folder.folder(), design_files_filter()));
    if (design_path.isEmpty()) return;
    DesignImportDialog dialog(design_path, _folder, _window);
    if (dialog.exec() != QDialog::Accepted) return;
    std::optional<design::ImportedPlan> plan;
    if (!run_operator_command(_window, QCoreApplication::translate("t", "Ошибка"),
                              QCoreApplication::translate("t", "Не удалось построить план по проекту платы"),
                              [&] { plan = design::import_plan(dialog.request()); }))
        return;
    const QString plan_path = _folder.remember(dialogs().save_file_name(
        _window, QCoreApplication::translate("t", "Сохранить план"),
        _folder.file_path(QFileInfo(design_path).completeBaseName() + ".uzf"), board_archive_filter()));
    if (plan_path.isEmpty()) return;
    QString written;
    if (!run_operator_command(_window, QCoreApplication::translate("t", "Ошибка"),
                              QCoreApplication::translate("t", "Не удалось сохранить план"), [&] {
                                  written =
                                      QString::fromStdString(save_board_to_ufiv(plan_path.toStdString(), plan->board));
                              }))
        return;
    _open(written);
    dialogs().message(_window, QMessageBox::Information, QCoreApplication::translate("t", "Импорт из проекта платы"),
                      import_summary(*plan));
}

}  // namespace ivora
