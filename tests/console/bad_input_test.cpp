// The console tool fed what it should refuse: each run ends with a clear message naming the input
// and a non-zero exit, never a crash, an uncaught exception or a sanitizer report.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "file_io.h"
#include "../support/temp_folder.h"
#include "../support/tool_run.h"

namespace {

namespace fs = std::filesystem;
using fw::test::Temp_Folder;

struct Bad_Run {
    std::string what;
    std::vector<std::string> arguments;
    std::string names;  // the message must name this (the input, usually)
    std::string says;   // and say this
};

// What a run that ended abnormally leaves in its output.
bool looks_like_a_crash(const std::string& text) {
    for (const char* sign : {"Sanitizer", "runtime error:", "terminate called", "what():", "Aborted", "core dumped"}) {
        if (text.find(sign) != std::string::npos) return true;
    }
    return false;
}

void expect_refused(const Bad_Run& c) {
    SCOPED_TRACE(c.what);
    const fw::test::Tool_Run r = fw::test::run_framewright(c.arguments);
    EXPECT_GT(r.exit_code, 0) << r.out << r.err;
    EXPECT_LE(r.exit_code, 2) << "an exit code above 2 is a crash or a signal\n" << r.err;
    EXPECT_FALSE(looks_like_a_crash(r.err)) << r.err;
    EXPECT_NE(r.err.find(c.names), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
}

void write_bytes(const std::string& path, const std::string& bytes) {
    std::ofstream(fw::utf8_path(path), std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// One kind of bad input, made at a path.
struct Bad_Input {
    std::string what;
    std::function<void(const std::string&)> make;
};

std::vector<Bad_Input> bad_inputs() {
    std::string every_byte;
    for (int i = 0; i < 4096; ++i) every_byte += static_cast<char>((i * 37 + i / 256) & 0xFF);
    std::string nested;
    for (int i = 0; i < 200000; ++i) nested += "<a>";
    std::vector<Bad_Input> inputs = {
        {"missing", [](const std::string&) {}},
        {"empty", [](const std::string& p) { write_bytes(p, ""); }},
        {"binary", [every_byte](const std::string& p) { write_bytes(p, every_byte); }},
        {"deeply nested", [nested](const std::string& p) { write_bytes(p, nested); }},
        {"folder", [](const std::string& p) { fs::create_directories(fw::utf8_path(p)); }},
    };
#ifndef _WIN32
    // A reader that opened a pipe would wait for a writer for ever.
    inputs.push_back({"named pipe", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }});
#endif
    return inputs;
}

// A command run on one input file; `refused_always` when every bad input must end in a message
// naming the file and a non-zero exit (the language check may instead report what it found).
struct File_Command {
    std::vector<std::string> before_file;
    bool refused_always;
};

const File_Command File_Commands[] = {
    {{"dump-bank"}, true},
    {{"check-pargen"}, true},
    {{"language", "--lint"}, false},
};

// Each command on each kind of bad input, under a name with non-ASCII letters: a clear end, the
// name spelled as given, never a crash or a hang (the tool run is bounded).
TEST(BadInput, EveryFileCommandOnEveryKindOfBadInput) {
    for (const File_Command& command : File_Commands) {
        for (const Bad_Input& input : bad_inputs()) {
            const Temp_Folder dir;
            const std::string file = dir / "Übersicht_é.xml";
            input.make(file);
            std::vector<std::string> arguments = command.before_file;
            arguments.push_back(file);
            SCOPED_TRACE(arguments.front() + " on a " + input.what + " input");
            const fw::test::Tool_Run r = fw::test::run_framewright(arguments);
            EXPECT_GE(r.exit_code, 0);
            EXPECT_LE(r.exit_code, 2) << "an exit code above 2 is a crash or a signal\n" << r.err;
            EXPECT_FALSE(looks_like_a_crash(r.err)) << r.err;
            if (command.refused_always || r.exit_code == 2) {
                EXPECT_NE(r.exit_code, 0) << r.out;
                EXPECT_NE(r.err.find(file), std::string::npos) << r.err;
            }
        }
    }
}

// A configuration whose communication settings are bad in each way: the build names the document.
TEST(BadInput, BankBuildOfEveryKindOfBadDocument) {
    for (const Bad_Input& input : bad_inputs()) {
        if (input.what == "missing") continue;  // a missing document is built from its defaults
        const Temp_Folder dir;
        const std::string conf = dir / "Bateau_é";
        fs::create_directories(fw::utf8_path(conf));
        input.make(conf + "/ParGen.xml");
        SCOPED_TRACE("build-bank with a " + input.what + " ParGen.xml");
        expect_refused({input.what, {"build-bank", conf}, "ParGen.xml", ""});
    }
}

// Hundreds of megabytes where a small file is expected: read to the end and refused (or, for the
// language check, reported). A few seconds each on a quiet machine; the bound leaves room for a busy
// one and still fits the three runs in the test's time-out.
TEST(BadInput, HugeInputs) {
    const Temp_Folder dir;
    const std::string file = dir / "huge.bin";
    std::ofstream(fw::utf8_path(file), std::ios::binary).close();
    fs::resize_file(fw::utf8_path(file), 256u << 20);
    for (const File_Command& command : File_Commands) {
        std::vector<std::string> arguments = command.before_file;
        arguments.push_back(file);
        SCOPED_TRACE(arguments.front() + " on 256 MB");
        const fw::test::Tool_Run r = fw::test::run_framewright(arguments, fw::test::Streams::apart, std::chrono::seconds(90));
        EXPECT_GE(r.exit_code, 0);
        EXPECT_LE(r.exit_code, 2) << r.err;
        EXPECT_FALSE(looks_like_a_crash(r.err)) << r.err;
        if (command.refused_always) {
            EXPECT_NE(r.err.find(file), std::string::npos) << r.err;
        }
    }
}

TEST(BadInput, FoldersWhereFilesAreExpected) {
    const Temp_Folder dir;
    const std::string folder = dir / "bank.bin";
    fs::create_directory(folder);
    const std::string conf = dir / "Boat";
    for (const char* document : {"ParGen.xml", "RCobDef.xml", "TCobDef.xml", "RInfoCob.xml", "TInfoCob.xml"}) {
        fs::create_directories(fw::utf8_path(conf) / document);
    }
    const std::vector<Bad_Run> cases = {
        {"dump-bank", {"dump-bank", folder}, folder, "is a folder"},
        {"language --lint", {"language", "--lint", folder}, folder, "is a folder"},
        {"build-bank", {"build-bank", conf}, "ParGen.xml", "is a folder"},
        {"check-pargen", {"check-pargen", conf + "/ParGen.xml"}, "ParGen.xml", "is a folder"},
    };
    for (const Bad_Run& c : cases) expect_refused(c);
}

}  // namespace
