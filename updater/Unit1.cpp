/*
 * Runs a device update in a worker thread and shows its stages, progress and retries in a small
 * fixed-size window. The command line, parsed during construction, leads to an empty window, an
 * automatic run started by a timer, or an error box when nothing was requested. The worker never
 * touches a widget: its reports are queued to the window thread, which applies them. Closing,
 * finishing and destroying the window all go through the same stop-and-join step, so the worker
 * cannot outlive the members it uses. The exit code is read only after that join.
 */
#include "Unit1.h"

#include <QCloseEvent>
#include <QFont>
#include <QMessageBox>
#include <QMetaObject>
#include <QPalette>
#include <string>

#include "debug_output.h"

namespace fw::updater {
namespace {

constexpr int Idle_Width = 442, Idle_Height = 237;  // the empty window started without arguments
constexpr int Auto_Width = 402, Auto_Height = 162;  // the automatic panel
constexpr int Start_Delay_ms = 300;                  // the sequence starts this long after the window

const char* const Caption = "RU38104 ZIV Uzeviv";
const char* const Version = "Ver. 1.200";
const char* const Nothing_Requested = "Error!!! No update must do into device.";

QLabel* bold_label(const QString& text, QWidget* parent, int x, int y, int w) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    label->setGeometry(x, y, w, 20);
    return label;
}

// The text comparison must come before setText: Show_Status refreshes all three labels on every
// report, and only a label whose text differs is logged.
void set_look(QLabel* label, const char* stage, const Status_Look& look) {
    // Each change also goes to the debug output (DebugView on Windows, the terminal elsewhere) as
    // the console tool prints it, so an update can be followed without reading the window.
    if (label->text() != QString::fromUtf8(look.text)) platform::Debug_Output(std::string(stage) + ": " + look.text);
    label->setText(QString::fromUtf8(look.text));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(look.colour.r, look.colour.g, look.colour.b));
    label->setPalette(palette);
}

// Hands the sequence's reports to the window thread. Calls still queued when the window goes are
// dropped by Qt, since the window is their context.
class Window_Sink final : public Status_Sink {
public:
    explicit Window_Sink(TFUpdate* window, Message_Box& boxes) : window_(window), boxes_(boxes) {}

    void Show_Status(int init, int firmware, int project) override {
        post([init, firmware, project](TFUpdate* w) { w->Show_Status(init, firmware, project); });
    }
    void progress(int percent) override {
        post([percent](TFUpdate* w) { w->GPB->setValue(percent); });
    }
    void retrying(const Tarm_SER::Retry_Note& note) override {
        // The count is in milliseconds and the division drops the fraction: 4500 shows as 4 s. A
        // note that is not retrying gives an empty text, which hides the label again.
        const QString text = note.retrying
                                 ? QString::asprintf("No answer at 0x%06X: resending, %lld s since the last accepted block",
                                                     note.address, static_cast<long long>(note.since_last_accepted.count() / 1000))
                                 : QString();
        post([text](TFUpdate* w) {
            w->L_Retry->setText(text);
            w->L_Retry->setVisible(!text.isEmpty());
        });
    }
    void error(const std::string& message) override {
        // The queued call takes the box pointer and its own copy of the text, not this sink: the
        // sink is a local of the worker thread and may be gone when the window thread runs the
        // call.
        Message_Box* boxes = &boxes_;
        const QString text = QString::fromStdString(message);
        post([boxes, text](TFUpdate* w) { boxes->error(w, text); });
    }

private:
    template <class F>
    void post(F f) {
        // Queued, not blocking: the window thread may be waiting in stop_sequence for this worker
        // to end, and a report that waited for the window in turn would deadlock.
        TFUpdate* w = window_;
        QMetaObject::invokeMethod(w, [w, f] { f(w); }, Qt::QueuedConnection);
    }
    TFUpdate* window_;
    Message_Box& boxes_;
};

}  // namespace

void Qt_Message_Box::error(QWidget* parent, const QString& text) {
    QMessageBox::critical(parent, QStringLiteral("Error"), text, QMessageBox::Ok);
}

