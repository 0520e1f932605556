// What holds for every window of both programs, walked as they are: every window the main window
// creates and the updater's window, in English and after a change to Italian. A screen reader
// finds a name for every control, no text is cut off, Tab reaches every button in the order the
// controls stand, Escape leaves each dialog as Cancel does and Enter or Space on OK saves as OK
// does, and the titles are the programs' own.
#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QFontDatabase>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>

#include "UBoot.h"
#include "UDefineRecNMEA2000.h"
#include "UDefineTransNMEA2000.h"
#include "UFramewrightFirmWare.h"
#include "UParGen.h"
#include "UReceive_NMEA2000_Frame.h"
#include "UTransmit_NMEA2000_Frame.h"
#include "Unit1.h"
#include "gui_fixture.h"
#include "keyboard.h"
#include "serial_port.h"
#include "settings_file.h"
#include "file_io.h"
#include "ui_common.h"
#include "update_sequence.h"
#include "window_checks.h"

namespace fw::test {

namespace {

namespace fs = std::filesystem;

class Silent_Updater_Boxes final : public updater::Message_Box {
public:
    void error(QWidget*, const QString&) override {}
};

class Every_Window : public Gui_Test {
protected:
    void SetUp() override {
        Gui_Test::SetUp();
        make_folder("LANGUAGE");
        fs::copy_file(fs::path(FW_DIST_DIR) / "LANGUAGE" / "Italiano.lng", app_path("LANGUAGE/Italiano.lng"));
        make_folder("PROJECTS/Harbour_Gateway/bin");
        w = std::make_unique<TFFramewrightFirmWare>(ctx, dir_app());
        w->FBoot->Find_COM_Ports = [] { return std::vector<platform::Com_Port>{platform::Named_Port("COM3")}; };
        updater::Sequence_Settings settings;
        settings.make_port = platform::make_serial_port;
        // The automatic panel, which shows the status texts; its sequence never starts.
        update_window = std::make_unique<updater::TFUpdate>(
            QStringList{"COM3", "FW", "FR", "PW", "PR", "firmware.sim", "bank.bin"}, settings, updater_boxes);
        update_window->T_Avvio_Auto->stop();
        // The updater does not set the configurator's look: it shows the platform's own font.
        update_window->setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    }
    void TearDown() override {
        update_window.reset();
        w.reset();
        Gui_Test::TearDown();
    }

    void open_configuration(const std::string& name) {
        make_folder("PROJECTS/" + name);
        comon.Conf_Name = name;
        comon.Dir_Conf = app_path("PROJECTS/" + name);
        Set_Files(comon);
        w->Change_Language();
    }

    // As the options dialog changes the language: the table, then every window relabelled.
    void change_language(const std::string& language) {
        std::string name = language;
        ASSERT_TRUE(Select_Language(lang, name, comon.Dir_Language));
        ctx.Change_Language();
    }

    // Each window in turn, shown (not modal, so the test goes on) and hidden again.
    void for_each_window(const std::function<void(QWidget*)>& check) {
        std::vector<QWidget*> windows{w.get()};
        for (const auto& d : w->Dialogs()) windows.push_back(d.dialog);
        windows.push_back(update_window.get());
        for (QWidget* window : windows) {
            SCOPED_TRACE(window->objectName().isEmpty() ? std::string(window->metaObject()->className())
                                                        : window->objectName().toStdString());
            if (auto* d = qobject_cast<QDialog*>(window)) d->setWindowModality(Qt::NonModal);
            window->show();
            QApplication::processEvents();
            check(window);
            window->hide();
        }
    }

