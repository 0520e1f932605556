// Creating and opening configurations through the two dialogs, as the main window runs them.
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <memory>

#include "UFramewrightFirmWare.h"
#include "UNew_Project.h"
#include "UOpenConf.h"
#include "file_io.h"
#include "gui_fixture.h"
#include "keyboard.h"
#include "settings_file.h"
#include "ui_common.h"

namespace fw::test {

namespace {

namespace fs = std::filesystem;

// Drives the create and open dialogs through the main window's own buttons, over a PROJECTS folder
// below the test's application folder. The callback for a dialog is registered first and the
// button clicked after, so it acts while the dialog is up and the checks follow once it has
// closed. What counts as the outcome is the shared comon state, the folders on disk, the two name
// labels and the recorded message boxes. The helpers create() and open() always confirm or cancel,
// so no test leaves a dialog showing. One window serves a whole test, which lets later showings
// reveal what earlier ones left behind.
class Configurations : public Gui_Test {
protected:
    void SetUp() override {
        // The base fixture goes first, because the window is built on ctx and dir_app().
        Gui_Test::SetUp();
        w = std::make_unique<TFFramewrightFirmWare>(ctx, dir_app());
    }
    void TearDown() override {
        // The window goes before the fixture it was built on is torn down.
        w.reset();
        Gui_Test::TearDown();
    }

    // Types `name` into the create dialog and confirms with OK (or Enter). A dialog still open
    // after that is cancelled, as the user would. True when it closed with OK.
    bool create(const std::string& name, bool with_enter = false) {
        // Written by the callback while the click on Btn_New is still running, so it may only be
        // read after that click returns.
        bool stayed_open = false;
        when_shown(w->FNew_Project, [&] {
            w->FNew_Project->E_New_Proj->setText(to_qt(name));
            if (with_enter) {
                QTest::keyClick(w->FNew_Project->E_New_Proj, Qt::Key_Return);
            } else {
                w->FNew_Project->Btn_OK->click();
            }
            // An accepted name has hidden the dialog by now; a refused one leaves it visible. This
            // must be read before Cancel, which hides it in either case.
            stayed_open = w->FNew_Project->isVisible();
            if (stayed_open) w->FNew_Project->Btn_Cancel->click();
        });
        w->Btn_New->click();
        // Tells only how the dialog closed. Whether a folder was made, or a message shown, is for
        // the caller to check.
        return !stayed_open;
    }

    // Shows the open dialog; `act` sees it filled, then OK or Cancel closes it.
    void open(bool ok, const std::function<void(TFOpenConf&)>& act = {}) {
        when_shown(w->FOpenConf, [&] {
            // The default act is an empty std::function, and calling one throws, hence the test.
            if (act) act(*w->FOpenConf);
            (ok ? w->FOpenConf->Btn_OK : w->FOpenConf->Btn_Cancel)->click();
        });
        w->Btn_Open->click();
    }

