// Start-up, the step guard, relabelling, the version notice, the links and the settings written on
// close, on the real main window in a temporary application folder.
#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <memory>

#include "UFramewrightFirmWare.h"
#include "UNew_Project.h"
#include "file_io.h"
#include "gui_fixture.h"
#include "settings_file.h"
#include "web_links.h"

namespace fw::test {

namespace {

// Receives the URLs the windows ask the desktop to open.
class Url_Catcher : public QObject {
    Q_OBJECT
public:
    std::vector<QString> opened;
public slots:
    void open(const QUrl& url) { opened.push_back(url.toString()); }
};

class Main_Window : public Gui_Test {
protected:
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
    EXPECT_FALSE(file_exists(app_path("Framewright.xml")));

    w->show();
    EXPECT_TRUE(w->close());
    ASSERT_TRUE(file_exists(app_path("Framewright.xml")));
    EXPECT_EQ(Read_Settings(app_path("Framewright.xml")), Settings{});
    const std::string written = read_file("Framewright.xml");
    EXPECT_NE(written.find("<enable_internet>0</enable_internet>"), std::string::npos) << written;
    EXPECT_NE(written.find("<language>English</language>"), std::string::npos) << written;
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(Main_Window, RememberedConfigurationWhoseFolderIsGoneStartsWithNoneAndIsWrittenBack) {
    Settings remembered;
    remembered.Conf_Name = "Gone Boat";
    ASSERT_TRUE(Save_Setting(app_path("Framewright.xml"), remembered));

    auto w = start();
    EXPECT_EQ(comon.Dir_Conf, "");
    EXPECT_EQ(comon.File_ParGen, "");
    EXPECT_EQ(text_of(w->L_Name_Conf), lang[9]);
    EXPECT_EQ(text_of(w->L_Name_Conf_L2), lang[10]);

    w->close();
    EXPECT_EQ(Read_Settings(app_path("Framewright.xml")).Conf_Name, "Gone Boat");
}

TEST_F(Main_Window, RememberedNameThatLeavesProjectsCountsAsNoConfiguration) {
    // Every one of these names a folder that exists, but not one inside PROJECTS: a later OK would
    // write the documents there.
    make_folder("Outside");
    for (const std::string& name : {std::string("../Outside"), app_path("Outside"), std::string("."),
                                    std::string("Inner/..")}) {
        SCOPED_TRACE(name);
        Settings remembered;
        remembered.Conf_Name = name;
        ASSERT_TRUE(Save_Setting(app_path("Framewright.xml"), remembered));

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

TEST_F(Main_Window, EveryStepThatNeedsAConfigurationIsRefusedEachTimeWhileNoneIsOpen) {
    auto w = start();
    const std::vector<QPushButton*> steps = {w->Btn_Prm_Gen,      w->Btn_Receive_NMEA, w->Btn_Def_Rec_NMEA,
                                             w->Btn_Transmit_NMEA, w->Btn_Def_Tra_NMEA, w->Btn_CreateBin2};
    std::map<QObject*, int> opened;
    for (QPushButton* b : steps) w->Step_Actions[b] = [&opened, b] { ++opened[b]; };

    for (QPushButton* b : steps) {
        for (int click = 1; click <= 2; ++click) {
            boxes.shown.clear();
            b->click();
            EXPECT_EQ(boxes.errors(), std::vector<std::string>{"Error! Project not Valid"}) << b->text().toStdString();
        }
    }
    EXPECT_TRUE(opened.empty());

    // The same buttons reach their dialogs once a configuration is open.
    make_folder("PROJECTS/Open");
    comon.Dir_Conf = app_path("PROJECTS/Open");
    boxes.shown.clear();
    for (QPushButton* b : steps) b->click();
    EXPECT_TRUE(boxes.shown.empty());
    for (QPushButton* b : steps) EXPECT_EQ(opened[b], 1) << b->text().toStdString();
}

TEST_F(Main_Window, ChangeLanguageRelabelsTheMainWindowAndTheDialogs) {
    write_file("LANGUAGE/Deutsch.lng",
               "STR 9 = Keine Konfiguration geoeffnet\n"
               "STR 15 = Neue Konfiguration\n"
               "STR 100 = Neue Konfiguration anlegen\n"
               "STR 12 = Information (de)\n");
    auto w = start();
    ASSERT_EQ(w->Btn_New->text().toStdString(), "New Configuration");

    std::string name = "Deutsch";
    ASSERT_TRUE(Select_Language(lang, name, comon.Dir_Language));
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
    for (const Case c : {Case{true, true}, Case{false, false}}) {
        int checks = 0;
        w->Check_Version = [&] {
            ++checks;
            return c.newer;
        };
        w->Timer_UpdateTimer();
        EXPECT_EQ(checks, 1);
        EXPECT_EQ(w->LL_Update->isVisibleTo(w.get()), c.notice_shown);
        EXPECT_TRUE(w->Timer_Update->isActive());
        EXPECT_EQ(w->Timer_Update->interval(), Update_Next_Interval_ms);
    }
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
    QDesktopServices::setUrlHandler("http", &catcher, "open");

    w->L_VelmoraClick();
    w->Check_Version = [] { return true; };
    w->Timer_UpdateTimer();
    emit w->LL_Update->linkActivated(w->LL_Update->text().section('"', 1, 1));

    QDesktopServices::unsetUrlHandler("http");
    EXPECT_EQ(catcher.opened, (std::vector<QString>{"http://127.0.0.1:8123/HOME/default.asp?frompg=SW38104",
                                                    "http://127.0.0.1:8123/Home/download/download.asp#HD38104"}));
}

TEST_F(Main_Window, DialogsAreCreatedOnceInOrderAndTitledFromTheTable) {
    auto w = start();
    std::vector<std::string> names;
    for (const auto& d : w->Dialogs()) names.push_back(d.dialog->objectName().toStdString());
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names[0], "TFNew_Project");
    EXPECT_EQ(names[1], "TFOpenConf");
    EXPECT_EQ(w->windowTitle().toStdString(), SW_Title);
}

}  // namespace
}  // namespace fw::test

#include "main_window_test.moc"
