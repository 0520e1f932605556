// The options dialog (language pages, language change, check boxes, version check against a local
// HTTP server) and the About box, in a temporary application folder.
#include <QCheckBox>
#include <QMetaObject>
#include <QTabWidget>
#include <QTimer>
#include <QDesktopServices>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "UAbout.h"
#include "USoftOptions.h"
#include "clickable_label.h"
#include "UFramewrightFirmWare.h"
#include "gui_fixture.h"
#include "keyboard.h"
#include "web_links.h"

namespace fw::test {

namespace {

// Receives the URLs the windows ask the desktop to open.
class Url_Catcher : public QObject {
    Q_OBJECT
public:
    // Calls to QDesktopServices::openUrl with an http address now reach open(), which Qt looks up
    // by name, so it must stay a slot that takes one QUrl. Other schemes are not caught.
    Url_Catcher() { QDesktopServices::setUrlHandler("http", this, "open"); }
    // The handler table belongs to the whole process, so the entry must go before this object
    // does, or a later test would call into a destroyed catcher.
    ~Url_Catcher() override { QDesktopServices::unsetUrlHandler("http"); }
    std::vector<std::string> opened;
public slots:
    void open(const QUrl& url) { opened.push_back(url.toString().toStdString()); }
};

// A one-page web server on 127.0.0.1: answers every request with a status and a body, or not at
// all, and keeps the request it received.
class Version_Server : public QObject {
    Q_OBJECT
public:
    // Listening without a port number lets the system pick a free one, so no fixed port has to be
    // free on the test machine. Tests read the chosen port through host().
    Version_Server(std::string status, std::string body, bool silent = false)
        : status_(std::move(status)), body_(std::move(body)), silent_(silent) {
        server_.listen(QHostAddress::LocalHost);
        connect(&server_, &QTcpServer::newConnection, this, &Version_Server::accept_one);
    }
    std::string host() const { return "127.0.0.1:" + std::to_string(server_.serverPort()); }
    // Grows with the bytes of every connection and is never cleared.
    std::string request;
    // Counts accepted connections, whether or not they are answered.
    int requests = 0;
    // Runs when a request has arrived; the answer follows a moment later.
    std::function<void()> on_request;
    // Long enough for a timer of 1 ms started in on_request to fire while the client is still
    // waiting.
    static constexpr int Answer_Delay_ms = 50;

private:
    void accept_one() {
        // The socket is a child of server_, so it is deleted with the server at the latest.
        QTcpSocket* socket = server_.nextPendingConnection();
        ++requests;
        // With this as the context object, the connection ends when the server goes, so the lambda
        // cannot run on a destroyed object.
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            request += socket->readAll().toStdString();
            // A request may arrive in several pieces; the blank line marks the end of its headers.
            // A silent server still records what it received, which lets a test tell a missing
            // answer from a failed connection.
            if (silent_ || request.find("\r\n\r\n") == std::string::npos) return;
            // Runs before the answer is scheduled, so whatever the hook starts overlaps with the
            // client's wait.
            if (on_request) on_request();
            QTimer::singleShot(Answer_Delay_ms, this, [this, socket] { answer(socket); });
        });
    }
    void answer(QTcpSocket* socket) {
        // The length is taken from the body, so an empty body is announced as 0 bytes and is still
        // a complete answer.
        socket->write(("HTTP/1.0 " + status_ + "\r\nContent-Type: text/plain\r\nContent-Length: " +
                       std::to_string(body_.size()) + "\r\n\r\n" + body_)
                          .c_str());
        // Qt sends the bytes still waiting in the write buffer before it closes the connection.
        socket->disconnectFromHost();
    }
    QTcpServer server_;
    std::string status_;
    std::string body_;
    bool silent_;
};