    std::vector<std::string> projects() const {
        std::vector<std::string> names;
        // Lists files as well as folders, so a stray file would show up too. The iterator throws
        // if PROJECTS itself is missing.
        for (const auto& e : fs::directory_iterator(app_path("PROJECTS"))) names.push_back(e.path().filename().string());
        // A directory iterator promises no order; sorting makes the list comparable with == to a
        // literal or to an earlier listing.
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string label(QLabel* l) const { return from_qt(l->text()); }

    // Held by pointer so that a test can destroy the window and build another, as a restart of the
    // program would.
    std::unique_ptr<TFFramewrightFirmWare> w;
};

TEST_F(Configurations, ValidNameCreatesFolderAndBinAndOpensIt) {
    // Both rounds use the same window, so the second also shows a new configuration taking over
    // from the one already open. The first name keeps its two leading blanks in the folder name
    // and in Conf_Name: nothing trims it.
    for (const bool with_enter : {false, true}) {
        const std::string name = with_enter ? "Boat by Enter" : "  Boat, leading blanks";
        boxes.shown.clear();
        ASSERT_TRUE(create(name, with_enter)) << name;
        EXPECT_TRUE(boxes.shown.empty());
        const std::string dir = join_path(app_path("PROJECTS"), name);
        EXPECT_TRUE(folder_exists(dir)) << name;
        EXPECT_TRUE(folder_exists(join_path(dir, "bin"))) << name;
        EXPECT_EQ(comon.Conf_Name, name);
        EXPECT_EQ(comon.Dir_Conf, dir);
        EXPECT_EQ(comon.File_ParGen, join_path(dir, "ParGen.xml"));
        EXPECT_EQ(label(w->L_Name_Conf), lang[11]);
        EXPECT_EQ(label(w->L_Name_Conf_L2), name);
    }
}

// Text 107 answers an empty name, 106 one that exists in whatever capitals, 105 one that cannot be
// a folder name. A trailing blank or dot falls under 105, although leading blanks are accepted.
TEST_F(Configurations, RefusedNamesShowTheirTextAndCreateNothing) {
    make_folder("PROJECTS/Existing");
    struct Case {
        std::string name;
        int text;
    };
    const Case cases[] = {
        {"", 107},         {"existing", 106}, {"EXISTING", 106}, {"Existing", 106}, {"a:b", 105},
        {"what?", 105},    {"a*b", 105},      {"a/b", 105},      {"a\\b", 105},     {".", 105},
        {"..", 105},       {"../outside", 105}, {"tab\there", 105}, {"Boat ", 105},     {"Boat.", 105},
    };
    // Taken after "Existing" is made, so each refusal is compared with a list holding just that
    // one folder.
    const auto before = projects();
    for (const Case& c : cases) {
        boxes.shown.clear();
        EXPECT_FALSE(create(c.name)) << c.name;
        // Comparing the whole list demands exactly one error, not merely that the right text is
        // among them.
        EXPECT_EQ(boxes.errors(), std::vector<std::string>{lang[c.text]}) << c.name;
        EXPECT_EQ(projects(), before) << c.name;
        EXPECT_EQ(comon.Dir_Conf, "") << c.name;
        EXPECT_EQ(label(w->L_Name_Conf), lang[9]) << c.name;
    }
    // From PROJECTS, "../outside" would land beside it in the application folder, where projects()
    // does not look.
    EXPECT_FALSE(fs::exists(fs::path(dir_app()) / "outside"));
}

TEST_F(Configurations, CancelLeavesEverythingAsItWas) {
    // Written out here because create() confirms before it ever cancels.
    when_shown(w->FNew_Project, [&] {
        w->FNew_Project->E_New_Proj->setText("Never");
        w->FNew_Project->Btn_Cancel->click();
    });
    w->Btn_New->click();
    EXPECT_TRUE(projects().empty());
    EXPECT_EQ(comon.Dir_Conf, "");

    // With a folder present the list has a line to choose, so Cancel has something it must not
    // hand on.
    make_folder("PROJECTS/Listed");
    open(false);
    EXPECT_EQ(comon.Dir_Conf, "");
    EXPECT_EQ(comon.Conf_Name, "");
}

TEST_F(Configurations, CreateDialogStartsEmptyAtEveryShowing) {
    ASSERT_TRUE(create("First"));
    // A start value no field would hold: if the callback never ran, the comparison with the empty
    // text fails.
    std::string shown_text = "not seen";
    when_shown(w->FNew_Project, [&] {
        shown_text = from_qt(w->FNew_Project->E_New_Proj->text());
        w->FNew_Project->Btn_Cancel->click();
    });
    w->Btn_New->click();
    EXPECT_EQ(shown_text, "");
}

TEST_F(Configurations, OpeningWithAnEmptyProjectsFolderLeavesNoConfigurationAndStepsRefused) {
    open(true, [](TFOpenConf& d) { EXPECT_EQ(d.ListBox1->count(), 0); });
    EXPECT_EQ(comon.Dir_Conf, "");
    EXPECT_EQ(comon.Conf_Name, "");
    EXPECT_EQ(label(w->L_Name_Conf), lang[9]);
    EXPECT_EQ(label(w->L_Name_Conf_L2), lang[10]);
    // A step needs an open configuration. The single error expected below also shows that OK on
    // the empty list reported nothing itself.
    w->Btn_Prm_Gen->click();
    EXPECT_EQ(boxes.errors(), std::vector<std::string>{lang[18]});
}

TEST_F(Configurations, ActiveConfigurationIsPreselectedWhateverItsCapitals) {
    for (const char* name : {"alpha", "BOAT_B", "charlie"}) make_folder(std::string("PROJECTS/") + name);
    // A plain file among the folders, which the list must leave out.
    write_file("PROJECTS/a_file.xml", "<x/>");
    // Only the folder path is set, in other capitals than on disk. Row 1 must still be
    // preselected, and OK hands back the spelling of the folder, BOAT_B.
    comon.Dir_Conf = join_path(comon.Dir_Projects, "boat_b");

    std::vector<std::string> listed;
    open(true, [&](TFOpenConf& d) {
        for (int i = 0; i < d.ListBox1->count(); ++i) listed.push_back(from_qt(d.ListBox1->item(i)->text()));
        EXPECT_EQ(d.ListBox1->currentRow(), 1);
    });
    // The order ignores capitals: compared byte by byte, BOAT_B would come before alpha.
    EXPECT_EQ(listed, (std::vector<std::string>{"alpha", "BOAT_B", "charlie"}));
    EXPECT_EQ(comon.Conf_Name, "BOAT_B");
    EXPECT_EQ(comon.Dir_Conf, join_path(comon.Dir_Projects, "BOAT_B"));
    EXPECT_EQ(label(w->L_Name_Conf), lang[11]);
    EXPECT_EQ(label(w->L_Name_Conf_L2), "BOAT_B");
}

TEST_F(Configurations, WithoutTheActiveOneListedTheFirstLineIsTakenAndAClickChangesTheChoice) {
    // Made out of order on purpose; sorted, Alpha is row 0 and Charlie row 2.
    for (const char* name : {"Bravo", "Alpha", "Charlie"}) make_folder(std::string("PROJECTS/") + name);
    open(true, [](TFOpenConf& d) {
        EXPECT_EQ(d.ListBox1->currentRow(), 0);
        // Name_Conf already follows the preselection, so OK without a click would open Alpha.
        EXPECT_EQ(d.Name_Conf, "Alpha");
        d.ListBox1->setCurrentRow(2);
    });
    EXPECT_EQ(comon.Conf_Name, "Charlie");
    EXPECT_EQ(comon.File_RCobDef, join_path(join_path(comon.Dir_Projects, "Charlie"), "RCobDef.xml"));
}

// A name kept from an earlier showing whose folder is gone is not handed back as if it were there.
TEST_F(Configurations, OpenDialogNeverHandsBackAConfigurationThatIsGone) {
    make_folder("PROJECTS/Kept");
    open(true);
    ASSERT_EQ(comon.Conf_Name, "Kept");
    fs::remove_all(app_path("PROJECTS/Kept"));

    open(true, [](TFOpenConf& d) { EXPECT_EQ(d.ListBox1->count(), 0); });
    // The same dialog object served both showings, so "Kept" would still be here had the empty
    // list not cleared it.
    EXPECT_EQ(w->FOpenConf->Name_Conf, "");
    EXPECT_EQ(comon.Conf_Name, "");
    EXPECT_EQ(comon.Dir_Conf, "");
    EXPECT_EQ(label(w->L_Name_Conf), lang[9]);
    w->Btn_Prm_Gen->click();
    EXPECT_EQ(boxes.errors(), std::vector<std::string>{lang[18]});
}

// The remembered configuration was deleted before the start: the open dialog lists what is there
// and preselects the first of it, not the remembered name.
TEST_F(Configurations, RememberedConfigurationThatWasDeletedIsNeitherListedNorPreselected) {
    // The settings file has to be in place before the window is built, so the one from SetUp is
    // dropped and another made after saving.
    w.reset();
    Settings remembered;
    remembered.Conf_Name = "Deleted";
    ASSERT_TRUE(Save_Setting(app_path("Framewright.xml"), remembered));
    make_folder("PROJECTS/Present");
    w = std::make_unique<TFFramewrightFirmWare>(ctx, dir_app());
    open(true, [](TFOpenConf& d) {
        // Guards currentItem() below against a null item. A failed ASSERT leaves only this lambda,
        // and open() still closes the dialog.
        ASSERT_EQ(d.ListBox1->count(), 1);
        EXPECT_EQ(d.ListBox1->currentItem()->text().toStdString(), "Present");
    });
    EXPECT_EQ(comon.Conf_Name, "Present");
    EXPECT_TRUE(folder_exists(comon.Dir_Conf));
}

// Without a mouse: type the name, Enter in the field or on a focused OK creates it; Escape leaves
// without creating anything; a refused name keeps the dialog open for another try.
TEST_F(Configurations, CreateDialogByKeyboardAlone) {
    struct Case {
        const char* what;
        std::string name;
        std::function<void()> confirm;
        bool created;
        std::vector<std::string> errors;
    };
    const Case cases[] = {
        {"Enter in the field", "Keyboard One", [] { Press(Qt::Key_Return); }, true, {}},
        {"Tab to OK, Enter", "Keyboard Two", [] { Press(Qt::Key_Tab); Press(Qt::Key_Return); }, true, {}},
        {"Tab to OK, Space", "Keyboard Three", [] { Press(Qt::Key_Tab); Press(Qt::Key_Space); }, true, {}},
        {"Escape", "Never Made", [] { Press(Qt::Key_Escape); }, false, {}},
        {"Tab twice to Cancel, Enter", "Never Either", [] { Press(Qt::Key_Tab); Press(Qt::Key_Tab); Press(Qt::Key_Return); },
         false, {}},
        {"refused name", "Dot at the end.", [] { Press(Qt::Key_Return); }, false, {"Error! Name project is not valid"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.shown.clear();
        bool still_open = false;
        when_shown(w->FNew_Project, [&] {
            Activate(w->FNew_Project);
            EXPECT_EQ(Focused(), w->FNew_Project->E_New_Proj);
            Type(to_qt(c.name));
            c.confirm();
            still_open = w->FNew_Project->isVisible();
            if (still_open) Press(Qt::Key_Escape);
        });
        w->Btn_New->click();
        EXPECT_EQ(folder_exists(join_path(app_path("PROJECTS"), c.name)), c.created);
        // Only a refusal keeps the dialog open, so the rows that expect an error are the ones
        // found still open.
        EXPECT_EQ(still_open, !c.errors.empty());
        EXPECT_EQ(boxes.errors(), c.errors);
        if (c.created) {
            EXPECT_EQ(comon.Conf_Name, c.name);
        }
    }
    // Sorted, "Three" comes before "Two". The full list also proves that the cancelled and refused
    // names left no folder.
    EXPECT_EQ(projects(), (std::vector<std::string>{"Keyboard One", "Keyboard Three", "Keyboard Two"}));
}

// Without a mouse: the arrows choose a line, Enter opens it, Escape leaves everything as it was.
TEST_F(Configurations, OpenDialogByKeyboardAlone) {
    for (const char* name : {"Alpha", "Bravo", "Charlie"}) make_folder(std::string("PROJECTS/") + name);
    when_shown(w->FOpenConf, [&] {
        Activate(w->FOpenConf);
        EXPECT_EQ(Focused(), w->FOpenConf->ListBox1);
        // Two steps down reach Charlie before Escape. The next showing starts at Alpha again, so
        // one step down gives Bravo; a remembered line would have ended elsewhere.
        Press(Qt::Key_Down);
        Press(Qt::Key_Down);
        Press(Qt::Key_Escape);
    });
    w->Btn_Open->click();
    EXPECT_EQ(comon.Dir_Conf, "");

    when_shown(w->FOpenConf, [&] {
        Activate(w->FOpenConf);
        Press(Qt::Key_Down);
        Press(Qt::Key_Return);
    });
    w->Btn_Open->click();
    EXPECT_EQ(comon.Conf_Name, "Bravo");
    EXPECT_EQ(label(w->L_Name_Conf_L2), "Bravo");
}

TEST_F(Configurations, NewConfigurationIsListedByTheOpenDialog) {
    ASSERT_TRUE(create("Fresh"));
    // The list is filled at each showing, so a folder made since the window was built appears
    // without a restart.
    open(false, [](TFOpenConf& d) {
        ASSERT_EQ(d.ListBox1->count(), 1);
        EXPECT_EQ(d.ListBox1->item(0)->text().toStdString(), "Fresh");
        EXPECT_EQ(d.ListBox1->currentRow(), 0);
    });
}

}  // namespace
}  // namespace fw::test
