// Importing a test plan from a board's design files in the window: the
// design file, then a dialog for the netlist, side, one pin per net and an
// optional photo with the pads found on it, then where to save the plan,
// which is then opened like any board. The work is done by design/.
#pragma once

#include "design/plan_import.h"

#include <QDialog>
#include <QObject>

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace ivora {

class DialogFolder;

class DesignImportDialog : public QDialog {
    Q_OBJECT

public:
    DesignImportDialog(const QString& design_path, DialogFolder& folder, QWidget* parent = nullptr);

    // What the fields ask for; ValueError naming a pad on the photo that is not "U1.1=x,y".
    design::ImportRequest request() const;

    QLineEdit* netlist_field() const { return _netlist; }
    QComboBox* side_box() const { return _side; }
    QCheckBox* one_per_net_box() const { return _one_per_net; }
    QLineEdit* photo_field() const { return _photo; }
    QLineEdit* pads_field() const { return _pads; }

private:
    QLineEdit* _file_row(const QString& label, const QString& caption, const QString& filter);

    QString _design_path;
    DialogFolder& _folder;
    QLineEdit* _netlist = nullptr;
    QComboBox* _side = nullptr;
    QCheckBox* _one_per_net = nullptr;
    QLineEdit* _photo = nullptr;
    QLineEdit* _pads = nullptr;
};

class DesignImport : public QObject {
    Q_OBJECT

public:
    // `may_discard` asks to save unsaved changes (false: stop), `open` opens the written plan.
    DesignImport(QWidget* window, DialogFolder& folder, std::function<bool()> may_discard,
                 std::function<void(const QString&)> open);

    void run();

private:
    QWidget* _window;
    DialogFolder& _folder;
    std::function<bool()> _may_discard;
    std::function<void(const QString&)> _open;
};

// "Элементов 57, точек 236, цепей 111 …": what an import made, for the operator.
QString import_summary(const design::ImportedPlan& plan);

}  // namespace ivora
