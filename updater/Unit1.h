#pragma once
// Unit Unit1, form TFUpdate: the product's names for the updater's window (Unit1 is a new form's default unit name).
// The updater's main form. The automatic sequence runs on its own thread and reports back through
// queued calls, so the window paints and answers the whole time, and closing it can stop a transfer
// (a message-pumping wait on the window thread could not be left safely from the close handler).
#include <QLabel>
#include <QProgressBar>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <stop_token>
#include <thread>

#include "update_sequence.h"

namespace fw::updater {

// Message boxes of the updater, behind an interface so the tests can read them.
class Message_Box {
public:
    virtual ~Message_Box() = default;
    virtual void error(QWidget* parent, const QString& text) = 0;
};

class Qt_Message_Box final : public Message_Box {
public:
    void error(QWidget* parent, const QString& text) override;
};

class TFUpdate : public QWidget {
    Q_OBJECT

public:
    // `arguments` without the program name.
    TFUpdate(const QStringList& arguments, Sequence_Settings settings, Message_Box& boxes, QWidget* parent = nullptr);
    ~TFUpdate() override;

    // The arguments requested nothing: the error box was shown and the program ends.
    bool ends_at_once() const { return ends_at_once_; }
    // The sequence has run to its end (or was stopped).
    bool sequence_done() const { return sequence_done_.load(); }
    // Stops the sequence if it still runs, then gives the program's exit code: 0 when every
    // requested stage ended "OK" (or nothing was asked of the idle window), 1 otherwise, also when
    // nothing was requested, the sequence was stopped or never started.
    int finish();

    void Show_Status(int init, int firmware, int project);

    QWidget* Panel_Button = nullptr;
    QWidget* Panel_Auto = nullptr;
    QLabel* LInit = nullptr;
    QLabel* LFirm = nullptr;
    QLabel* LProj = nullptr;
    QLabel* L_Retry = nullptr;  // says when a block is being resent
    QLabel* L_Version = nullptr;
    QProgressBar* GPB = nullptr;
    QTimer* T_Avvio_Auto = nullptr;

    Update_Request request;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate(const QStringList& arguments);
    void T_Avvio_AutoTimer();
    void stop_sequence();

    Sequence_Settings settings_;
    Message_Box& boxes_;
    bool ends_at_once_ = false;
    std::stop_source stop_;
    std::thread sequence_;
    std::atomic<bool> sequence_done_{false};
    Sequence_Outcome outcome_;  // written by the sequence's thread before sequence_done_
};

}  // namespace fw::updater
