// framewright export-registers: the register list of a configuration for whoever programs the
// Modbus master, one line per register of both maps, as the editors show them. Written to a file
// with -o, else to standard output. Register rows the editors cannot show (their NrPdo names no
// frame) are not registers of the device either: each is named on standard error.
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "commands.h"
#include "file_io.h"
#include "program_catalogue.h"
#include "register_list.h"
#include "register_maps.h"
#include "row_names.h"
#include "standard_output.h"

namespace fw::console {

namespace {

constexpr const char* Command = "framewright export-registers";

struct Export_Options {
    std::string project_dir;
    std::string format = "csv";
    std::string output;
};

// The configuration's name is its folder's.
std::string configuration_name(const std::string& project_dir) {
    std::filesystem::path p = utf8_path(project_dir).lexically_normal();
    if (p.filename().empty()) p = p.parent_path();
    return path_utf8(p.filename());
}

// The map as the editor loads it; nullopt after telling why it cannot be read.
std::optional<Register_Map> load_map(const std::string& dir, Map_Direction direction) {
    const bool rx = direction == Map_Direction::receive;
    const std::string map_file = join_path(dir, rx ? RInfoCob_File_Name : TInfoCob_File_Name);
    Register_Map map = Load_Register_Map(direction, join_path(dir, rx ? RCobDef_File_Name : TCobDef_File_Name), map_file);
    if (!map.status) {
        std::cerr << Command << ": " << map.status.message() << "\n";
        return std::nullopt;
    }
    for (const Skipped_Register& s : map.skipped) std::cerr << Command << ": " << s.message << "; not exported\n";
    return map;
}

int export_registers(const Export_Options& o) {
    if (!folder_exists(o.project_dir)) {
        std::cerr << Command << ": " << o.project_dir << ": no such configuration folder\n";
        return Exit_Usage;
    }
    const auto receive = load_map(o.project_dir, Map_Direction::receive);
    const auto transmit = load_map(o.project_dir, Map_Direction::transmit);
    if (!receive || !transmit) return Exit_Failed;

    const catalogue::Catalogue& names = Program_Catalogue();
    if (names.empty()) {
        std::cerr << Command << ": the NMEA 2000 catalogue could not be read, so no field is named: "
                  << Program_Catalogue_Fault() << "\n";
    }
    const auto lines = Register_List(*receive, *transmit, &names);
    const Export_Format format = o.format == "html" ? Export_Format::html : Export_Format::csv;
    const std::string name = configuration_name(o.project_dir);
    if (o.output.empty()) {
        platform::Binary_Standard_Output();
        std::cout << (format == Export_Format::html ? Register_List_HTML(lines, name) : Register_List_CSV(lines));
        return std::cout.flush() ? Exit_Ok : Exit_Failed;
    }
    if (const Result written = Export_Register_List(o.output, format, lines, name); !written) {
        std::cerr << Command << ": " << written.message() << "\n";
        return Exit_Failed;
    }
    return Exit_Ok;
}

}  // namespace

void add_export_command(CLI::App& app, Action& action) {
    auto o = std::make_shared<Export_Options>();
    CLI::App* cmd = app.add_subcommand(
        "export-registers", "List the Modbus registers of both register maps, for programming the Modbus master");
    cmd->add_option("PROJECT_DIR", o->project_dir, "configuration folder holding the documents")->required();
    cmd->add_option("--format", o->format, "csv (the default) or html")->check(CLI::IsMember({"csv", "html"}));
    cmd->add_option("-o,--output", o->output, "write to this file instead of standard output");
    cmd->callback([&action, o] { action = [o] { return export_registers(*o); }; });
}

}  // namespace fw::console
