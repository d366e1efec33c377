// Status bar of the main window.
#include "app/bench_status_bar.h"

#include "session/bench_session.h"
#include "session/pin_writer.h"
#include "session/reference_sights.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSizeGrip>
#include <QStringList>
#include <QStyleOption>
#include <QTimer>

namespace ivora {

namespace {

// One line of text cut to the room the bar leaves it, ending in "…"; it asks
// for little room, so that a long text neither widens the window nor runs
// over the widgets beside it.
class ElidingLabel : public QLabel {
public:
    using QLabel::QLabel;

    QSize minimumSizeHint() const override {
        return {fontMetrics().averageCharWidth() * 8, QLabel::minimumSizeHint().height()};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QRect room = contentsRect();
        painter.drawText(room, Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine,
                         fontMetrics().elidedText(text(), Qt::ElideRight, room.width()));
    }
};

}  // namespace

BenchStatusBar::BenchStatusBar(QWidget* parent) : QStatusBar(parent) {
    setObjectName("bench_status_bar");
    // Messages go into a label of their own, left of the others, as the bar
    // itself would draw them over its widgets when they are long.
    _message = new ElidingLabel(this);
    _message->setObjectName("status_message_label");
    _message->setTextFormat(Qt::PlainText);
    addPermanentWidget(_message, 1);
    connect(this, &QStatusBar::messageChanged, this, [this](const QString& message) {
        _message->setText(message);
        _message->setToolTip(message);
    });
    _search_progress = new QProgressBar(this);
    _search_progress->setFormat(QCoreApplication::translate("t", "Подбор параметров: %v / %m"));
    _search_progress->setMaximumWidth(260);
    _cancel_search = new QPushButton(QCoreApplication::translate("t", "Отменить подбор"), this);
    connect(_cancel_search, &QPushButton::clicked, this, &BenchStatusBar::cancel_search_requested);
    _device = new ElidingLabel(this);
    _board = new ElidingLabel(this);
    _pin = new QLabel(this);
    _blind = new QLabel(this);
    _blind->setObjectName("blind_pins_label");
    _blind->hide();
    // File names and device texts come from outside: "<b>x.uzf" is a name, not markup.
    for (QLabel* label : {_device, _board, _pin}) label->setTextFormat(Qt::PlainText);
    for (QWidget* part :
         std::initializer_list<QWidget*>{_search_progress, _cancel_search, _blind, _device, _board, _pin})
        addPermanentWidget(part);
    hide_search_progress();
}

void BenchStatusBar::follow(BenchSession& session) {
    BenchLoop& loop = session.loop();
    const auto show_file = [this, &session] { show_board(session.file_path()); };
    const auto show_current_pin = [this, &session] {
        show_pin(session.plan().get_current_index(), static_cast<int>(session.plan().pin_count()));
    };
    connect(&session, &BenchSession::file_state_changed, this, show_file);
    connect(&session, &BenchSession::current_pin_changed, this, show_current_pin);
    connect(&loop, &BenchLoop::connection_changed, this, [this, &loop] { show_device(loop.device_description()); });
    connect(&loop, &BenchLoop::search_progress, this, &BenchStatusBar::show_search_progress);
    connect(&loop, &BenchLoop::search_finished, this, [this](bool applied) {
        hide_search_progress();
        showMessage(applied ? QCoreApplication::translate("t", "Подбор параметров завершён")
                            : QCoreApplication::translate("t", "Подбор параметров отменён, параметры прежние"),
                    message_ms);
    });
    const PinWriter& writer = session.pin_writer();
    connect(&writer, &PinWriter::write_started, this, [this](int pin) {
        showMessage(QCoreApplication::translate("t", "Подбор настроек точки %1: держите щуп на выводе").arg(pin));
    });
    connect(&writer, &PinWriter::write_finished, this,
            [this, &writer](int pin, PinWrite outcome) { showMessage(writer.outcome_text(pin, outcome), message_ms); });
    connect(&session, &BenchSession::pin_recorded, this,
            [this] { showMessage(QCoreApplication::translate("t", "Результат точки записан"), message_ms); });
    connect(this, &BenchStatusBar::cancel_search_requested, &loop, &BenchLoop::cancel_optimal_search);
    // Counted in test mode only, once per pass of the event loop however many
    // changes come in it: the first count of a board estimates every pin.
    const auto count_blind = [this, &session] {
        if (_blind_pending) return;
        _blind_pending = true;
        QTimer::singleShot(0, this, [this, &session] {
            _blind_pending = false;
            show_blind_pins(session.work_mode() == WorkMode::test ? session.sights().blind_pins() : std::vector<int>{});
        });
    };
    connect(&session, &BenchSession::work_mode_changed, this, count_blind);
    connect(&session, &BenchSession::test_run_changed, this, count_blind);
    connect(&session, &BenchSession::threshold_changed, this, count_blind);
    connect(&session, &BenchSession::pin_threshold_changed, this, count_blind);
    connect(&session.sights(), &ReferenceSights::changed, this, count_blind);
    count_blind();
    show_file();
    show_current_pin();
    show_device(loop.device_description());
}

void BenchStatusBar::show_device(const QString& description) {
    _device->setText(QCoreApplication::translate("t", "Устройство: %1").arg(description));
    _device->setToolTip(_device->text());
}

void BenchStatusBar::show_board(const std::optional<QString>& path) {
    _board->setText(path ? QCoreApplication::translate("t", "Плата: %1").arg(QFileInfo(*path).fileName())
                         : QCoreApplication::translate("t", "Плата не сохранена"));
    _board->setToolTip(path.value_or(QString()));
}

QString BenchStatusBar::pin_text(int index, int count) {
    if (count == 0) return QCoreApplication::translate("t", "Точек нет");
    return QCoreApplication::translate("t", "Точка %1 (всего %2)").arg(index).arg(count);
}

void BenchStatusBar::show_pin(int index, int count) {
    _pin->setText(pin_text(index, count));
}

void BenchStatusBar::show_blind_pins(const std::vector<int>& pins) {
    _blind->setVisible(!pins.empty());
    _blind->setText(QCoreApplication::translate("t", "слепые точки: %1").arg(pins.size()));
    // The tip names the first ones; the results dock's filter lists them all.
    constexpr std::size_t named = 30;
    QStringList numbers;
    for (std::size_t k = 0; k < pins.size() && k < named; ++k) numbers << QString::number(pins[k]);
    if (pins.size() > named) numbers << "…";
    _blind->setToolTip(
        QCoreApplication::translate("t",
                                    "Эталоны этих точек не различают изменение 50 % или не отличаются от "
                                    "обрыва или замыкания при своих настройках: %1")
            .arg(numbers.join(", ")));
}

void BenchStatusBar::show_search_progress(int trials_done, int trial_count) {
    _search_progress->setRange(0, trial_count);
    _search_progress->setValue(trials_done);
    _search_progress->show();
    _cancel_search->show();
}

void BenchStatusBar::hide_search_progress() {
    _search_progress->hide();
    _cancel_search->hide();
}

void BenchStatusBar::paintEvent(QPaintEvent*) {
    // As the bar draws itself, but without the message, which its label shows.
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_PanelStatusBar, &option, &painter, this);
    for (QWidget* part : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!part->isVisible() || qobject_cast<QSizeGrip*>(part)) continue;
        QStyleOption item;
        item.rect = part->geometry().adjusted(-2, -1, 2, 1);
        item.palette = palette();
        style()->drawPrimitive(QStyle::PE_FrameStatusBarItem, &item, &painter, part);
    }
}

}  // namespace ivora
