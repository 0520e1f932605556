#pragma once
// SIGTERM and SIGINT (Ctrl-C in the terminal that started the program) as a call on the window
// thread: a program then ends as when its window is closed, instead of dying in the middle of its
// work (the updater with the port in the middle of a frame and a read-back copy left behind, the
// configurator without writing its settings). Both programs use it.
#include <functional>

#include <QObject>

class QTimer;

namespace fw {

// What both programs do on a stop request, as when the user closes the main window: every window is
// closed (an open box too, as by its OK or No) and the event loop ends.
void End_As_Closed();

class Stop_Requests : public QObject {
public:
    // `on_stop` runs on the thread of this object's event loop soon after the first signal, and again
    // while the program still shows a window: one that opened meanwhile (a box shown during the
    // start-up or by the closing itself, or the main window once such a box has gone) closes too.
    // A second signal ends the program at once, as it would have without this object.
    explicit Stop_Requests(std::function<void()> on_stop, QObject* parent = nullptr);
    ~Stop_Requests() override;
    Stop_Requests(const Stop_Requests&) = delete;
    Stop_Requests& operator=(const Stop_Requests&) = delete;

private:
    void poll();

    std::function<void()> on_stop_;
    QTimer* timer_ = nullptr;
    bool stopped_ = false;
    bool stop_queued_ = false;  // a call of on_stop waits in the event queue
};

}  // namespace fw