    std::unique_ptr<TFFramewrightFirmWare> w;
    Silent_Updater_Boxes updater_boxes;
    std::unique_ptr<updater::TFUpdate> update_window;
};

// The English texts a language file replaces: a control still named by one of them after the
// change was not relabelled.
std::set<QString> replaced_texts(const Language_Table& now) {
    Language_Table english;
    english.Load_Default_Language();
    std::set<QString> out;
    for (int i = 0; i < Lang_Count; ++i) {
        if (english[i] != now[i] && !english[i].empty()) out.insert(to_qt(english[i]).trimmed());
    }
    return out;
}

TEST_F(Every_Window, EveryControlHasANameForScreenReadersThatFollowsTheLanguage) {
    open_configuration("Harbour_Gateway");
    for (const char* language : {"English", "Italiano"}) {
        SCOPED_TRACE(language);
        change_language(language);
        const std::set<QString> stale = replaced_texts(lang);
        for_each_window([&](QWidget* window) {
            For_Each_Page(window, [&] {
                EXPECT_EQ(Unnamed_Controls(window), std::vector<std::string>{});
                for (const Accessible_Object& o : Accessible_Objects(window)) {
                    EXPECT_EQ(stale.count(o.name.trimmed()), 0u) << o.where << " is still named '" << o.name.toStdString() << "'";
                }
            });
        });
    }
    // The picture buttons are read out by their hints.
    EXPECT_EQ(w->Btn_Info->accessibleName().toStdString(), "Informazioni");
    EXPECT_EQ(w->Btn_Close->accessibleName().toStdString(), "Chiudi il configuratore");
}

TEST_F(Every_Window, UnusedStepsAreNeitherShownNorExposed) {
    w->show();
    std::set<std::string> names;
    for (const Accessible_Object& o : Accessible_Objects(w.get())) names.insert(o.name.toStdString());
    EXPECT_EQ(names.count("Step 5"), 1u);
    for (const char* unused : {"Step 6", "Step 7", "Step 8"}) EXPECT_EQ(names.count(unused), 0u) << unused;
    for (int step = 6; step <= 8; ++step) {
        EXPECT_EQ(w->L_Step[step - 1]->text().toStdString(), lang[step]);  // the table's texts are still applied
        EXPECT_FALSE(w->isAncestorOf(w->L_Step[step - 1]));
    }
}

TEST_F(Every_Window, NoTextIsCutOffInEnglishOrItalian) {
    for (const char* language : {"English", "Italiano"}) {
        SCOPED_TRACE(language);
        change_language(language);
        // No configuration open: the main window shows its two longest fixed texts; the update
        // notice its longest link.
        w->Check_Version = [] { return true; };
        w->Timer_UpdateTimer();
        w->Timer_Update->stop();
        for (const bool open : {false, true}) {
            SCOPED_TRACE(open ? "configuration open" : "no configuration");
            if (open) open_configuration("Harbour_Gateway");
            for_each_window([&](QWidget* window) {
                For_Each_Page(window, [&] { EXPECT_EQ(Clipped_Texts(window), std::vector<std::string>{}); });
            });
        }
        comon.Dir_Conf.clear();
        Set_Files(comon);
        w->Change_Language();
    }
}

TEST_F(Every_Window, UpdaterStatusTextsAllFit) {
    update_window->show();
    for (int init = updater::Init_Waiting; init <= updater::Init_Error; ++init) {
        for (int stage = updater::Stage_Not_Used; stage <= updater::Stage_Wrong_Size; ++stage) {
            update_window->Show_Status(init, stage, stage);
            EXPECT_EQ(Clipped_Texts(update_window.get()), std::vector<std::string>{}) << init << " " << stage;
        }
    }
}

TEST_F(Every_Window, LongConfigurationNameEndsInAnEllipsisWithTheWholeNameInItsTooltip) {
    const std::string name(120, 'W');
    open_configuration(name);
    w->show();
    const QString shown = w->L_Name_Conf_L2->text();
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    EXPECT_EQ(Clipped_Texts(w.get()), std::vector<std::string>{});
    EXPECT_EQ(w->L_Name_Conf_L2->toolTip().toStdString(), name);
    EXPECT_EQ(w->L_Name_Conf_L2->accessibleName().toStdString(), name);

    open_configuration("Short");
    EXPECT_EQ(w->L_Name_Conf_L2->text().toStdString(), "Short");
    EXPECT_TRUE(w->L_Name_Conf_L2->toolTip().isEmpty());
}

TEST_F(Every_Window, TabReachesEveryButtonInTheOrderTheControlsStand) {
    open_configuration("Harbour_Gateway");
    w->Check_Version = [] { return true; };
    w->Timer_UpdateTimer();
    w->Timer_Update->stop();
    for_each_window([&](QWidget* window) {
        For_Each_Page(window, [&] {
            EXPECT_EQ(Tab_Steps_Against_Layout(window), std::vector<std::string>{});
            const std::vector<QWidget*> round = Tab_Chain(window);
            for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
                if (b->window() != window || !b->isVisibleTo(window) || !b->isEnabled() ||
                    qobject_cast<const QTabBar*>(b->parentWidget())) {
                    continue;
                }
                EXPECT_NE(std::find(round.begin(), round.end(), b), round.end()) << Describe(b) << " is not reached by Tab";
            }
        });
    });
}

// Shift+Tab leaves every web address and notice link as Tab does, however many links a window has:
// a label whose link came first in its text kept the focus for good going backwards.
TEST_F(Every_Window, ShiftTabLeavesEveryLink) {
    open_configuration("Harbour_Gateway");
    w->Check_Version = [] { return true; };
    w->Timer_UpdateTimer();
    w->Timer_Update->stop();
    int links = 0;
    for_each_window([&](QWidget* window) {
        for (QLabel* l : window->findChildren<QLabel*>()) {
            if (l->window() != window || !l->isVisibleTo(window) ||
                !(l->textInteractionFlags() & Qt::LinksAccessibleByKeyboard)) {
                continue;
            }
            ++links;
            Activate(window);
            l->setFocus(Qt::BacktabFocusReason);
            ASSERT_EQ(Focused(), l) << Describe(l);
            // One press may stop on the link itself; the next goes on.
            for (int i = 0; i < 3 && Focused() == l; ++i) Press(Qt::Key_Backtab, Qt::ShiftModifier);
            EXPECT_NE(Focused(), l) << Describe(l) << " keeps the focus against Shift+Tab";
        }
    });
    EXPECT_GE(links, 2);  // the web address and the update notice of the main window
}

// Every file below the folder with its contents, to see that nothing was written.
std::map<std::string, std::string> files_below(const std::string& folder) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        if (!e.is_regular_file()) continue;
        std::ifstream in(e.path(), std::ios::binary);
        out[e.path().string()] = std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return out;
}

