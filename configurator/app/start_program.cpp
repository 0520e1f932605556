/*
 * Runs an external program while the window keeps repainting but takes no input, and puts off a
 * stop request until that program has ended. Start_Program and Stop_Request work together through
 * program_running_ and stop_pending_.
 */
#include <QApplication>
#include <QCursor>
#include <QEvent>

#include "UFramewrightFirmWare.h"
#include "stop_requests.h"

namespace fw {

namespace {

// Input that must not reach the windows while a started program runs: they still repaint.
class Input_Blocker : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::Wheel:
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            case QEvent::Shortcut:
            case QEvent::ShortcutOverride:
            case QEvent::ContextMenu:
            case QEvent::TouchBegin:
            case QEvent::TouchUpdate:
            case QEvent::TouchEnd:
            case QEvent::Close:
                // True swallows the event. Close is in the list, so closing windows now would have
                // no effect, which is why Stop_Request waits.
                return true;
            default:
                return QObject::eventFilter(watched, event);
        }
    }
};

}  // namespace

platform::Process_Outcome TFFramewrightFirmWare::Start_Program(const std::string& NomeSW,
                                                               const std::vector<std::string>& Parameter) {
    Input_Blocker blocker;
    // Installed on the application, the filter sees events before the widgets do.
    qApp->installEventFilter(&blocker);
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    program_running_ = true;
    const platform::Process_Outcome outcome =
        platform::Run_And_Wait(NomeSW, Parameter, Start_Program_Wait_Limit, [] { QApplication::processEvents(); });
    program_running_ = false;
    QApplication::restoreOverrideCursor();
    qApp->removeEventFilter(&blocker);
    if (stop_pending_) {
        // Queued: the caller (the update dialog) finishes its step first, then everything closes.
        stop_pending_ = false;
        QMetaObject::invokeMethod(this, [this] { Stop_Request(); }, Qt::QueuedConnection);
        return outcome;
    }
    // Skipped when a stop was pending; the caller still gets the outcome.
    if (!outcome.started) ctx_.boxes.Error(outcome.error);
    return outcome;
}

void TFFramewrightFirmWare::Stop_Request() {
    if (program_running_) {
        stop_pending_ = true;
        return;
    }
    End_As_Closed();
}

}  // namespace fw
