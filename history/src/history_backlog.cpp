// The status-bar words for results that wait.
#include "history/history_recorder.h"

#include <QCoreApplication>

namespace ivora::history {

namespace {

QString fault_text(HistoryFault fault, bool server) {
    switch (fault) {
        case HistoryFault::none:
            return QString();
        case HistoryFault::unreachable:
            return server ? QCoreApplication::translate("t", "сервер недоступен")
                          : QCoreApplication::translate("t", "файл не открывается");
        case HistoryFault::busy:
            return QCoreApplication::translate("t", "файл занят другой программой");
        case HistoryFault::schema_newer:
            return QCoreApplication::translate("t", "схема базы новее программы");
        case HistoryFault::no_permission:
            return QCoreApplication::translate("t", "нет прав на запись");
        case HistoryFault::disk_full:
            return QCoreApplication::translate("t", "диск заполнен");
        case HistoryFault::corrupt:
            return server ? QCoreApplication::translate("t", "база повреждена")
                          : QCoreApplication::translate("t", "файл истории повреждён");
        case HistoryFault::other:
            break;
    }
    return QCoreApplication::translate("t", "ошибка записи");
}

}  // namespace

bool HistoryBacklog::operator==(const HistoryBacklog& other) const {
    return server == other.server && waiting == other.waiting && fault == other.fault &&
           unjournalled == other.unjournalled && journal_fault == other.journal_fault && elsewhere == other.elsewhere;
}

QString backlog_text(const HistoryBacklog& backlog) {
    if (backlog.waiting == 0) return QString();
    QStringList reasons;
    if (backlog.fault != HistoryFault::none) reasons << fault_text(backlog.fault, backlog.server);
    if (backlog.unjournalled > 0) {
        // The journal is a local file whatever the history is.
        const QString why = fault_text(backlog.journal_fault, false);
        reasons << (why.isEmpty() ? QCoreApplication::translate("t", "журнал не пишется")
                                  : QCoreApplication::translate("t", "журнал не пишется: %1").arg(why));
    }
    const QString count = QCoreApplication::translate("t", "история: ждут записи %1").arg(backlog.waiting);
    return reasons.isEmpty() ? count : count + " (" + reasons.join("; ") + ")";
}

}  // namespace ivora::history
