// Test support: bounded waits on the event loop.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <functional>

namespace ivora::test_support {

// Processes events until `done` holds or `timeout_ms` passed; returns `done()`.
inline bool run_until(const std::function<bool()>& done, int timeout_ms = 5000) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < timeout_ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return done();
}

// Processes events for `ms` milliseconds.
inline void run_for(int ms) {
    run_until([] { return false; }, ms);
}

}  // namespace ivora::test_support