// Escape leaves every dialog as its Cancel does, wherever the focus starts: nothing asked, nothing
// written.
TEST_F(Every_Window, EscapeLeavesEveryDialogAsCancelDoes) {
    open_configuration("Harbour_Gateway");
    const auto before = files_below(dir_app());
    for (const auto& entry : w->Dialogs()) {
        QDialog* d = entry.dialog;
        SCOPED_TRACE(d->objectName().toStdString());
        d->setWindowModality(Qt::NonModal);
        d->setResult(-1);
        d->show();
        Activate(d);
        boxes.shown.clear();
        Press(Qt::Key_Escape);
        EXPECT_TRUE(Wait_Until([d] { return !d->isVisible(); })) << "still open on " << Describe(Focused());
        EXPECT_EQ(d->result(), QDialog::Rejected);
        EXPECT_TRUE(boxes.shown.empty());
    }
    EXPECT_EQ(files_below(dir_app()), before);
}

// Tab (Ctrl+Tab out of a table) to OK, then Enter or Space: each step's dialog saves its document
// as a click on OK does.
TEST_F(Every_Window, EnterOrSpaceOnOKSavesEachStepsDocument) {
    open_configuration("Harbour_Gateway");
    const struct {
        QDialog* dialog;
        QPushButton* ok;
        const std::string& document;
    } steps[] = {
        {w->FParGen, w->FParGen->Btn_OK, comon.File_ParGen},
        {w->FReceive_NMEA2000_Frame, w->FReceive_NMEA2000_Frame->Btn_OK, comon.File_RCobDef},
        {w->FTransmit_NMEA2000_Frame, w->FTransmit_NMEA2000_Frame->Btn_OK, comon.File_TCobDef},
        {w->FDefineRecNMEA2000, w->FDefineRecNMEA2000->Btn_OK, comon.File_RInfoCob},
        {w->FDefineTransNMEA2000, w->FDefineTransNMEA2000->Btn_OK, comon.File_TInfoCob},
    };
    for (const int key : {Qt::Key_Return, Qt::Key_Space}) {
        for (const auto& step : steps) {
            SCOPED_TRACE(step.dialog->objectName().toStdString() + (key == Qt::Key_Space ? " Space" : " Enter"));
            fs::remove(step.document);
            step.dialog->setWindowModality(Qt::NonModal);
            step.dialog->show();
            Activate(step.dialog);
            boxes.shown.clear();
            ASSERT_TRUE(Tab_To(step.ok));
            Press(key);
            EXPECT_FALSE(step.dialog->isVisible());
            EXPECT_EQ(step.dialog->result(), QDialog::Accepted);
            EXPECT_TRUE(file_exists(step.document));
            EXPECT_TRUE(boxes.shown.empty());
            step.dialog->hide();
        }
    }
}

TEST_F(Every_Window, TitlesAreTheProgramsOwnWithoutTheDesktopsSuffix) {
    // Linux desktops append the application's display name to every title when one is set.
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
    EXPECT_EQ(w->windowTitle().toStdString(), SW_Title);
    EXPECT_EQ(update_window->windowTitle().toStdString(), "RU38104 ZIV Uzeviv");
}

// The windows run on Qt's own event loop on Linux (GLib's made a system call for every event posted).
// The variable that chooses it is set only while the application is made, so the programs the
// configurator starts (the updater, a web browser) get the environment as it was; one the user set
// is left alone.
TEST_F(Every_Window, RunOnQtsOwnEventLoopWithoutPassingTheChoiceOn) {
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    EXPECT_FALSE(QAbstractEventDispatcher::instance()->inherits("QEventDispatcherGlib"));
    const bool linux_choice = true;
#else
    const bool linux_choice = false;
#endif
    const bool had = qEnvironmentVariableIsSet("QT_NO_GLIB");
    const QByteArray kept = qgetenv("QT_NO_GLIB");
    for (const char* users : {"", "yes"}) {
        SCOPED_TRACE(*users ? "set by the user" : "not set");
        if (*users) {
            qputenv("QT_NO_GLIB", users);
        } else {
            qunsetenv("QT_NO_GLIB");
        }
        {
            const Qt_Event_Loop_Choice loop;
            EXPECT_EQ(qgetenv("QT_NO_GLIB").toStdString(), *users ? users : (linux_choice ? "1" : ""));
        }
        EXPECT_EQ(qgetenv("QT_NO_GLIB").toStdString(), users);
    }
    if (had) {
        qputenv("QT_NO_GLIB", kept);
    } else {
        qunsetenv("QT_NO_GLIB");
    }
}

}  // namespace
}  // namespace fw::test
