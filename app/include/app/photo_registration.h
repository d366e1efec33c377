// Moving the open plan onto a retaken photo by clicks: the photo file, then a
// dialog where the operator chooses pins in a list and right-clicks their
// places on the new photo, with the fit's residual and a preview of every
// pin placed by it; applying moves the plan (Ctrl+Z takes it back). The
// points and the fit are design/'s ClickRegistration, the move the session's
// plan editor.
#pragma once

#include "design/click_registration.h"

#include <QDialog>
#include <QObject>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStatusBar;

namespace ivora {

class BenchSession;
class BoardWidget;
class DialogFolder;

class PhotoRegistrationDialog : public QDialog {
    Q_OBJECT

public:
    // `photo` must be a picture; `plan` outlives the dialog.
    PhotoRegistrationDialog(const Board& plan, const QImage& photo, QWidget* parent = nullptr);

    const design::ClickRegistration& registration() const { return _registration; }
    QListWidget* pin_list() const { return _pins; }
    QLineEdit* filter_field() const { return _filter; }
    BoardWidget* photo_view() const { return _view; }
    QLabel* status_label() const { return _status; }
    QPushButton* undo_button() const { return _undo; }
    QPushButton* apply_button() const { return _apply; }

    // A right click on the photo at `scene` (its pixels): the chosen pin's place.
    void place_at(const QPointF& scene);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void _choose_row(int row);
    void _filter_rows(const QString& text);
    void _undo_point();
    void _refresh(const QString& note = QString());
    QString _row_text(std::size_t pin) const;

    const Board& _plan;
    QImage _photo;
    design::ClickRegistration _registration;
    QListWidget* _pins = nullptr;
    QLineEdit* _filter = nullptr;
    BoardWidget* _view = nullptr;
    QLabel* _status = nullptr;
    QPushButton* _undo = nullptr;
    QPushButton* _apply = nullptr;
};

class PhotoRegistration : public QObject {
    Q_OBJECT

public:
    // Everything outlives the command, which becomes the window's child.
    PhotoRegistration(QWidget& window, BenchSession& session, DialogFolder& folder, QStatusBar& status_bar);

    void run();

private:
    QWidget& _window;
    BenchSession& _session;
    DialogFolder& _folder;
    QStatusBar& _status_bar;
};

}  // namespace ivora
