// Start_Program: the argument list reaches the program unchanged, the wait ends with the program or
// at the limit, and meanwhile the windows repaint but take no input.
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <csignal>
#include <memory>

#include "UFramewrightFirmWare.h"
#include "file_io.h"
#include "gui_fixture.h"
#include "stop_requests.h"

namespace fw::test {

namespace {

using namespace std::chrono_literals;

class Start_Program : public Gui_Test {
protected:
    void SetUp() override {
        Gui_Test::SetUp();
        w = std::make_unique<TFFramewrightFirmWare>(ctx, dir_app());
        w->show();
    }
    void TearDown() override {
        w.reset();
        Gui_Test::TearDown();
    }
    std::unique_ptr<TFFramewrightFirmWare> w;
};

class Paint_Counter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return QObject::eventFilter(watched, event);
    }
};

// A small program that writes the arguments it gets to a file, or sleeps (tests/platform/test_child.cpp).
const std::string child = FW_TEST_CHILD;

TEST_F(Start_Program, ArgumentsReachTheProgramAsAListAndItsEndEndsTheWait) {
    const std::string out = app_path("args.txt");
    // Blanks, quotes and shell characters stay inside their argument: no shell splits them.
    const auto outcome = w->Start_Program(child, {"args", out, "COM 3", "\"quoted\"", "$HOME;x", "a\\b \\"});
    EXPECT_TRUE(outcome.started);
    EXPECT_TRUE(outcome.finished);
    EXPECT_EQ(read_file("args.txt"), std::string("COM 3\0\"quoted\"\0$HOME;x\0a\\b \\\0", 29));
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(Start_Program, ProgramPastTheLimitIsLeftRunningAndTheCallerGoesOn) {
    w->Start_Program_Wait_Limit = 200ms;
    const auto begin = std::chrono::steady_clock::now();
    const auto outcome = w->Start_Program(child, {"sleep", "3000"});
    const auto waited = std::chrono::steady_clock::now() - begin;
    EXPECT_TRUE(outcome.started);
    EXPECT_FALSE(outcome.finished);
    EXPECT_LT(waited, 3s);
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(Start_Program, MissingProgramIsReportedWithItsName) {
    const std::string missing = app_path("USB_38104_Update");
    const auto outcome = w->Start_Program(missing, {"COM1"});
    EXPECT_FALSE(outcome.started);
    ASSERT_EQ(boxes.errors().size(), 1u);
    EXPECT_NE(boxes.errors()[0].find(missing), std::string::npos) << boxes.errors()[0];
}

TEST_F(Start_Program, WindowsRepaintButRefuseInputWhileWaiting) {
    // With no configuration open, a step click that got through would show text 18.
    w->Btn_Prm_Gen->setFocus();
    Paint_Counter counter;
    w->installEventFilter(&counter);
    bool during_wait = false;
    QTimer::singleShot(100, w.get(), [&] {
        during_wait = true;
        counter.paints = 0;
        w->repaint();
        QTest::mouseClick(w->Btn_Prm_Gen, Qt::LeftButton);
        QTest::keyClick(w->Btn_Prm_Gen, Qt::Key_Space);
    });
    const auto outcome = w->Start_Program(child, {"sleep", "1000"});
    w->removeEventFilter(&counter);

    ASSERT_TRUE(outcome.finished);
    EXPECT_TRUE(during_wait);
    EXPECT_GT(counter.paints, 0);
    EXPECT_TRUE(boxes.shown.empty());

    // Afterwards the window takes input again.
    QTest::mouseClick(w->Btn_Prm_Gen, Qt::LeftButton);
    EXPECT_EQ(boxes.errors(), std::vector<std::string>{lang[18]});
}

// SIGTERM while the updater runs, wired as the program wires it: the windows close as the close box
// closes them, settings written, once the started program has ended; before, the event loop quit
// with the windows still open and the settings unwritten.
TEST_F(Start_Program, AStopRequestDuringTheWaitClosesAsTheWindowDoesOnceTheProgramHasEnded) {
    Stop_Requests stop_requests([this] { w->Stop_Request(); });
    platform::Process_Outcome outcome;
    bool shown_after_program = false;
    QTimer::singleShot(0, w.get(), [&] {
        QTimer::singleShot(200ms, w.get(), [] { std::raise(SIGTERM); });
        outcome = w->Start_Program(child, {"sleep", "1500"});
        shown_after_program = w->isVisible();
    });
    QTimer guard;  // a loop that never ends fails the test instead of hanging it
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, qApp, &QCoreApplication::quit);
    guard.start(60s);
    QApplication::exec();

    EXPECT_TRUE(guard.isActive()) << "the event loop did not end";
    EXPECT_TRUE(outcome.finished) << "the started program was waited for";
    EXPECT_TRUE(shown_after_program);
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(file_exists(app_path("Framewright.xml"))) << "the settings are written as on closing";
    EXPECT_TRUE(boxes.shown.empty());
}

}  // namespace
}  // namespace fw::test