// Builds the dialog but does not show it. The dialog reads the settings and the LANGUAGE folder
// when shown, so a test prepares both first and then calls show().
class Options : public Gui_Test {
protected:
    void SetUp() override {
        Gui_Test::SetUp();
        Setup_Folders(comon, dir_app());
        lang.Load_Default_Language();
        dialog = std::make_unique<TFSoftOptions>(ctx, nullptr);
        // The main window's relabelling, reduced to the dialogs under test.
        ctx.Change_Language = [this] {
            // The count tells a test whether a language change really went through
            // ctx.Change_Language, and how often.
            dialog->Set_Lang();
            ++relabelled;
        };
    }
    void TearDown() override {
        // The dialog was built on ctx from the base fixture, so it goes before the base is torn
        // down.
        dialog.reset();
        Gui_Test::TearDown();
    }
    void add_languages(const std::vector<std::string>& names) const {
        // The name doubles as text 0, so each file is a valid table with one entry. The other
        // texts are not given and keep what the table already holds.
        for (const std::string& n : names) write_file("LANGUAGE/" + n + ".lng", "STR 0 = " + n + "\n");
    }
    // A 48 x 48 picture of one colour, so the slot shows which file it came from.
    void add_flag(const std::string& file, Qt::GlobalColor colour) const {
        QImage image(48, 48, QImage::Format_RGB32);
        image.fill(colour);
        // ASSERT_TRUE leaves this helper only, not the calling test; the failure is still
        // recorded.
        ASSERT_TRUE(image.save(QString::fromStdString(app_path("LANGUAGE/" + file)), "BMP"));
    }
    // The centre pixel of a 48 x 48 picture; the slot's pixmap must be wider and higher than 24
    // pixels.
    static QRgb flag_colour(const Clickable_Label* slot) { return slot->pixmap().toImage().pixel(24, 24); }
    std::vector<std::string> shown_names() const {
        std::vector<std::string> names;
        // isVisibleTo asks whether a slot would show if the dialog did, so the dialog itself need
        // not be on screen. A slot on a tab page that is not in front counts as hidden, so the
        // language page must be the current one.
        for (const Clickable_Label* l : dialog->L_L) {
            if (l->isVisibleTo(dialog.get())) names.push_back(l->text().toStdString());
        }
        return names;
    }

    std::unique_ptr<TFSoftOptions> dialog;
    int relabelled = 0;
};

// The first two numbers are the input, files in the folder and clicks on Next; the rest is what
// the page must then show.
struct Paging_Case {
    const char* name;
    int files;
    int next_clicks;
    const char* indicator;
    int slot_count;
    bool prev;
    bool next;
};

// Case names instead of the struct's bytes in ctest's list.
void PrintTo(const Paging_Case& c, std::ostream* os) { *os << c.name; }

class Options_Paging : public Options, public ::testing::WithParamInterface<Paging_Case> {};

TEST_P(Options_Paging, ShowsSixSlotsAPage) {
    const Paging_Case& c = GetParam();
    std::vector<std::string> names;
    // The names must differ, since each one becomes a file name.
    for (int i = 0; i < c.files; ++i) names.push_back("Lang" + std::to_string(i));
    add_languages(names);
    dialog->show();
    // click() works on a hidden button as long as it is enabled. With 7 files the first click
    // reaches page 2 and hides Next, yet the second and third still arrive, so the dialog itself
    // must refuse to go past the last page.
    for (int i = 0; i < c.next_clicks; ++i) dialog->Btn_Next->click();
    EXPECT_EQ(dialog->L_Page_Lang->text().toStdString(), c.indicator);
    EXPECT_EQ(shown_names().size(), static_cast<std::size_t>(c.slot_count));
    EXPECT_EQ(dialog->Btn_Prev->isVisibleTo(dialog.get()), c.prev);
    EXPECT_EQ(dialog->Btn_Next->isVisibleTo(dialog.get()), c.next);
}

