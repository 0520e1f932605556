// Both window programs started as processes, offscreen, with bad inputs: the configurator with bad
// files in its application folder, the updater with bad command lines. Each starts (showing the
// defaults or a message where its rules say so) and ends when told to stop (SIGTERM, which closes
// the window and any box as the user would), never with a crash, a sanitizer report or a hang.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "child_process.h"
#include "file_io.h"
#include "settings_file.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using fw::test::Child;
using fw::test::Temp_Folder;

// Offscreen, and without the leak checker of the debug build: the desktop libraries keep a few
// buffers to the end.
const std::vector<std::string> environment = {"QT_QPA_PLATFORM=offscreen", "ASAN_OPTIONS=detect_leaks=0"};

bool looks_like_a_crash(const std::string& text) {
    for (const char* sign : {"Sanitizer", "runtime error:", "terminate called", "what():", "Aborted", "core dumped"}) {
        if (text.find(sign) != std::string::npos) return true;
    }
    return false;
}

void write_bytes(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string every_byte() {
    std::string bytes;
    for (int i = 0; i < 4096; ++i) bytes += static_cast<char>((i * 37 + i / 256) & 0xFF);
    return bytes;
}

std::string deeply_nested() {
    std::string text;
    for (int i = 0; i < 200000; ++i) text += "<a>";
    return text;
}

// Hundreds of megabytes that take no room on the disk: a sparse file.
void write_huge(const fs::path& path) {
    std::ofstream(path, std::ios::binary).close();
    fs::resize_file(path, 200u << 20);
}

std::string settings_naming(const std::string& project, const std::string& language) {
    return "<?xml version=\"1.0\"?><Conf_Settings><lastproj><projectname>" + project +
           "</projectname></lastproj><lastlang><language>" + language + "</language></lastlang></Conf_Settings>";
}

struct Run_End {
    fw::test::Child_End end;
    std::string output;  // standard output and error together
};

// Starts the program, waits until it is ready to be told to stop (its handler is set before the
// start-up), tells it, and waits for the end.
Run_End start_and_stop(const std::string& program, const std::vector<std::string>& arguments,
                       const fs::path& output_file, std::chrono::seconds limit) {
    Run_End run;
    Child child(program, arguments, environment, output_file.string());
    EXPECT_TRUE(child.started()) << program;
    if (!child.started()) return run;
    EXPECT_TRUE(child.wait_catches(SIGTERM, 60s)) << "never got ready to be stopped";
    child.signal(SIGTERM);
    run.end = child.wait(limit);
    run.output = fw::test::read_bytes(output_file.string());
    return run;
}

void expect_clean_end(const Run_End& run, int code) {
    EXPECT_TRUE(run.end.ended) << "still running at the limit (a hang)\n" << run.output;
    EXPECT_FALSE(run.end.by_signal) << "ended by signal " << run.end.code << "\n" << run.output;
    EXPECT_EQ(run.end.code, code) << run.output;
    EXPECT_FALSE(looks_like_a_crash(run.output)) << run.output;
}

// ---- the configurator --------------------------------------------------------------------------

// An application folder of its own: the configurator takes the folder of its program file for
// Dir_App, so the program is linked (or copied) into it.
class Configurator_Start : public ::testing::Test {
protected:
    fs::path make_app(const std::string& name) {
        const fs::path dir = fw::utf8_path(base.str()) / fw::utf8_path(name);
        fs::create_directories(dir);
        const fs::path program = dir / fs::path(FW_CONFIGURATOR_PROGRAM).filename();
        std::error_code ec;
        fs::create_hard_link(FW_CONFIGURATOR_PROGRAM, program, ec);
        if (ec) fs::copy_file(FW_CONFIGURATOR_PROGRAM, program);
        return dir;
    }
    Run_End run(const fs::path& app) {
        return start_and_stop((app / fs::path(FW_CONFIGURATOR_PROGRAM).filename()).string(), {}, base.path() / "output",
                              120s);
    }

    Temp_Folder base;
};

struct App_Case {
    std::string what;
    std::function<void(const fs::path& app)> make;
    // What the settings file holds after the end (written on closing); unchecked when not set.
    std::function<void(const fs::path& app)> check;
};

fw::Settings settings_written(const fs::path& app) {
    const fs::path file = app / "Framewright.xml";
    EXPECT_TRUE(fs::is_regular_file(file)) << "no settings written on closing";
    return fw::Read_Settings(fw::path_utf8(file));
}

// The defaults, written back on closing.
void defaults_written(const fs::path& app) { EXPECT_EQ(settings_written(app), fw::Settings{}); }

std::vector<App_Case> app_cases() {
    const auto project_and_language = [](const std::string& project, const std::string& language) {
        return [project, language](const fs::path& app) {
            const fw::Settings s = settings_written(app);
            EXPECT_EQ(s.Conf_Name, project);
            EXPECT_EQ(s.Language_Name, language);
        };
    };
    return {
        {"no settings file", [](const fs::path&) {}, defaults_written},
        {"an empty settings file", [](const fs::path& app) { write_bytes(app / "Framewright.xml", ""); }, defaults_written},
        {"a binary settings file", [](const fs::path& app) { write_bytes(app / "Framewright.xml", every_byte()); },
         defaults_written},
        {"a huge settings file", [](const fs::path& app) { write_huge(app / "Framewright.xml"); }, defaults_written},
        {"a deeply nested settings file",
         [](const fs::path& app) { write_bytes(app / "Framewright.xml", deeply_nested()); }, defaults_written},
        {"a settings file that is not UTF-8",
         [](const fs::path& app) {
             write_bytes(app / "Framewright.xml", settings_naming("Bateau\xE9", "Fran\xE7" "ais"));
         },
         defaults_written},
        // The write on closing fails: its message box is closed too, and the program still ends.
        {"a folder for the settings file", [](const fs::path& app) { fs::create_directories(app / "Framewright.xml"); },
         [](const fs::path& app) { EXPECT_TRUE(fs::is_directory(app / "Framewright.xml")); }},
        {"a language file of binary bytes",
         [](const fs::path& app) {
             write_bytes(app / "Framewright.xml", settings_naming("", "Klingon"));
             write_bytes(app / "LANGUAGE" / "Klingon.lng", every_byte());
         },
         project_and_language("", "Klingon")},
        {"a huge language file",
         [](const fs::path& app) {
             write_bytes(app / "Framewright.xml", settings_naming("", "Klingon"));
             fs::create_directories(app / "LANGUAGE");
             write_huge(app / "LANGUAGE" / "Klingon.lng");
         },
         project_and_language("", "Klingon")},
        // A folder is no language file: English, as for a language whose file is missing.
        {"a folder for the language file",
         [](const fs::path& app) {
             write_bytes(app / "Framewright.xml", settings_naming("", "Klingon"));
             fs::create_directories(app / "LANGUAGE" / "Klingon.lng");
         },
         project_and_language("", "English")},
        {"a file for the LANGUAGE folder",
         [](const fs::path& app) {
             write_bytes(app / "Framewright.xml", settings_naming("", "Italiano"));
             write_bytes(app / "LANGUAGE", "not a folder");
         },
         project_and_language("", "English")},
        // No configuration is opened; the name stays remembered for the next start.
        {"a file for the remembered configuration",
         [](const fs::path& app) {
             write_bytes(app / "Framewright.xml", settings_naming("Boat", "English"));
             write_bytes(app / "PROJECTS" / "Boat", "not a folder");
         },
         project_and_language("Boat", "English")},
        {"a file for the PROJECTS folder",
         [](const fs::path& app) {
             write_bytes(app / "Framewright.xml", settings_naming("Boat", "English"));
             write_bytes(app / "PROJECTS", "not a folder");
         },
         project_and_language("Boat", "English")},
        {"a remembered configuration outside PROJECTS",
         [](const fs::path& app) {
             write_bytes(app / "Framewright.xml", settings_naming("../Outside", "English"));
             fs::create_directories(app / "Outside");
         },
         project_and_language("", "English")},
        {"non-ASCII names of configuration and language",
         [](const fs::path& app) {
             write_bytes(app / "Framewright.xml", settings_naming("Bateau_é_船", "Français"));
             fs::create_directories(app / "PROJECTS" / fw::utf8_path("Bateau_é_船"));
             write_bytes(app / "LANGUAGE" / fw::utf8_path("Français.lng"), "STR 1 = Étape ¶1¶\n");
         },
         project_and_language("Bateau_é_船", "Français")},
    };
}

TEST_F(Configurator_Start, EveryKindOfBadApplicationFolderStartsAndEnds) {
    int n = 0;
    for (const App_Case& c : app_cases()) {
        SCOPED_TRACE(c.what);
        // Every other folder's name has letters beyond ASCII, as a user's own folder may.
        ++n;
        const fs::path app = make_app((n % 2 ? "Appli_é_" : "app_") + std::to_string(n));
        c.make(app);
        const Run_End end = run(app);
        expect_clean_end(end, 0);
        if (c.check && end.end.ended) c.check(app);
    }
}

// ---- the updater ------------------------------------------------------------------------------

// The updater reads nothing but its command line and the two files it names.
struct Line_Case {
    std::string what;
    std::function<std::vector<std::string>(const Temp_Folder& dir)> arguments;
};

// Makers of a bad file under a name in the test's folder; each gives the file's path.
using File_Maker = std::function<std::string(const Temp_Folder& dir)>;

File_Maker folder_named(const std::string& name) {
    return [name](const Temp_Folder& dir) {
        fs::create_directories(dir.path() / name);
        return dir / name;
    };
}

File_Maker pipe_named(const std::string& name) {
    return [name](const Temp_Folder& dir) {
        const std::string pipe = dir / name;
        EXPECT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
        return pipe;
    };
}

File_Maker huge_named(const std::string& name) {
    return [name](const Temp_Folder& dir) {
        write_huge(dir.path() / name);
        return dir / name;
    };
}

std::vector<Line_Case> line_cases() {
    const std::string no_port = "/dev/fw-no-such-port";
    const auto firmware_as = [no_port](File_Maker make) {
        return [no_port, make](const Temp_Folder& dir) {
            return std::vector<std::string>{no_port, "FW", "FR", "NO", "NO", make(dir), dir / "bank.bin"};
        };
    };
    const auto bank_as = [no_port](File_Maker make) {
        return [no_port, make](const Temp_Folder& dir) {
            return std::vector<std::string>{no_port, "NO", "NO", "PW", "PR", dir / "firmware.sim", make(dir)};
        };
    };
    return {
        {"a port that does not exist",
         [no_port](const Temp_Folder& dir) {
             return std::vector<std::string>{no_port, "FW", "NO", "NO", "NO", dir.write("f.sim", "x"), ""};
         }},
        {"a folder for the port",
         [](const Temp_Folder& dir) {
             fs::create_directories(dir.path() / "port");
             return std::vector<std::string>{dir / "port", "FW", "NO", "NO", "NO", dir.write("f.sim", "x"), ""};
         }},
        {"a plain file for the port",
         [](const Temp_Folder& dir) {
             return std::vector<std::string>{dir.write("port", "x"), "FW", "NO", "NO", "NO", dir.write("f.sim", "x"), ""};
         }},
        {"the firmware only named, the rest missing",
         [no_port](const Temp_Folder&) { return std::vector<std::string>{no_port, "fw"}; }},
        {"an empty port and empty files",
         [](const Temp_Folder&) { return std::vector<std::string>{"", "FW", "FR", "PW", "PR", "", ""}; }},
        {"more arguments than it takes",
         [no_port](const Temp_Folder& dir) {
             std::vector<std::string> a = {no_port, "FW", "NO", "NO", "NO", dir.write("f.sim", "x"), "b"};
             for (int i = 0; i < 50; ++i) a.push_back("extra");
             return a;
         }},
        {"arguments of 100000 characters and bytes that are not UTF-8",
         [](const Temp_Folder&) {
             return std::vector<std::string>{std::string(100000, 'C'), "F\xFF", "FR", "P\xC3", "PR",
                                             std::string(100000, '\xE9'), "\x80\x81"};
         }},
        {"a missing firmware file", firmware_as([](const Temp_Folder& dir) { return dir / "missing.sim"; })},
        {"an empty firmware file", firmware_as([](const Temp_Folder& dir) { return dir.write("empty.sim", ""); })},
        {"a folder for the firmware file", firmware_as(folder_named("folder.sim"))},
        {"a named pipe for the firmware file", firmware_as(pipe_named("pipe.sim"))},
        {"a huge firmware file", firmware_as(huge_named("huge.sim"))},
        {"a firmware file under a non-ASCII name",
         firmware_as([](const Temp_Folder& dir) { return dir.write("Micrologiciel_é_固件.sim", std::string(1000, 'Z')); })},
        {"a folder for the bank image", bank_as(folder_named("bank.bin"))},
        {"a named pipe for the bank image", bank_as(pipe_named("bank.bin"))},
        {"a huge bank image", bank_as(huge_named("bank.bin"))},
    };
}

// Each ends "not OK" (exit code 1), whether its sequence had ended by then or was stopped; the time
// after the start lets the sequence meet the bad input first.
TEST(Updater_Start, EveryKindOfBadCommandLineEnds) {
    for (const Line_Case& c : line_cases()) {
        SCOPED_TRACE(c.what);
        const Temp_Folder dir;
        const std::vector<std::string> arguments = c.arguments(dir);
        Child child(FW_UPDATER_PROGRAM, arguments, environment, dir / "output");
        ASSERT_TRUE(child.started());
        ASSERT_TRUE(child.wait_catches(SIGTERM, 60s)) << "never got ready to be stopped";
        std::this_thread::sleep_for(3s);  // past the start delay, the link's start and the boot command
        child.signal(SIGTERM);
        Run_End run;
        run.end = child.wait(30s);
        run.output = fw::test::read_bytes(dir / "output");
        expect_clean_end(run, 1);
    }
}

}  // namespace
