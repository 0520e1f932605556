// "Update Device USB" up to the updater's start: the bank image built first, the dialog's layout,
// its remembered choices, the port list, the command line for every option, the outcome line, and
// a build that fails and opens nothing. The updater is a stand-in here that records its command line.
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <filesystem>
#include <memory>

#include "UBoot.h"
#include "UFramewrightFirmWare.h"
#include "USaveBincc.h"
#include "file_io.h"
#include "gui_fixture.h"
#include "ui_common.h"
#include "update_command_line.h"

namespace fw::test {

namespace {

namespace fs = std::filesystem;

// The updater's file as the system names programs.
#ifdef _WIN32
constexpr const char* Updater_File = "USB_38104_Update.exe";
#else
constexpr const char* Updater_File = "USB_38104_Update";
#endif

struct Updater_Run {
    std::string program;
    std::vector<std::string> arguments;
};

class Update_Dialog : public Gui_Test {
protected:
    // Opens a project by filling comon directly instead of going through the project dialogs.
    // Set_Files comes after Dir_Conf is assigned, here and wherever a test assigns it again.
    void SetUp() override {
        Gui_Test::SetUp();
        w = std::make_unique<TFFramewrightFirmWare>(ctx, dir_app());
        make_folder("PROJECTS/Boat/bin");
        comon.Conf_Name = "Boat";
        comon.Dir_Conf = app_path("PROJECTS/Boat");
        Set_Files(comon);
        stand_in(*w);
    }
    // The window was built on ctx, so it is destroyed before the base class takes its own set-up
    // down.
    void TearDown() override {
        w.reset();
        Gui_Test::TearDown();
    }

    // The port list and the updater of this test.
    void stand_in(TFFramewrightFirmWare& window) {
        // Both callbacks capture the fixture, not copies of its fields: a test can change ports or
        // outcome while the dialog is open and the next call sees it. The window must therefore
        // not outlive the fixture.
        window.FBoot->Find_COM_Ports = [this] {
            ++listings;
            return ports;
        };
        window.FBoot->Start_Program = [this](const std::string& program, const std::vector<std::string>& arguments) {
            runs.push_back({program, arguments});
            return outcome;
        };
    }

    // Clicks "Update Device USB"; `act` runs once the dialog is up, and a dialog still open after it
    // is cancelled. False when no dialog was shown.
    bool with_dialog(const std::function<void(TFBoot&)>& act, TFFramewrightFirmWare* window = nullptr) {
        // A null window means the fixture's own; only the restart test passes another.
        TFFramewrightFirmWare& on = window ? *window : *w;
        bool shown = false;
        // Arranged before the click because the dialog runs inside the click: the action has to be
        // waiting by then, and shown is read as soon as the click returns.
        when_shown(on.FBoot, [&] {
            shown = true;
            act(*on.FBoot);
            // A failed ASSERT in an action returns only from that lambda, so control still arrives
            // here and the dialog is closed. An action that closed it already, as the Escape test
            // does, skips the click.
            if (on.FBoot->isVisible()) on.FBoot->Btn_Cancel->click();
        });
        on.Btn_CreateBin2->click();
        if (!shown) {
            // The poll that waits for the dialog would otherwise fire in a later test's dialog.
            for (QTimer* t : on.FBoot->findChildren<QTimer*>()) delete t;
        }
        return shown;
    }

    std::string bank_file() const { return bank::bank_file_path(comon.Dir_Conf); }

