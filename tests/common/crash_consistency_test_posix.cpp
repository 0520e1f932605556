// Every file the product writes, its writer killed (SIGKILL, in a child process) at many random
// points: afterwards the file holds the complete old text or the complete new one, never a mix or
// nothing, and the next write of that file clears the temporary file a kill left behind.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "../support/temp_folder.h"
#include "USaveBincc.h"
#include "document.h"
#include "file_io.h"
#include "pargen.h"
#include "settings_file.h"

namespace {

namespace fs = std::filesystem;

constexpr int Kills_Per_File = 60;
constexpr int Longest_Run_us = 30000;  // after its first write the child runs this long at most: a few writes

// Writes version 0 or 1 of one product file to `path`.
struct Writer {
    const char* file;
    std::function<fw::Result(const std::string& path, int version)> write;
};

fw::doc::Fields row(const std::string& a, int version) { return {{"PGN", a}, {"ID_DEV", std::to_string(version)}}; }

fw::Result write_tinfocob(const std::string& path, int version) {
    pugi::xml_document doc;
    pugi::xml_node root = fw::doc::begin_document(doc, "TInfoCob");
    root.append_child("Version").append_attribute("Index").set_value("2");
    pugi::xml_node rows = root.append_child("Rows");
    for (int i = 0; i < 40 + 300 * version; ++i) fw::doc::append_row(rows, row(std::to_string(i), version));
    return fw::doc::save(doc, path);
}

// Two images built before the kills start, so the child does nothing but save them.
std::function<fw::Result(const std::string&, int)> bank_writer(const std::string& project) {
    auto builders = std::make_shared<std::array<fw::bank::Bank_Builder, 2>>();
    for (int v = 0; v < 2 && !project.empty(); ++v) {
        fw::doc::write_rows(project + "/RCobDef.xml", "COBID",
                            {{{"PGN", "127250"}, {"DataPage", "1"}, {"ID_DEV", std::to_string(v + 1)},
                              {"MultiFrame", "N"}, {"FastPacket", "N"}, {"Delete", "N"}}});
        EXPECT_TRUE((*builders)[static_cast<std::size_t>(v)].Build_Bank(fw::Configuration_Files::in(project)));
    }
    return [builders](const std::string& path, int v) { return (*builders)[static_cast<std::size_t>(v)].save_bank_to(path); };
}

std::vector<fw::doc::Fields> rows(int count, int version) {
    std::vector<fw::doc::Fields> r;
    for (int i = 0; i < count; ++i) r.push_back(row(std::to_string(i), version));
    return r;
}

std::vector<Writer> writers(const std::string& project) {
    return {
        {"Framewright.xml",
         [](const std::string& p, int v) {
             fw::Settings s;
             s.Conf_Name = v ? "Boat with a longer name" : "Boat";
             s.Enable_Update = v == 1;
             return fw::Save_Setting(p, s);
         }},
        {"ParGen.xml",
         [](const std::string& p, int v) {
             fw::ParGen g;
             g.TimeOut_Data = v ? "120" : "5";
             g.Filter_FECA = v == 1;
             return fw::Write_ParGen(p, g);
         }},
        {"RCobDef.xml", [](const std::string& p, int v) { return fw::doc::write_rows(p, "COBID", rows(3 + 200 * v, v)); }},
        {"TCobDef.xml", [](const std::string& p, int v) { return fw::doc::write_rows(p, "COBID", rows(250 - 200 * v, v)); }},
        {"RInfoCob.xml", [](const std::string& p, int v) { return fw::doc::write_rows(p, "RInfoCob", rows(1 + 4000 * v, v)); }},
        {"TInfoCob.xml", write_tinfocob},
        {"bank.bin", bank_writer(project)},
    };
}

std::size_t temporaries_of(const fs::path& folder, const std::string& file) {
    std::size_t n = 0;
    for (const auto& e : fs::directory_iterator(folder)) {
        if (e.path().filename().string().rfind(file + ".tmp", 0) == 0) ++n;
    }
    return n;
}

class CrashConsistency : public ::testing::TestWithParam<int> {};

TEST_P(CrashConsistency, KilledWriterLeavesTheOldFileOrTheNewOneWhole) {
    const fw::test::Temp_Folder dir;
    const std::string project = dir / "project";
    fs::create_directories(project);
    const Writer writer = writers(project)[static_cast<std::size_t>(GetParam())];
    SCOPED_TRACE(writer.file);

    // The two texts, as the writer makes them.
    std::string version[2];
    for (int v = 0; v < 2; ++v) {
        const std::string sample = dir / ("sample" + std::to_string(v));
        ASSERT_TRUE(writer.write(sample, v));
        version[v] = fw::test::read_bytes(sample);
    }
    ASSERT_NE(version[0], version[1]);

    const fs::path folder = dir.path() / "files";
    fs::create_directories(folder);
    const std::string target = (folder / writer.file).string();
    ASSERT_TRUE(writer.write(target, 0));

    std::mt19937 random(static_cast<unsigned>(::testing::UnitTest::GetInstance()->random_seed()) + 17u * static_cast<unsigned>(GetParam()));
    std::uniform_int_distribution<int> run_us(0, Longest_Run_us);
    int kills_leaving_a_temporary = 0;
    for (int kill = 0; kill < Kills_Per_File; ++kill) {
        int started[2];
        ASSERT_EQ(pipe(started), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Writes the two versions in turn until killed; says when the first is done, so the
            // kill falls among the writes and not into the start of the process.
            for (int v = 1, n = 0;; v ^= 1, ++n) {
                if (!writer.write(target, v)) _exit(3);
                if (n == 0 && write(started[1], "s", 1) != 1) _exit(4);
            }
        }
        close(started[1]);
        char signal_byte = 0;
        const bool child_wrote = read(started[0], &signal_byte, 1) == 1;
        close(started[0]);
        if (child_wrote) std::this_thread::sleep_for(std::chrono::microseconds(run_us(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer failed on its own, with exit code " << WEXITSTATUS(status);

        const std::string now = fw::test::read_bytes(target);
        ASSERT_TRUE(now == version[0] || now == version[1])
            << "after kill " << kill << " the file holds " << now.size() << " bytes, neither version ("
            << version[0].size() << " or " << version[1].size() << " bytes)";
        if (temporaries_of(folder, writer.file) > 0) ++kills_leaving_a_temporary;
    }
    // Most kills land while a temporary file is open; were none of them, the test would prove little.
    EXPECT_GT(kills_leaving_a_temporary, 0);
    std::printf("%s: %d kills, %d of them inside a write (a temporary file left)\n", writer.file, Kills_Per_File,
                kills_leaving_a_temporary);

    ASSERT_TRUE(writer.write(target, 1));
    EXPECT_EQ(fw::test::read_bytes(target), version[1]);
    EXPECT_EQ(temporaries_of(folder, writer.file), 0u) << "the next write leaves no temporary file of a killed one";
}

INSTANTIATE_TEST_SUITE_P(EveryWrittenFile, CrashConsistency, ::testing::Range(0, 7), [](const ::testing::TestParamInfo<int>& param) {
    std::string name = writers("")[static_cast<std::size_t>(param.param)].file;
    for (char& c : name) {
        if (c == '.') c = '_';
    }
    return name;
});

}  // namespace