TFUpdate::TFUpdate(const QStringList& arguments, Sequence_Settings settings, Message_Box& boxes, QWidget* parent)
    : QWidget(parent), settings_(std::move(settings)), boxes_(boxes) {
    setWindowTitle(QString::fromUtf8(Caption));

    Panel_Button = new QWidget(this);
    Panel_Button->setGeometry(0, 0, Idle_Width, Idle_Height);

    // Both panels sit at the same origin; FormCreate picks the one to show.
    Panel_Auto = new QWidget(this);
    Panel_Auto->setGeometry(0, 0, Auto_Width, Auto_Height);
    bold_label(QStringLiteral("INIT"), Panel_Auto, 16, 12, 110);
    bold_label(QStringLiteral("FIRMWARE"), Panel_Auto, 16, 40, 110);
    bold_label(QStringLiteral("PROJECT"), Panel_Auto, 16, 68, 110);
    LInit = bold_label(QString(), Panel_Auto, 130, 12, 260);
    LFirm = bold_label(QString(), Panel_Auto, 130, 40, 260);
    LProj = bold_label(QString(), Panel_Auto, 130, 68, 260);
    GPB = new QProgressBar(Panel_Auto);
    GPB->setGeometry(16, 98, 370, 20);
    GPB->setRange(0, 100);
    L_Retry = new QLabel(Panel_Auto);
    L_Retry->setGeometry(16, 120, 370, 18);
    L_Retry->setVisible(false);
    L_Version = new QLabel(QString::fromUtf8(Version), Panel_Auto);
    L_Version->setGeometry(16, 140, 120, 18);

    T_Avvio_Auto = new QTimer(this);
    T_Avvio_Auto->setSingleShot(true);
    T_Avvio_Auto->setInterval(Start_Delay_ms);
    connect(T_Avvio_Auto, &QTimer::timeout, this, [this] { T_Avvio_AutoTimer(); });

    // Comes last because it uses the panels, labels, bar and timer created above.
    FormCreate(arguments);
}

TFUpdate::~TFUpdate() { stop_sequence(); }

void TFUpdate::FormCreate(const QStringList& arguments) {
    std::vector<std::string> args;
    for (const QString& a : arguments) args.push_back(a.toStdString());
    request = parse_command_line(args);
    if (request.PCount == 0) {
        Panel_Auto->hide();
        Panel_Button->show();
        setFixedSize(Idle_Width, Idle_Height);
        return;
    }
    if (request.anything_requested()) {
        Panel_Button->hide();
        Panel_Auto->show();
        setFixedSize(Auto_Width, Auto_Height);
        GPB->setValue(0);
        // With only firmware requested, FIRMWARE starts as waiting and PROJECT as not used.
        Show_Status(Init_Waiting, request.PFirm ? Stage_Waiting : Stage_Not_Used,
                    request.PProj ? Stage_Waiting : Stage_Not_Used);
        T_Avvio_Auto->start();
        return;
    }
    boxes_.error(this, QString::fromUtf8(Nothing_Requested));
    // Makes finish return 1, although no sequence ever ran.
    ends_at_once_ = true;
}

void TFUpdate::Show_Status(int init, int firmware, int project) {
    set_look(LInit, "INIT", init_status(init));
    set_look(LFirm, "FIRMWARE", firm_status(firmware));
    set_look(LProj, "PROJECT", proj_status(project));
}

void TFUpdate::T_Avvio_AutoTimer() {
    T_Avvio_Auto->stop();
    sequence_ = std::thread([this, token = stop_.get_token()] {
        Window_Sink sink(this, boxes_);
        outcome_ = Auto_Update(request, settings_, sink, token);
        // Set after outcome_ is stored, so a true flag means there is a result to read.
        sequence_done_.store(true);
    });
}

// Can be called repeatedly: after the first join the thread is no longer joinable. The timer stops
// first so that no new sequence can start, and the join blocks until Auto_Update returns.
void TFUpdate::stop_sequence() {
    T_Avvio_Auto->stop();
    stop_.request_stop();
    if (sequence_.joinable()) sequence_.join();
}

int TFUpdate::finish() {
    stop_sequence();
    if (request.PCount == 0) return 0;
    // A window closed before the start delay has passed also ends here with 1, since the worker
    // never ran.
    if (ends_at_once_ || !sequence_done_.load()) return 1;
    return outcome_.all_ok(request) ? 0 : 1;
}

void TFUpdate::closeEvent(QCloseEvent* event) {
    // Stops the transfer after the frame in flight and closes the port before the window goes.
    stop_sequence();
    event->accept();
}

}  // namespace fw::updater