    std::unique_ptr<TFFramewrightFirmWare> w;
    std::vector<platform::Com_Port> ports = {platform::Named_Port("/dev/ttyUSB0"), platform::Named_Port("/dev/ttyACM1")};
    // Counts calls for the port list, not ports: one for each opening and one for each press of
    // the refresh button.
    int listings = 0;
    std::vector<Updater_Run> runs;
    // The default is a run that started, ended and returned 0. The first flag false means it could
    // not be started; the second false means it has not ended yet.
    platform::Process_Outcome outcome{true, true, 0, {}};
};

// The visible texts in list order. These can differ from the device handed to the updater, which
// the tests check separately through the recorded arguments.
std::vector<std::string> items_of(const QComboBox* list) {
    std::vector<std::string> items;
    for (int i = 0; i < list->count(); ++i) items.push_back(from_qt(list->itemText(i)));
    return items;
}

// Each label and button shows its whole text: none is wider than the room it was given.
void expect_nothing_clipped(const QWidget& dialog) {
    for (const QLabel* l : dialog.findChildren<QLabel*>()) {
        // A wrapping label may be narrower than its text on a single line and still show it all,
        // so the width comparison would be wrong for it.
        if (l->text().isEmpty() || l->wordWrap()) continue;
        EXPECT_LE(l->fontMetrics().horizontalAdvance(l->text()), l->width()) << from_qt(l->text());
    }
    for (const QAbstractButton* b : dialog.findChildren<QAbstractButton*>()) {
        // A button's size hint covers its frame or check mark besides the text, so it is compared
        // instead of the bare text width.
        EXPECT_LE(b->sizeHint().width(), b->width()) << from_qt(b->text());
    }
}

TEST_F(Update_Dialog, BuildsTheBankImageThenOpensWithTheDefaultsAndAFreshPortList) {
    const bool shown = with_dialog([&](TFBoot& d) {
        // The image is on disk before the dialog can start anything.
        EXPECT_EQ(fs::file_size(bank_file()), 83968u);
        EXPECT_EQ(d.Form_Type, TFBoot::Serial_Mode);
        EXPECT_EQ(from_qt(d.windowTitle()), "Update Device by USB");
        EXPECT_EQ(from_qt(d.L_SW_Code->text()), "SW38104");
        EXPECT_EQ(from_qt(d.L_SW_Desc->text()), "Update Device Using the USB Port");
        EXPECT_EQ(items_of(d.CB_Update_Options),
                  (std::vector<std::string>{"Firmware + Configuration", "Firmware", "Configuration"}));
        EXPECT_EQ(d.CB_Update_Options->currentIndex(), 0);
        EXPECT_FALSE(d.CB_Update_Option_Read_Back->isChecked());
        EXPECT_EQ(items_of(d.CB_COM_Port), (std::vector<std::string>{"/dev/ttyUSB0", "/dev/ttyACM1"}));
        EXPECT_EQ(d.CB_COM_Port->currentIndex(), 0);
        // Asks the dialog which child has its focus, which does not depend on the test display
        // making the window active.
        EXPECT_EQ(d.focusWidget(), d.CB_COM_Port);
        EXPECT_TRUE(d.L_Last_Update->text().isEmpty());

        // Title, port panel, options panel, buttons, from the top; the outcome line below them.
        EXPECT_EQ(d.size(), QSize(449, 69 + 51 + 72 + 40 + 20));
        EXPECT_EQ(d.P_Title->geometry(), QRect(0, 0, 449, 69));
        EXPECT_EQ(d.P_Serial->geometry(), QRect(0, 69, 449, 51));
        EXPECT_EQ(d.P_Options->geometry(), QRect(0, 120, 449, 72));
        EXPECT_EQ(d.P_Button->geometry(), QRect(0, 192, 449, 40));
        EXPECT_GE(d.L_Last_Update->y(), 232);
        EXPECT_LE(d.L_Last_Update->geometry().bottom(), d.height());
        expect_nothing_clipped(d);
    });
    EXPECT_TRUE(shown);
    EXPECT_EQ(listings, 1);
    EXPECT_TRUE(runs.empty()) << "Cancel starts nothing";
    EXPECT_TRUE(boxes.shown.empty());
}

// Ports with a description show it, so an installer can tell his adapters apart; the updater is
// still handed the port itself.
TEST_F(Update_Dialog, PortsShowTheirDescriptionAndPassTheirDevice) {
    // One port with a description and one without: the second must show its bare name, with no
    // empty brackets after it.
    ports = {{"/dev/ttyACM0", "/dev/ttyACM0", "Velmora Gateway Link"}, platform::Named_Port("/dev/ttyUSB0")};
    with_dialog([&](TFBoot& d) {
        EXPECT_EQ(items_of(d.CB_COM_Port),
                  (std::vector<std::string>{"/dev/ttyACM0 (Velmora Gateway Link)", "/dev/ttyUSB0"}));
        d.CB_COM_Port->setCurrentIndex(0);
        d.Btn_Update->click();
        ASSERT_EQ(runs.size(), 1u);
        ASSERT_FALSE(runs[0].arguments.empty());
        EXPECT_EQ(runs[0].arguments[0], "/dev/ttyACM0");
    });
}

TEST_F(Update_Dialog, CommandLineForEveryOptionWithAndWithoutReadBack) {
    // The tokens are arguments 1 to 4 joined by spaces: the first pair concerns the firmware, the
    // second the configuration.
    struct Case {
        int option;
        bool read_back;
        int port;
        std::string tokens;
    };
    // All three options with and without read-back. Read-back applies only to the part being sent:
    // option 1 with it gives "FW FR NO NO", option 2 gives "NO NO PW PR". The port changes between
    // cases so that a fixed port argument would be noticed.
    const std::vector<Case> cases = {
        {0, true, 0, "FW FR PW PR"}, {0, false, 1, "FW NO PW NO"}, {1, true, 1, "FW FR NO NO"},
        {1, false, 0, "FW NO NO NO"}, {2, true, 0, "NO NO PW PR"}, {2, false, 1, "NO NO PW NO"},
    };
    with_dialog([&](TFBoot& d) {
        for (const Case& c : cases) {
            const std::string what = "option " + std::to_string(c.option) + (c.read_back ? " FR/PR" : "") + " " + c.tokens;
            d.CB_Update_Options->setCurrentIndex(c.option);
            d.CB_Update_Option_Read_Back->setChecked(c.read_back);
            d.CB_COM_Port->setCurrentIndex(c.port);
            // Emptied before each click, so a size of 1 afterwards means that this click started
            // the updater exactly once.
            runs.clear();
            d.Btn_Update->click();
            ASSERT_EQ(runs.size(), 1u) << what;
            EXPECT_EQ(runs[0].program, join_path(dir_app(), Updater_File)) << what;
            const std::vector<std::string>& a = runs[0].arguments;
            ASSERT_EQ(a.size(), 7u) << what;
            EXPECT_EQ(a[0], ports[static_cast<std::size_t>(c.port)].device) << what;
            EXPECT_EQ(a[1] + " " + a[2] + " " + a[3] + " " + a[4], c.tokens) << what;
            EXPECT_EQ(a[5], join_path(app_path("MASTER"), "sim38104.sim")) << what;
            EXPECT_EQ(a[6], bank_file()) << what;
            EXPECT_TRUE(d.isVisible()) << "the dialog stays open after the updater: " << what;
        }
        // Pressing it again runs the updater again with the same command line.
        d.Btn_Update->click();
        // The last case of the loop left its run in the list, so this click makes two and the pair
        // can be compared.
        ASSERT_EQ(runs.size(), 2u);
        EXPECT_EQ(runs[0].arguments, runs[1].arguments);
    });
}

TEST_F(Update_Dialog, ChoicesOfAStartedUpdateAreRememberedForThisRunOnly) {
    with_dialog([&](TFBoot& d) {
        d.CB_Update_Options->setCurrentIndex(update::Option_Firmware);
        d.CB_Update_Option_Read_Back->setChecked(true);
        // This click is what makes the choices remembered; the second opening below changes them
        // and is only cancelled.
        d.Btn_Update->click();
    });
    // Choices left without starting an update are not kept.
    with_dialog([&](TFBoot& d) {
        d.CB_Update_Options->setCurrentIndex(update::Option_Configuration);
        d.CB_Update_Option_Read_Back->setChecked(false);
    });
    // A language change while the dialog is shut refills the list, and the choices come back all
    // the same.
    write_file("LANGUAGE/Italiano.lng", "STR 1216 = Solo firmware\n");
    std::string italian = "Italiano";
    ASSERT_TRUE(Select_Language(lang, italian, comon.Dir_Language));
    // Select_Language loads the texts into lang; this call makes the windows that already exist
    // take them over.
    ctx.Change_Language();
    with_dialog([&](TFBoot& d) {
        EXPECT_EQ(d.CB_Update_Options->currentIndex(), update::Option_Firmware);
        // The translated text proves that the list was really refilled, so the index checked above
        // survived the refill and was not merely left untouched.
        EXPECT_EQ(from_qt(d.CB_Update_Options->currentText()), "Solo firmware");
        EXPECT_TRUE(d.CB_Update_Option_Read_Back->isChecked());
    });

    // A new run of the configurator starts from the first-opening state.
    w.reset();
    auto restarted = std::make_unique<TFFramewrightFirmWare>(ctx, dir_app());
    comon.Dir_Conf = app_path("PROJECTS/Boat");
    Set_Files(comon);
    // The callbacks belong to one window's FBoot. Without this call the new window would not use
    // the test's ports or its recording updater.
    stand_in(*restarted);
    with_dialog(
        [&](TFBoot& d) {
            EXPECT_EQ(d.CB_Update_Options->currentIndex(), update::Option_Firmware_And_Configuration);
            EXPECT_FALSE(d.CB_Update_Option_Read_Back->isChecked());
        },
        restarted.get());
}

TEST_F(Update_Dialog, PortListIsReadAtEveryOpeningAndByItsButton) {
    with_dialog([&](TFBoot& d) {
        EXPECT_EQ(listings, 1);
        ports = {platform::Named_Port("/dev/ttyUSB7")};
        // Index 1 no longer exists once the refreshed list has a single entry, so the selection
        // has to return to 0.
        d.CB_COM_Port->setCurrentIndex(1);
        d.Btn_COM_List->click();
        EXPECT_EQ(listings, 2);
        EXPECT_EQ(items_of(d.CB_COM_Port), std::vector<std::string>{"/dev/ttyUSB7"});
        EXPECT_EQ(d.CB_COM_Port->currentIndex(), 0);
        d.Btn_Update->click();
    });
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].arguments[0], platform::Named_Port("/dev/ttyUSB7").device);
    ports.push_back(platform::Named_Port("/dev/ttyUSB8"));
    with_dialog([&](TFBoot& d) { EXPECT_EQ(d.CB_COM_Port->count(), 2); });
    // Two openings and one press of the refresh button make three.
    EXPECT_EQ(listings, 3);
}