// Seven files fill one page of 6 and leave 1 for the second. With no files the indicator reads
// "Page 1 / 0", Next stays visible, and a click on it does not leave page 1.
INSTANTIATE_TEST_SUITE_P(
    Table, Options_Paging,
    ::testing::Values(Paging_Case{"NoFiles", 0, 1, "Page 1 / 0", 0, false, true},
                      Paging_Case{"SixFilesOnePage", 6, 0, "Page 1 / 1", 6, false, false},
                      Paging_Case{"SevenFilesFirstPage", 7, 0, "Page 1 / 2", 6, false, true},
                      Paging_Case{"SevenFilesSecondPage", 7, 1, "Page 2 / 2", 1, true, false},
                      Paging_Case{"NextOnLastPageStays", 7, 3, "Page 2 / 2", 1, true, false}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(Options, PreviousGoesBackAndSlotsFollowTheSortedList) {
    // Mixed case and order on purpose: sorting by byte value would put B, D and F before a, while
    // the dialog must ignore case. The seventh name, g, falls on page 2.
    add_languages({"g", "B", "a", "F", "e", "D", "c"});
    dialog->show();
    EXPECT_EQ(shown_names(), (std::vector<std::string>{"a", "B", "c", "D", "e", "F"}));
    dialog->Btn_Next->click();
    EXPECT_EQ(shown_names(), (std::vector<std::string>{"g"}));
    dialog->Btn_Prev->click();
    EXPECT_EQ(dialog->L_Page_Lang->text().toStdString(), "Page 1 / 2");
    EXPECT_EQ(shown_names().front(), "a");
}

TEST_F(Options, ReadOnlyLanguageFileIsNotOffered) {
    add_languages({"Deutsch", "English", "Italiano"});
    // Taking away the write permission of owner, group and others makes the file read-only; the
    // other two then move up without a gap.
    std::filesystem::permissions(app_path("LANGUAGE/Deutsch.lng"),
                                 std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                     std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);
    dialog->show();
    EXPECT_EQ(shown_names(), (std::vector<std::string>{"English", "Italiano"}));
}

TEST_F(Options, FlagFallsBackToDefaultFlagThenToNoPicture) {
    // Slots follow the sorted names, so slot 0 is English, without a flag of its own, and slot 1
    // is Italiano.
    add_languages({"English", "Italiano"});
    add_flag("Italiano.bmp", Qt::green);
    dialog->show();
    EXPECT_FALSE(dialog->I_L[0]->isVisibleTo(dialog.get()));  // no flag and no DefaultFlag.bmp
    EXPECT_TRUE(dialog->L_L[0]->isVisibleTo(dialog.get()));
    EXPECT_EQ(flag_colour(dialog->I_L[1]), QColor(Qt::green).rgb());

    // Hiding and showing again makes the dialog look for the pictures afresh. The default fills in
    // for English, while Italiano keeps its own green flag.
    add_flag("DefaultFlag.bmp", Qt::blue);
    dialog->hide();
    dialog->show();
    ASSERT_TRUE(dialog->I_L[0]->isVisibleTo(dialog.get()));
    EXPECT_EQ(flag_colour(dialog->I_L[0]), QColor(Qt::blue).rgb());
    EXPECT_EQ(flag_colour(dialog->I_L[1]), QColor(Qt::green).rgb());
}

TEST_F(Options, LanguageChangeAppliesAtOnceAndIsRememberedOnlyOnOK) {
    write_file("LANGUAGE/English.lng", "STR 0 = Begin\n");
    // The file begins with a UTF-8 byte order mark, which must not spoil its first line. The ¶
    // signs enclose text 304 so that the blank at its end survives; they do not appear in the
    // label, which reads "Lingua selezionata : Italiano".
    write_file("LANGUAGE/Italiano.lng", "\xEF\xBB\xBFSTR 300 = Opzioni software\nSTR 304 = ¶Lingua selezionata : ¶\n");
    dialog->show();

    // The answer must be set before the click, because the question is asked and answered inside
    // it. A no must leave title, table and count untouched.
    boxes.answers = {false};
    dialog->L_L[1]->clicked();
    EXPECT_EQ(boxes.questions(), (std::vector<std::string>{"Do you want to change the Language from English to Italiano?"}));
    EXPECT_EQ(dialog->windowTitle().toStdString(), "Software Options");
    EXPECT_EQ(relabelled, 0);

    boxes.answers = {true};
    // The flag picture does the same as the name beside it.
    dialog->I_L[1]->clicked();
    EXPECT_EQ(relabelled, 1);
    EXPECT_EQ(dialog->windowTitle().toStdString(), "Opzioni software");
    EXPECT_EQ(dialog->L_Sel_Lang->text().toStdString(), "Lingua selezionata : Italiano");
    // Language_In_Use follows the choice at once; comon.Language_Name changes only on OK, which is
    // what the Cancel below checks.
    EXPECT_EQ(dialog->Language_In_Use, "Italiano");

    dialog->Btn_Cancel->click();
    EXPECT_EQ(comon.Language_Name, "English");
    EXPECT_EQ(lang[300], "Opzioni software");  // the table keeps the choice for this run

    dialog->show();
    // The label mixes two sources: its wording comes from the table, still Italian, and the name
    // from the settings, still English.
    EXPECT_EQ(dialog->L_Sel_Lang->text().toStdString(), "Lingua selezionata : English");
    boxes.answers = {true};
    dialog->L_L[1]->clicked();
    dialog->Btn_OK->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(comon.Language_Name, "Italiano");
}

TEST_F(Options, LanguageChangeOnSecondPageKeepsThePageIndicator) {
    add_languages({"a", "b", "c", "d", "e", "f", "g"});
    dialog->show();
    dialog->Btn_Next->click();
    boxes.answers = {true};
    // Slot 0 on page 2 is the seventh name, g, so the dialog must add the page's offset of 6 to
    // the slot number. These files hold only text 0, so the indicator stays in English.
    dialog->L_L[0]->clicked();
    EXPECT_EQ(dialog->Language_In_Use, "g");
    EXPECT_EQ(dialog->L_Page_Lang->text().toStdString(), "Page 2 / 2");
}

// The first two fields are the ticks to set, the last two the expected state: the update box needs
// the internet tick, the button needs both.
struct Box_Case {
    bool internet;
    bool update;
    bool update_enabled;
    bool check_enabled;
};

void PrintTo(const Box_Case& c, std::ostream* os) {
    *os << "internet " << c.internet << ", update " << c.update;
}

class Options_Boxes : public Options, public ::testing::WithParamInterface<Box_Case> {};

TEST_P(Options_Boxes, CheckNowNeedsBothBoxesTicked) {
    dialog->show();
    dialog->CB_En_Con->setChecked(GetParam().internet);
    // setChecked also works on a disabled box, so the case without internet but with update puts a
    // tick on a box the user could not reach.
    dialog->CB_Update->setChecked(GetParam().update);
    EXPECT_EQ(dialog->CB_Update->isEnabled(), GetParam().update_enabled);
    EXPECT_EQ(dialog->Btn_Check_Update->isEnabled(), GetParam().check_enabled);
    EXPECT_EQ(dialog->CB_Update->isChecked(), GetParam().update);  // disabling keeps the tick
}

INSTANTIATE_TEST_SUITE_P(Table, Options_Boxes,
                         ::testing::Values(Box_Case{false, false, false, false}, Box_Case{false, true, false, false},
                                           Box_Case{true, false, true, false}, Box_Case{true, true, true, true}));

TEST_F(Options, BoxesLoadFromSettingsAndOKStoresTicksOfDisabledBoxes) {
    // Set before show(), which is when the boxes are filled. The jump table setting is left alone
    // to show its default, unticked.
    comon.Enable_Internet = true;
    comon.Enable_Update = true;
    comon.Enable_Double_Click_Auto_Size = true;
    dialog->show();
    EXPECT_TRUE(dialog->Btn_Check_Update->isEnabled());
    EXPECT_FALSE(dialog->CB_Soft_Set_Jump_Table->isChecked());
    EXPECT_TRUE(dialog->CB_DoubleClick_Auto_Size->isChecked());

    // Unticking the internet box disables the update box but keeps its tick, and OK must store
    // that tick as true.
    dialog->CB_En_Con->click();
    dialog->CB_Soft_Set_Jump_Table->click();
    EXPECT_FALSE(dialog->CB_Update->isEnabled());
    dialog->Btn_OK->click();
    EXPECT_FALSE(comon.Enable_Internet);
    EXPECT_TRUE(comon.Enable_Update);
    EXPECT_TRUE(comon.Enable_Jump_Field_Tables);
    EXPECT_TRUE(comon.Enable_Double_Click_Auto_Size);
}

TEST_F(Options, CancelDiscardsTheBoxes) {
    dialog->show();
    dialog->CB_En_Con->click();
    dialog->Btn_Cancel->click();
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_FALSE(comon.Enable_Internet);
    // The same dialog object is shown again, so the box must be refilled from the settings rather
    // than keep its discarded tick.
    dialog->show();
    EXPECT_FALSE(dialog->CB_En_Con->isChecked());
}

// What the server sends, and whether Check_Version must take it as a newer version.
struct Answer_Case {
    const char* name;
    const char* status;
    const char* body;
    bool newer;
};

void PrintTo(const Answer_Case& c, std::ostream* os) { *os << c.name; }

class Options_Version : public Options, public ::testing::WithParamInterface<Answer_Case> {};

TEST_P(Options_Version, AnswerOfTheServer) {
    Version_Server server(GetParam().status, GetParam().body);
    comon.Web_Server = server.host();
    // The server lives in this same thread, so it can answer only because Check_Version lets
    // events run while it waits.
    EXPECT_EQ(dialog->Check_Version(), GetParam().newer);
    // rfind with position 0 matches only at the start of the request. The minor HTTP version is
    // left open, as it is up to the network library.
    EXPECT_EQ(server.request.rfind("GET /home/download/GetversionSW.asp?nomesw=SW38104 HTTP/1.", 0), 0u) << server.request;
    EXPECT_EQ(server.request.find("Cookie"), std::string::npos) << server.request;
}

// The program is at 1.000, so 1.001 is newer and an equal number is not. The 404 case carries a
// high version to show that the status decides before the body is read.
INSTANTIATE_TEST_SUITE_P(Table, Options_Version,
                         ::testing::Values(Answer_Case{"Newer", "200 OK", "VER. 1.001", true},
                                           Answer_Case{"Same", "200 OK", "VER. 1.000", false},
                                           Answer_Case{"UnknownInSmallLetters", "200 OK", "ver. 0.000", false},
                                           Answer_Case{"Empty", "200 OK", "", false},
                                           Answer_Case{"ErrorStatus", "404 Not Found", "VER. 9.999", false}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(Options, NoServerReadsAsNoNewerVersion) {
    std::string host;
    {
        // The server is destroyed at the end of this block, which leaves an address where nothing
        // listens any more.
        Version_Server gone("200 OK", "VER. 9.999");
        host = gone.host();
    }
    comon.Web_Server = host;
    EXPECT_FALSE(dialog->Check_Version());
}

TEST_F(Options, ServerThatNeverAnswersTimesOut) {
    Version_Server silent("200 OK", "VER. 9.999", true);
    comon.Web_Server = silent.host();
    // Shortened so that the test does not sit through the normal wait.
    dialog->Version_Timeout_Ms = 300;
    EXPECT_FALSE(dialog->Check_Version());
    // Proves that the connection was made and the request sent, so the false above comes from the
    // timeout.
    EXPECT_FALSE(silent.request.empty());
}

TEST_F(Options, CheckNowShowsTheLinkOrNoUpdate) {
    Url_Catcher urls;
    Version_Server newer("200 OK", "VER. 1.001");
    comon.Web_Server = newer.host();
    dialog->show();
    // isHidden looks at the label's own state, whichever tab page is in front.
    EXPECT_TRUE(dialog->LL_Check_Update->isHidden());
    // Called directly because the button is disabled here: internet is off by default, and click()
    // on a disabled button does nothing.
    dialog->Btn_Check_UpdateClick();
    ASSERT_FALSE(dialog->LL_Check_Update->isHidden());
    const QString link = dialog->LL_Check_Update->text();
    EXPECT_TRUE(link.contains(QString::fromStdString(lang[314]))) << link.toStdString();
    // Stands in for a mouse click on the link; the address must reach the desktop unchanged.
    emit dialog->LL_Check_Update->linkActivated(QString::fromStdString(Download_Page_URL(comon.Web_Server)));
    EXPECT_EQ(urls.opened, (std::vector<std::string>{Download_Page_URL(comon.Web_Server)}));
    EXPECT_TRUE(link.contains(QString::fromStdString(Download_Page_URL(comon.Web_Server)))) << link.toStdString();

    // A second server with the program's own version: the same label must change from the link to
    // text 315.
    Version_Server same("200 OK", "VER. 1.000");
    comon.Web_Server = same.host();
    dialog->Btn_Check_UpdateClick();
    EXPECT_EQ(dialog->LL_Check_Update->text().toStdString(), lang[315]);

    // A notice belongs to one showing of the dialog and must not greet the user at the next.
    dialog->hide();
    dialog->show();
    EXPECT_TRUE(dialog->LL_Check_Update->isHidden());
}

// The timer's check fires while a manual check waits for its answer: it waits for that answer and
// shows the notice, instead of reading "no newer version" and hiding it for two hours.
TEST_F(Options, TimedCheckDuringAManualOneTakesItsAnswer) {
    Version_Server newer("200 OK", "VER. 1.001");
    // The main window brings its own options dialog, which this test uses instead. TearDown's
    // reset() on the empty pointer does nothing.
    dialog.reset();
    TFFramewrightFirmWare main_window(ctx, dir_app());
    comon.Web_Server = newer.host();
    TFSoftOptions& options = *main_window.FSoftOptions;
    bool timed_check_ran = false;
    // The update timer comes due while the manual check waits for the server.
    newer.on_request = [&] {
        // The later check at the end of the test sends a second request; without this guard it
        // would start the timer again.
        if (timed_check_ran) return;
        timed_check_ran = true;
        // Due after 1 ms while the answer takes 50, so the timed check falls inside the manual
        // one. It also sets the interval to 1, so the check on the interval below proves that the
        // timer's handler has put the long one back.
        main_window.Timer_Update->start(1);
    };
    options.show();
    options.Btn_Check_UpdateClick();
    ASSERT_TRUE(timed_check_ran);
    EXPECT_TRUE(main_window.LL_Update->isVisibleTo(&main_window));
    EXPECT_TRUE(options.LL_Check_Update->text().contains(QString::fromStdString(lang[314])));
    // One request for two checks: the timed one shared the answer instead of asking again.
    EXPECT_EQ(newer.requests, 1);
    EXPECT_EQ(main_window.Timer_Update->interval(), Update_Next_Interval_ms);

    // Each later check asks the server again.
    main_window.Timer_UpdateTimer();
    EXPECT_EQ(newer.requests, 2);
    EXPECT_TRUE(main_window.LL_Update->isVisibleTo(&main_window));
}

// Without a mouse: Tab reaches the language names, Enter or Space chooses one (with the question),
// Ctrl+Tab turns the pages, Space ticks the boxes, Enter confirms and Escape cancels.
TEST_F(Options, EverythingIsReachedByKeyboard) {
    // English must exist as a file too, so that Italiano lands in slot 1.
    write_file("LANGUAGE/English.lng", "STR 0 = Begin\n");
    write_file("LANGUAGE/Italiano.lng", "\xEF\xBB\xBFSTR 300 = Opzioni software\n");
    dialog->show();
    Activate(dialog.get());
    ASSERT_TRUE(Tab_To(dialog->L_L[1]));
    boxes.answers = {false};
    Press(Qt::Key_Space);
    EXPECT_EQ(boxes.questions().size(), 1u);
    EXPECT_EQ(dialog->Language_In_Use, "English");
    boxes.answers = {true};
    Press(Qt::Key_Return);
    EXPECT_EQ(dialog->Language_In_Use, "Italiano");
    EXPECT_TRUE(dialog->isVisible()) << "Enter on a language chooses it and does not confirm the dialog";

    Press(Qt::Key_Tab, Qt::ControlModifier);
    ASSERT_EQ(dialog->PC_Options->currentWidget(), dialog->TS_Con_Options);
    ASSERT_TRUE(Tab_To(dialog->CB_En_Con));
    Press(Qt::Key_Space);
    // Tab skips disabled widgets, so the focus reaches the update box only because Space has just
    // ticked the internet box.
    Press(Qt::Key_Tab);
    EXPECT_EQ(Focused(), dialog->CB_Update);
    Press(Qt::Key_Space);
    Press(Qt::Key_Tab, Qt::ControlModifier);
    ASSERT_TRUE(Tab_To(dialog->CB_DoubleClick_Auto_Size));
    Press(Qt::Key_Space);
    // Enter on a check box confirms the dialog, unlike Enter on a language name; OK then stores
    // the choices of every page.
    Press(Qt::Key_Return);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(comon.Language_Name, "Italiano");
    EXPECT_TRUE(comon.Enable_Internet);
    EXPECT_TRUE(comon.Enable_Update);
    EXPECT_TRUE(comon.Enable_Double_Click_Auto_Size);
    EXPECT_FALSE(comon.Enable_Jump_Field_Tables);

    dialog->show();
    Activate(dialog.get());
    Press(Qt::Key_Tab, Qt::ControlModifier);
    ASSERT_TRUE(Tab_To(dialog->CB_En_Con));
    // This unticks the box that was stored as true, so the setting must still be true after
    // Escape.
    Press(Qt::Key_Space);
    Press(Qt::Key_Escape);
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_TRUE(comon.Enable_Internet);
}

// The About box: the web address answers Enter, Escape and Enter close it.
TEST_F(Options, AboutBoxByKeyboard) {
    Url_Catcher urls;
    TFAbout about(ctx, nullptr);
    // The same box is opened and closed twice, once with each key, which also shows that it can be
    // shown again.
    for (const int close_key : {Qt::Key_Escape, Qt::Key_Return}) {
        about.show();
        Activate(&about);
        ASSERT_TRUE(Tab_To(about.Label4));
        Press(Qt::Key_Return);
        EXPECT_TRUE(about.isVisible());
        // The focus has to leave the address first, since Enter there opens the page instead of
        // closing the box.
        ASSERT_TRUE(Tab_To(about.LbButton1));
        Press(close_key);
        EXPECT_FALSE(about.isVisible());
    }
    // One entry from each pass of the loop; closing the box adds none.
    EXPECT_EQ(urls.opened, (std::vector<std::string>(2, Home_Page_URL(comon.Web_Server))));
}

// The catalogue's source, version and licence, read from the catalogue beside the program.
TEST_F(Options, AboutBoxNamesTheCatalogue) {
    make_folder("CATALOGUE");
    // Fields are separated by tabs. Of the V line the box shows the source without its package
    // path, the version 6.0.2 and the licence; the second number, 6.0.1, is left out.
    write_file("CATALOGUE/pgns.txt", "V\t@canboat/pgns\t6.0.2\tApache-2.0\t6.0.1\nP\t127488\tS\t8\t2\t100\tEngine\n");
    TFAbout about(ctx, nullptr);
    about.show();
    EXPECT_EQ(about.L_Catalogue->text().toStdString(), "NMEA 2000 catalogue: canboat, 6.0.2, Apache-2.0");
    // The size is the same with and without a catalogue, so the line must fit the fixed window.
    EXPECT_EQ(about.size(), QSize(406, 148));
}

TEST_F(Options, AboutBoxShowsFixedTextsAndOpensTheHomePage) {
    Url_Catcher urls;
    TFAbout about(ctx, nullptr);
    about.show();
    EXPECT_EQ(about.size(), QSize(406, 148));
    EXPECT_EQ(about.windowTitle().toStdString(), "About...");
    EXPECT_EQ(about.Label2->text().toStdString(), SW_Desc);
    EXPECT_EQ(about.Label9->text().toStdString(), "SW38104");
    EXPECT_EQ(about.Label10->text().toStdString(), "1.000");
    EXPECT_EQ(about.Label12->text().toStdString(), "MN38104");
    // The catalogue of this application folder is missing here: the line says why.
    EXPECT_EQ(about.L_Catalogue->text().toStdString().rfind("NMEA 2000 catalogue: canboat, ", 0), 0u);
    // The address and the picture both lead to the home page, hence two equal entries.
    emit about.Label4->clicked();
    emit about.Image2->clicked();
    EXPECT_EQ(urls.opened, (std::vector<std::string>(2, Home_Page_URL(comon.Web_Server))));
}

}  // namespace

}  // namespace fw::test

#include "options_gui_test.moc"
