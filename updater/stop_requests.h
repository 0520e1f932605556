#pragma once
// SIGTERM and SIGINT (Ctrl-C in the terminal that started the program) as a call on the window
// thread: the updater then ends as when its window is closed, instead of dying with the port in the
// middle of a frame and a read-back copy left behind.
#include <functional>

#include <QObject>

class QTimer;

namespace fw::updater {

class Stop_Requests : public QObject {
public:
    // `on_stop` runs once, on the thread of this object's event loop, soon after the first signal.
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
};

}  // namespace fw::updater
