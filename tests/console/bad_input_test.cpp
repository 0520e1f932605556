// The console tool fed what it should refuse: each run ends with a clear message naming the input
// and a non-zero exit, never a crash, an uncaught exception or a sanitizer report.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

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

TEST(BadInput, FoldersWhereFilesAreExpected) {
    const Temp_Folder dir;
    const std::string folder = dir / "bank.bin";
    fs::create_directory(folder);
    const std::string conf = dir / "Boat";
    for (const char* document : {"ParGen.xml", "RCobDef.xml", "TCobDef.xml", "RInfoCob.xml", "TInfoCob.xml"}) {
        fs::create_directories(fs::path(conf) / document);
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
