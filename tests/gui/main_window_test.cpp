// Start-up, the step guard, relabelling, the version notice, the links and the settings written on
// close, on the real main window in a temporary application folder.
#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <memory>

#include "UFramewrightFirmWare.h"
#include "UNew_Project.h"
#include "read_device_dialog.h"
#include "UOpenConf.h"
#include "UDefineRecNMEA2000.h"
#include "UDefineTransNMEA2000.h"
#include "UParGen.h"
#include "UReceive_NMEA2000_Frame.h"
#include "UTransmit_NMEA2000_Frame.h"
#include "USoftOptions.h"
#include "file_io.h"
#include "UAbout.h"
#include "UBoot.h"
#include "dialog_recorder.h"
#include "gui_fixture.h"
#include "keyboard.h"
#include "settings_file.h"
#include "web_links.h"

namespace fw::test {

namespace {

// Receives the URLs the windows ask the desktop to open.
class Url_Catcher : public QObject {
    Q_OBJECT
public:
    // Kept in order of arrival and never cleared, so comparing the whole vector checks the order
    // and the number of requests as well as their text.
    std::vector<QString> opened;
public slots:
    // QDesktopServices finds this method by the name string given to setUrlHandler, through the
    // meta-object. It must therefore stay a slot taking a QUrl, and renaming it means changing
    // that string too, which the compiler does not check.
    void open(const QUrl& url) { opened.push_back(url.toString()); }
};

// Tests put settings, folders and language files in place before calling start(), because the
// window takes them up while it is being constructed.
class Main_Window : public Gui_Test {
protected:
    // The window works on the fixture's own comon, lang and boxes through ctx, so a test can
    // inspect or change that state from outside. The caller owns the window. Held in a local of
    // the test body, it is destroyed before the fixture members it refers to.
    std::unique_ptr<TFFramewrightFirmWare> start() {
        return std::make_unique<TFFramewrightFirmWare>(ctx, dir_app());
    }
};

std::string text_of(QLabel* l) { return l->text().toStdString(); }

TEST_F(Main_Window, FirstStartWithoutSettingsCreatesFoldersAndWritesDefaultsOnClose) {
    auto w = start();
    for (const char* folder : {"MASTER", "PROJECTS", "LANGUAGE"}) {
        EXPECT_TRUE(folder_exists(app_path(folder))) << folder;
    }
    EXPECT_EQ(comon.Language_Name, "English");
    EXPECT_EQ(comon.Dir_Conf, "");
    EXPECT_EQ(text_of(w->L_Name_Conf), lang[9]);
    EXPECT_EQ(text_of(w->L_Name_Conf_L2), lang[10]);
    EXPECT_EQ(w->Btn_New->text().toStdString(), "New Configuration");
    EXPECT_FALSE(w->Timer_Update->isActive());
    // Construction alone writes no settings file; it appears only with the close below.
    EXPECT_FALSE(file_exists(app_path("Framewright.xml")));

    w->show();
    EXPECT_TRUE(w->close());
    ASSERT_TRUE(file_exists(app_path("Framewright.xml")));
    EXPECT_EQ(Read_Settings(app_path("Framewright.xml")), Settings{});
    const std::string written = read_file("Framewright.xml");
    // The raw text is checked as well, so the defaults are known to stand in the file itself and
    // not just in what the reader returns.
    EXPECT_NE(written.find("<enable_internet>0</enable_internet>"), std::string::npos) << written;
    EXPECT_NE(written.find("<language>English</language>"), std::string::npos) << written;
    EXPECT_TRUE(boxes.shown.empty());
}

// PROJECTS/Gone Boat is never created. The window then starts with empty paths, yet the name
// survives the close, unlike a name that leads out of PROJECTS, which is cleared.
TEST_F(Main_Window, RememberedConfigurationWhoseFolderIsGoneStartsWithNoneAndIsWrittenBack) {
    Settings remembered;
    remembered.Conf_Name = "Gone Boat";
    ASSERT_TRUE(Save_Setting(app_path("Framewright.xml"), remembered));

    auto w = start();
    EXPECT_EQ(comon.Dir_Conf, "");
    EXPECT_EQ(comon.File_ParGen, "");
    EXPECT_EQ(text_of(w->L_Name_Conf), lang[9]);
    EXPECT_EQ(text_of(w->L_Name_Conf_L2), lang[10]);

    // The window was never shown; close() still runs the closing code that writes the settings.
    w->close();
    EXPECT_EQ(Read_Settings(app_path("Framewright.xml")).Conf_Name, "Gone Boat");
}

TEST_F(Main_Window, RememberedNameThatLeavesProjectsCountsAsNoConfiguration) {
    // Every one of these names a folder that exists, but not one inside PROJECTS: a later OK would
    // write the documents there.
    make_folder("Outside");
    // Seen from PROJECTS: one name climbs out with "..", one is an absolute path that would
    // replace the base when joined, "." is PROJECTS itself, and "Inner/.." comes back to it.
    for (const std::string& name : {std::string("../Outside"), app_path("Outside"), std::string("."),
                                    std::string("Inner/..")}) {
        SCOPED_TRACE(name);
        Settings remembered;
        remembered.Conf_Name = name;
        ASSERT_TRUE(Save_Setting(app_path("Framewright.xml"), remembered));

        // Each pass builds a new window on the same comon, after its settings are saved, and
        // destroys it at the end of the pass.
        auto w = start();
        EXPECT_EQ(comon.Dir_Conf, "");
        EXPECT_EQ(comon.Conf_Name, "");
        EXPECT_EQ(comon.File_ParGen, "");
        EXPECT_EQ(text_of(w->L_Name_Conf), lang[9]);
        w->close();
        EXPECT_EQ(Read_Settings(app_path("Framewright.xml")).Conf_Name, "");
    }
}

TEST_F(Main_Window, RememberedConfigurationAndUpdateFlagsAreTakenUp) {
    Settings remembered;
    remembered.Conf_Name = "Harbour";
    remembered.Enable_Internet = true;
    remembered.Enable_Update = true;
    ASSERT_TRUE(Save_Setting(app_path("Framewright.xml"), remembered));
    make_folder("PROJECTS/Harbour");

    auto w = start();
    EXPECT_EQ(comon.Dir_Conf, join_path(app_path("PROJECTS"), "Harbour"));
    EXPECT_EQ(comon.File_TInfoCob, join_path(comon.Dir_Conf, "TInfoCob.xml"));
    EXPECT_EQ(text_of(w->L_Name_Conf), lang[11]);
    EXPECT_EQ(text_of(w->L_Name_Conf_L2), "Harbour");
    // Both flags are set here. With Enable_Update left at its default, as in the next test, the
    // timer stays off.
    EXPECT_TRUE(w->Timer_Update->isActive());
    EXPECT_EQ(w->Timer_Update->interval(), Update_First_Interval_ms);
}

TEST_F(Main_Window, InternetWithoutUpdateLeavesTheTimerOff) {
    Settings remembered;
    remembered.Enable_Internet = true;
    ASSERT_TRUE(Save_Setting(app_path("Framewright.xml"), remembered));
    auto w = start();
    EXPECT_FALSE(w->Timer_Update->isActive());
}

// The real buttons and the real dialogs: while no configuration is open every step after Step 1
// refuses, each time, and opens nothing; once one is open each opens its own dialog.
TEST_F(Main_Window, EachStepOpensItsOwnDialogOnlyWhileAConfigurationIsOpen) {
    auto w = start();
    // An empty port list keeps the boot dialog independent of the serial ports of the machine
    // running the test.
    w->FBoot->Find_COM_Ports = [] { return std::vector<platform::Com_Port>{}; };
    std::vector<QDialog*> dialogs;
    for (const auto& d : w->Dialogs()) dialogs.push_back(d.dialog);
    // The recorder gets every dialog of the window, not just the six expected ones, so a button
    // that opens a wrong one is noticed too.
    Dialog_Recorder seen(dialogs);
    struct Step {
        QPushButton* button;
        QDialog* dialog;
    };
    const std::vector<Step> steps = {{w->Btn_Prm_Gen, w->FParGen},
                                     {w->Btn_Receive_NMEA, w->FReceive_NMEA2000_Frame},
                                     {w->Btn_Def_Rec_NMEA, w->FDefineRecNMEA2000},
                                     {w->Btn_Transmit_NMEA, w->FTransmit_NMEA2000_Frame},
                                     {w->Btn_Def_Tra_NMEA, w->FDefineTransNMEA2000},
                                     {w->Btn_CreateBin2, w->FBoot}};
    const std::vector<QPushButton*> refused = {w->Btn_Prm_Gen,      w->Btn_Receive_NMEA, w->Btn_Def_Rec_NMEA,
                                               w->Btn_Transmit_NMEA, w->Btn_Def_Tra_NMEA, w->Btn_CreateBin2};
    for (QPushButton* b : refused) {
        // The second click shows that a refusal leaves nothing behind that would let the next
        // attempt through.
        for (int click = 1; click <= 2; ++click) {
            // Cleared before each click, so the comparison demands exactly one error box per
            // click.
            boxes.shown.clear();
            b->click();
            EXPECT_EQ(boxes.errors(), std::vector<std::string>{"Error! Project not Valid"}) << b->text().toStdString();
        }
    }
    EXPECT_TRUE(seen.shown.empty());

    // Opens a configuration by hand, in the same order as open_configuration: folder, name,
    // Dir_Conf, then Set_Files. The window already exists, so the steps must consult the shared
    // comon at the time of the click.
    make_folder("PROJECTS/Open");
    comon.Conf_Name = "Open";
    comon.Dir_Conf = app_path("PROJECTS/Open");
    Set_Files(comon);
    boxes.shown.clear();
    for (const Step& s : steps) {
        seen.shown.clear();
        s.button->click();
        EXPECT_EQ(seen.shown, std::vector<QDialog*>{s.dialog}) << s.button->text().toStdString();
    }
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_TRUE(file_exists(join_path(app_path("PROJECTS/Open/bin"), "bank.bin")));
}

// Without a mouse: Tab reaches the picture buttons, which answer Enter and Space; F1, Ctrl+, and
// Ctrl+Q do what they do elsewhere; a focused step button answers Enter.
TEST_F(Main_Window, EveryActionIsReachedByKeyboard) {
    auto w = start();
    std::vector<QDialog*> dialogs;
    for (const auto& d : w->Dialogs()) dialogs.push_back(d.dialog);
    Dialog_Recorder seen(dialogs);
    w->show();
    // Tab_To and Press need the focus or an active window to send keys to.
    Activate(w.get());

    struct Key_Case {
        const char* what;
        std::function<void()> keys;
        QDialog* opens;
    };
    // An ASSERT_TRUE in these lambdas leaves only the lambda: if Tab misses the button, no key is
    // pressed and the case fails in the waits below while the loop goes on. F1 and Ctrl+, are
    // pressed without moving the focus first, so they must work from wherever it stands. Return
    // and the keypad's Enter are different keys, and both are covered.
    const Key_Case cases[] = {
        {"Enter on Information", [&] { ASSERT_TRUE(Tab_To(w->Btn_Info)); Press(Qt::Key_Return); }, w->FAbout},
        {"Space on Options", [&] { ASSERT_TRUE(Tab_To(w->Btn_Opz)); Press(Qt::Key_Space); }, w->FSoftOptions},
        {"F1", [] { Press(Qt::Key_F1); }, w->FAbout},
        {"Ctrl+,", [] { Press(Qt::Key_Comma, Qt::ControlModifier); }, w->FSoftOptions},
        {"Enter on New Configuration", [&] { ASSERT_TRUE(Tab_To(w->Btn_New)); Press(Qt::Key_Enter, Qt::KeypadModifier); },
         w->FNew_Project},
        {"Space on Open Configuration", [&] { ASSERT_TRUE(Tab_To(w->Btn_Open)); Press(Qt::Key_Space); }, w->FOpenConf},
        {"Enter on Read Configuration from Device",
         [&] { ASSERT_TRUE(Tab_To(w->Btn_Read_Device)); Press(Qt::Key_Return); }, w->FRead_Device},
    };
    for (const Key_Case& c : cases) {
        seen.shown.clear();
        c.keys();
        EXPECT_TRUE(Wait_Until([&] { return !seen.shown.empty(); })) << c.what;
        EXPECT_EQ(seen.shown, std::vector<QDialog*>{c.opens}) << c.what;
        // The next case must not begin while this dialog is still up, or its keys would go to the
        // dialog.
        EXPECT_TRUE(Wait_Until([&] { return !c.opens->isVisible(); })) << c.what;
        // A desktop gives the activation back to the main window when its dialog closes; the
        // offscreen platform leaves that to the test.
        Activate(w.get());
    }

    ASSERT_TRUE(Tab_To(w->Btn_Prm_Gen));
    Press(Qt::Key_Return);
    // The boxes were not cleared in this test, so this also shows that none of the cases above
    // raised an error.
    EXPECT_EQ(boxes.errors(), std::vector<std::string>{"Error! Project not Valid"});

    Press(Qt::Key_Q, Qt::ControlModifier);
    EXPECT_TRUE(Wait_Until([&] { return !w->isVisible(); }));
    // Quitting by key must write the settings just as closing the window does.
    EXPECT_TRUE(file_exists(app_path("Framewright.xml")));
}

TEST_F(Main_Window, ChangeLanguageRelabelsTheMainWindowAndTheDialogs) {
    write_file("LANGUAGE/Deutsch.lng",
               "STR 9 = Keine Konfiguration geoeffnet\n"
               "STR 15 = Neue Konfiguration\n"
               "STR 100 = Neue Konfiguration anlegen\n"
               "STR 12 = Information (de)\n");
    // The German file is already there, but no settings name it, so the window still starts in
    // English.
    auto w = start();
    ASSERT_EQ(w->Btn_New->text().toStdString(), "New Configuration");

    std::string name = "Deutsch";
    ASSERT_TRUE(Select_Language(lang, name, comon.Dir_Language));
    // The fixture supplies no callback of its own; the window has to install it during
    // construction.
    ASSERT_TRUE(ctx.Change_Language);
    ctx.Change_Language();

    EXPECT_EQ(w->Btn_New->text().toStdString(), "Neue Konfiguration");
    EXPECT_EQ(w->Btn_Info->toolTip().toStdString(), "Information (de)");
    EXPECT_EQ(text_of(w->L_Name_Conf), "Keine Konfiguration geoeffnet");
    EXPECT_EQ(w->FNew_Project->windowTitle().toStdString(), "Neue Konfiguration anlegen");
    // Entries the file does not set stay English.
    EXPECT_EQ(w->Btn_Open->text().toStdString(), "Open Configuration");
}

TEST_F(Main_Window, RememberedLanguageIsLoadedAtStart) {
    write_file("LANGUAGE/Deutsch.lng", "STR 16 = Konfiguration oeffnen\n");
    Settings remembered;
    remembered.Language_Name = "Deutsch";
    ASSERT_TRUE(Save_Setting(app_path("Framewright.xml"), remembered));
    auto w = start();
    EXPECT_EQ(w->Btn_Open->text().toStdString(), "Konfiguration oeffnen");
}

TEST_F(Main_Window, FailedSettingsWriteIsShownAndTheWindowStillCloses) {
    auto w = start();
    w->show();
    // A folder where the file should be: no rename can replace it, whatever the user's rights.
    make_folder("Framewright.xml");
    // The failed write is reported but does not veto the close.
    EXPECT_TRUE(w->close());
    EXPECT_FALSE(w->isVisible());
    ASSERT_EQ(boxes.errors().size(), 1u);
    EXPECT_NE(boxes.errors()[0].find("Framewright.xml"), std::string::npos) << boxes.errors()[0];
}

TEST_F(Main_Window, TimerShowsTheUpdateNoticeWhenTheCheckFindsANewerVersion) {
    Settings remembered;
    remembered.Web_Server = "127.0.0.1:8123";
    ASSERT_TRUE(Save_Setting(app_path("Framewright.xml"), remembered));
    auto w = start();
    struct Case {
        bool newer;
        bool notice_shown;
    };
    // The order matters: the second pass starts with the notice showing from the first and must
    // hide it.
    for (const Case c : {Case{true, true}, Case{false, false}}) {
        int checks = 0;
        w->Check_Version = [&] {
            ++checks;
            return c.newer;
        };
        // Called directly instead of waiting for the interval. Default settings leave the timer
        // off, so the handler itself has to start it, whatever the check finds.
        w->Timer_UpdateTimer();
        EXPECT_EQ(checks, 1);
        // The main window is never shown here, so isVisible() would be false in both cases;
        // isVisibleTo() tells whether the label would show along with its window.
        EXPECT_EQ(w->LL_Update->isVisibleTo(w.get()), c.notice_shown);
        EXPECT_TRUE(w->Timer_Update->isActive());
        EXPECT_EQ(w->Timer_Update->interval(), Update_Next_Interval_ms);
    }
    // Replaces the lambda that refers to the loop's locals, which no longer exist.
    w->Check_Version = [] { return true; };
    w->Timer_UpdateTimer();
    const QString link = w->LL_Update->text();
    EXPECT_TRUE(link.contains("New Version Available. Click Here for more Details")) << link.toStdString();
    EXPECT_TRUE(link.contains("http://127.0.0.1:8123/Home/download/download.asp#HD38104")) << link.toStdString();
}

TEST_F(Main_Window, LinksOpenThroughTheDesktopWithTheHostFromTheSettings) {
    Settings remembered;
    remembered.Web_Server = "127.0.0.1:8123";
    ASSERT_TRUE(Save_Setting(app_path("Framewright.xml"), remembered));
    auto w = start();
    Url_Catcher catcher;
    // While this handler is set, http links reach the catcher inside the process and no browser
    // starts.
    QDesktopServices::setUrlHandler("http", &catcher, "open");

    w->L_VelmoraClick();
    w->Check_Version = [] { return true; };
    w->Timer_UpdateTimer();
    // Stands in for a click on the link. Splitting the label's text at double quotes, field 0 is
    // what precedes the first quote and field 1 the target between the first two: href="X" gives
    // X.
    emit w->LL_Update->linkActivated(w->LL_Update->text().section('"', 1, 1));

    // The handler is registered for the whole process while the catcher is local, so it is removed
    // before the catcher goes out of scope.
    QDesktopServices::unsetUrlHandler("http");
    EXPECT_EQ(catcher.opened, (std::vector<QString>{"http://127.0.0.1:8123/HOME/default.asp?frompg=SW38104",
                                                    "http://127.0.0.1:8123/Home/download/download.asp#HD38104"}));
}

TEST_F(Main_Window, DialogsAreCreatedOnceInOrderAndTitledFromTheTable) {
    auto w = start();
    std::vector<std::string> names;
    for (const auto& d : w->Dialogs()) names.push_back(d.dialog->objectName().toStdString());
    // Fatal on purpose, since the next lines index the first two names; the rest of the order is
    // left open.
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names[0], "TFNew_Project");
    EXPECT_EQ(names[1], "TFOpenConf");
    EXPECT_EQ(w->windowTitle().toStdString(), SW_Title);
}

}  // namespace
}  // namespace fw::test

#include "main_window_test.moc"
