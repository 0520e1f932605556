#include "stop_requests.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <atomic>
#include <csignal>

namespace fw {

void End_As_Closed() {
    QApplication::closeAllWindows();
    QApplication::quit();
}

namespace {

constexpr int Poll_ms = 50;  // how soon a signal is acted on

std::atomic<bool> signalled{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

// Only what a signal handler may do: note the request, and let the next signal take its default.
extern "C" void on_signal(int number) {
    signalled.store(true);
    std::signal(number, SIG_DFL);
}

using Handler = void (*)(int);
Handler previous_term = SIG_DFL;
Handler previous_int = SIG_DFL;

}  // namespace

Stop_Requests::Stop_Requests(std::function<void()> on_stop, QObject* parent)
    : QObject(parent), on_stop_(std::move(on_stop)) {
    signalled.store(false);
    previous_term = std::signal(SIGTERM, on_signal);
    previous_int = std::signal(SIGINT, on_signal);
    timer_ = new QTimer(this);
    timer_->setInterval(Poll_ms);
    connect(timer_, &QTimer::timeout, this, &Stop_Requests::poll);
    timer_->start();
}

Stop_Requests::~Stop_Requests() {
    std::signal(SIGTERM, previous_term == SIG_ERR ? SIG_DFL : previous_term);
    std::signal(SIGINT, previous_int == SIG_ERR ? SIG_DFL : previous_int);
}

namespace {

bool window_shown() {
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [](const QWidget* w) { return w->isVisible(); });
}

}  // namespace

void Stop_Requests::poll() {
    if (!signalled.load() || stop_queued_ || (stopped_ && !window_shown())) return;
    stopped_ = true;
    // Queued rather than called here: Qt does not fire a timer again while its own call runs, and the
    // closing may wait in a box that a later poll has to close.
    stop_queued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            stop_queued_ = false;
            if (on_stop_) on_stop_();
        },
        Qt::QueuedConnection);
}

}  // namespace fw