TEST_F(Update_Dialog, EmptyPortListSelectsNothingAndTheUpdaterSaysItCannotUseThePort) {
    ports.clear();
    outcome.exit_code = 1;
    with_dialog([&](TFBoot& d) {
        EXPECT_EQ(d.CB_COM_Port->count(), 0);
        EXPECT_EQ(d.CB_COM_Port->currentIndex(), -1);
        d.Btn_Update->click();
        EXPECT_EQ(from_qt(d.L_Last_Update->text()), lang[1241]);
    });
    ASSERT_EQ(runs.size(), 1u);
    // The port argument keeps its place even with nothing selected. If it were dropped, the
    // remaining six would move up and the updater would take "FW" for the port.
    EXPECT_EQ(runs[0].arguments[0], platform::Named_Port("").device);
    EXPECT_EQ(runs[0].arguments.size(), 7u);
}

TEST_F(Update_Dialog, LineUnderTheButtonsTellsHowTheLastRunEnded) {
    struct Case {
        platform::Process_Outcome outcome;
        std::string text;
    };
    // Any exit code other than 0 gives the same text, as 1 and 139 show. In the fourth case the
    // code is 0 as well, but the updater has not ended, so that must not be reported as success.
    const std::vector<Case> cases = {
        {{true, true, 0, {}}, "Last update: every step ended OK"},
        {{true, true, 1, {}}, "Last update: not every step ended OK"},
        {{true, true, 139, {}}, "Last update: not every step ended OK"},
        {{true, false, 0, {}}, "Last update: still running in the updater's window"},
        {{false, false, 0, "Cannot start"}, "Last update: the updater could not be started"},
    };
    with_dialog([&](TFBoot& d) {
        // The cases run in one opening, so each click must also replace the text left by the
        // previous one.
        for (const Case& c : cases) {
            outcome = c.outcome;
            d.Btn_Update->click();
            EXPECT_EQ(from_qt(d.L_Last_Update->text()), c.text);
        }
    });
    // A new opening follows a new bank image: the earlier outcome no longer applies.
    with_dialog([&](TFBoot& d) { EXPECT_TRUE(d.L_Last_Update->text().isEmpty()); });
}

TEST_F(Update_Dialog, FailedBuildOrWriteShowsWhyAndOpensNothing) {
    struct Case {
        std::string what;
        std::function<void()> arrange;
        std::vector<std::string> in_message;
    };
    const std::vector<Case> cases = {
        {"a document that cannot be parsed",
         [&] { write_file("PROJECTS/Boat/RCobDef.xml", "<RCobDef><Row PGN=\"61714\"</RCobDef>"); },
         {"RCobDef.xml"}},
        {"a row lacking a required attribute",
         [&] {
             write_file("PROJECTS/Boat/TCobDef.xml",
                        "<TCobDef><Row Priority=\"6\" PGN=\"127250\" ID_DEV=\"35\"/></TCobDef>");
         },
         {"TCobDef.xml", "DP"}},
        {"an image that cannot be written",
         [&] {
             // A folder with something in it takes the image's name, so the image can neither be
             // written there nor replace it. The file has to go first, or the folder could not be
             // created.
             fs::remove(bank_file());
             make_folder("PROJECTS/Boat/bin/bank.bin/held");
         },
         {"bank.bin"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a new project folder. Otherwise the broken RCobDef.xml of the
        // first case would still be there and could fail the second before its own fault is
        // reached.
        fs::remove_all(app_path("PROJECTS/Boat"));
        make_folder("PROJECTS/Boat/bin");
        // Recognisable content in place of a real image, so that a later comparison shows whether
        // a failed build touched it.
        write_file("PROJECTS/Boat/bin/bank.bin", "the image of an earlier build");
        c.arrange();
        boxes.shown.clear();
        EXPECT_FALSE(with_dialog([](TFBoot&) {}));
        ASSERT_EQ(boxes.errors().size(), 1u);
        for (const std::string& part : c.in_message) {
            // The message has to name the file at fault and, for the incomplete row, the attribute
            // it lacks.
            EXPECT_NE(boxes.errors()[0].find(part), std::string::npos) << boxes.errors()[0];
        }
        // The third case put a folder in the image's place, so there is no earlier content left to
        // compare.
        if (file_exists(bank_file())) {
            EXPECT_EQ(read_file("PROJECTS/Boat/bin/bank.bin"), "the image of an earlier build");
        }
    }
    EXPECT_TRUE(runs.empty());
}

TEST_F(Update_Dialog, WorksByKeyboardAndNamesEveryControl) {
    with_dialog([&](TFBoot& d) {
        for (QWidget* c : d.findChildren<QWidget*>()) {
            // Widgets that never take focus, such as plain labels, and hidden ones are passed
            // over; what remains is what a keyboard user can reach.
            if (c->focusPolicy() == Qt::NoFocus || !c->isVisibleTo(&d)) continue;
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(c);
            ASSERT_NE(a, nullptr);
            EXPECT_FALSE(a->text(QAccessible::Name).isEmpty()) << c->metaObject()->className();
        }
        // Tab walks port, its refresh, options, read-back, then the two buttons.
        const std::vector<QWidget*> order = {d.CB_COM_Port, d.Btn_COM_List, d.CB_Update_Options,
                                             d.CB_Update_Option_Read_Back, d.Btn_Update, d.Btn_Cancel};
        // Follows Qt's focus chain, which also holds widgets that Tab skips, to the next one that
        // is visible, enabled and accepts Tab. The chain is a ring, so reaching the start again
        // ends the search.
        const auto next_tab_stop = [&d](QWidget* from) {
            QWidget* next = from->nextInFocusChain();
            while (next != from && !((next->focusPolicy() & Qt::TabFocus) && next->isVisibleTo(&d) && next->isEnabled())) {
                next = next->nextInFocusChain();
            }
            return next;
        };
        for (std::size_t i = 0; i + 1 < order.size(); ++i) EXPECT_EQ(next_tab_stop(order[i]), order[i + 1]) << i;

        // Enter on the focused refresh button refreshes the list; it does not start the update.
        const int listed = listings;
        d.Btn_COM_List->setFocus();
        QTest::keyClick(d.Btn_COM_List, Qt::Key_Return);
        EXPECT_EQ(listings, listed + 1);
        EXPECT_TRUE(runs.empty());

        // Enter starts the update as OK would; the dialog stays. Escape leaves it as Cancel does.
        QTest::keyClick(d.CB_COM_Port, Qt::Key_Return);
        EXPECT_EQ(runs.size(), 1u);
        EXPECT_TRUE(d.isVisible());
        QTest::keyClick(&d, Qt::Key_Escape);
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_EQ(runs.size(), 1u);
}

TEST_F(Update_Dialog, PortsNamedInTheEnvironmentComeFirst) {
    // The second name contains a space, so it comes through whole only if the list is split at the
    // separator alone.
    const std::string named = app_path("simulated-device") + platform::Path_List_Separator + app_path("other device");
    qputenv(platform::Ports_Variable, QByteArray::fromStdString(named));
    w->FBoot->Find_COM_Ports = [] { return platform::Find_COM_Ports(); };
    with_dialog([&](TFBoot& d) {
        // At least two, not exactly two, because ports of the machine running the test may follow
        // the named ones.
        ASSERT_GE(d.CB_COM_Port->count(), 2);
        EXPECT_EQ(from_qt(d.CB_COM_Port->itemText(0)), app_path("simulated-device"));
        EXPECT_EQ(from_qt(d.CB_COM_Port->itemText(1)), app_path("other device"));
        EXPECT_EQ(d.CB_COM_Port->currentIndex(), 0);
        d.Btn_Update->click();
    });
    // Removed before the assertions below, since a failing ASSERT leaves the test at once and
    // later tests in this process would still see the variable.
    qunsetenv(platform::Ports_Variable);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].arguments[0], platform::Named_Port(app_path("simulated-device")).device);
}

TEST_F(Update_Dialog, ShippedTextsFitWhateverTheOutcomeLineSays) {
    fs::copy_file(fs::path(FW_DIST_DIR) / "LANGUAGE" / "Italiano.lng", app_path("LANGUAGE/Italiano.lng"));
    const std::vector<platform::Process_Outcome> outcomes = {
        {true, true, 0, {}}, {true, true, 1, {}}, {true, false, 0, {}}, {false, false, 0, "Cannot start"}};
    for (std::string language : {"English", "Italiano"}) {
        SCOPED_TRACE(language);
        ASSERT_TRUE(Select_Language(lang, language, comon.Dir_Language));
        ctx.Change_Language();
        with_dialog([&](TFBoot& d) {
            // The outcome line is still empty here and is skipped, so this pass checks the fixed
            // texts; the loop repeats the check with each outcome's text.
            expect_nothing_clipped(d);
            for (const platform::Process_Outcome& o : outcomes) {
                outcome = o;
                d.Btn_Update->click();
                // The width check ignores empty labels, so without this line a missing outcome
                // text would pass unnoticed.
                ASSERT_FALSE(d.L_Last_Update->text().isEmpty());
                expect_nothing_clipped(d);
            }
        });
    }
}

}  // namespace
}  // namespace fw::test
