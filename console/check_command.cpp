// framewright check: every check a dialog runs on OK, over the documents of a configuration as
// they are on disk, for configurations edited by hand or by other tools. Each failure is printed
// as "<document>: <the text the dialog would show>"; a document's first failure is enough, as the
// dialog stops there, and the next document is checked all the same. What an OK would leave out,
// and what the NMEA 2000 catalogue says against a row, are warnings ("warning: <document>: row
// ..."): the dialogs ask about them rather than refuse, so they never fail the check.
#include <iostream>
#include <memory>
#include <string>

#include "ULanguage.h"
#include "app_folders.h"
#include "catalogue_checks.h"
#include "commands.h"
#include "configuration_files.h"
#include "file_io.h"
#include "frame_checks.h"
#include "frame_tables.h"
#include "pargen.h"
#include "program_catalogue.h"
#include "program_folder.h"
#include "register_maps.h"
#include "row_names.h"

namespace fw::console {

namespace {


struct Check_Options {
    std::string project_dir;
    std::string language;
};

class Checker {
public:
    Checker(std::string project_dir, Language_Table texts)
        : dir_(std::move(project_dir)), files_(Configuration_Files::in(dir_)), texts_(std::move(texts)) {}

    int run() {
        check_pargen();
        check_frame_table<Receive_Table>("PGN");
        check_frame_table<Transmit_Table>("Priority");
        check_register_map(Map_Direction::receive, files_.File_RCobDef, files_.File_RInfoCob, RInfoCob_File_Name);
        check_register_map(Map_Direction::transmit, files_.File_TCobDef, files_.File_TInfoCob, TInfoCob_File_Name);
        if (failures_ == 0) std::cout << dir_ << ": every check passed\n";
        return failures_ == 0 ? Exit_Ok : Exit_Failed;
    }

private:
    std::string text(int index) const { return texts_.Text(index); }

    void fail(const char* file, const std::string& message) {
        ++failures_;
        std::cout << file << ": " << message << "\n";
    }
    void warn(const char* file, const std::string& message) { std::cout << "warning: " << file << ": " << message << "\n"; }
    void warn_all(const char* file, const std::vector<std::string>& messages) {
        for (const std::string& m : messages) warn(file, m);
    }
    // A reader's message without the folder, as fail_reading gives it.
    std::string without_folder(const char* file, std::string message) const {
        for (const std::string& prefix : {join_path(dir_, file) + ": ", join_path(dir_, "")}) {
            if (message.rfind(prefix, 0) == 0) {
                message.erase(0, prefix.size());
                break;
            }
        }
        return message;
    }
    const catalogue::Catalogue& names() {
        const catalogue::Catalogue& c = Program_Catalogue();
        if (c.empty() && !catalogue_fault_told_) {
            catalogue_fault_told_ = true;
            std::cout << "warning: the NMEA 2000 catalogue could not be read, so no row is checked against it: "
                      << Program_Catalogue_Fault() << "\n";
        }
        return c;
    }
    // A reader's message starts with the document's full path: the file name alone is enough here,
    // and none at all when it is the document the line is about.
    void fail_reading(const char* file, const std::string& message) { fail(file, without_folder(file, message)); }

    void check_pargen() {
        const Expected<ParGen> values = Read_ParGen(files_.File_ParGen);
        if (!values) return fail_reading(ParGen_File_Name, values.message());
        if (const auto failed = Controllo_Dati(values.value())) fail(ParGen_File_Name, text(*failed));
    }

    template <class Table>
    void check_frame_table(const char* end_column_name) {
        const char* file = Table::File_Name;
        const auto read = Read_Frame_Table<Table>(files_.*Table::File);
        if (!read.status) return fail_reading(file, read.status.message());
        if (read.rows.size() > static_cast<std::size_t>(Table_Rows)) {
            warn(file, "row " + std::to_string(Table_Rows + 1) + ": the file holds " + std::to_string(read.rows.size()) +
                           " rows; the table shows the first " + std::to_string(Table_Rows) +
                           " and OK would drop the others");
        }
        const Grid grid = Table_Grid<Table>(read.rows);
        if (const auto error = Controllo_dati<Table>(grid)) {
            return fail(file, Compose(*error, [this](int index) { return text(index); }));
        }
        const Table_End end = Find_Table_End(grid, Table::End_Column);
        if (end.filled_rows_dropped > 0) {
            warn(file, "row " + std::to_string(end.end_row) + ": the table ends at this row, whose " + end_column_name +
                           " is empty; OK would drop the " +
                           std::to_string(end.filled_rows_dropped) + " filled rows from row " +
                           std::to_string(end.first_dropped_row) + " on");
        }
        warn_all(file, Frame_Table_Warnings(read.rows, end.table_rows(), names()));
    }

    void check_register_map(Map_Direction direction, const std::string& frame_path, const std::string& map_path,
                            const char* file) {
        const Register_Map map = Load_Register_Map(direction, frame_path, map_path);
        if (!map.status) return fail_reading(file, map.status.message());
        for (const Skipped_Register& s : map.skipped) {
            warn(file, without_folder(file, s.message + "; OK in the editor would drop it"));
        }
        if (const auto error = Check_Register_Indexes(map)) {
            const TNMEA2000_Frame& frame = map.Lista_NMEA2000_Frame[static_cast<std::size_t>(error->frame)];
            fail(file, text(error->text));
            std::cout << "    the register with Index \"" << frame.Lista_Mod_Reg[static_cast<std::size_t>(error->reg)].Ind_Mod
                      << "\" of frame " << error->frame + 1 << " (PGN " << frame.PGN << ")\n";
        }
        warn_all(file, Register_Map_Warnings(map, names()));
    }

    std::string dir_;
    Configuration_Files files_;
    Language_Table texts_;
    int failures_ = 0;
    bool catalogue_fault_told_ = false;
};

// The English texts, or those of LANGUAGE/<name>.lng beside the program.
Expected<Language_Table> texts_for(const std::string& language) {
    Language_Table texts;
    texts.Load_Default_Language();
    if (language.empty()) return texts;
    if (!Is_Plain_Language_Name(language)) {
        return Expected<Language_Table>::fail(language + ": not a language name (a file name without folder)");
    }
    const std::string folder = join_path(platform::Program_Folder(), Language_Folder_Name);
    const std::string file = join_path(folder, language + Language_File_Extension);
    if (!file_exists(file)) return Expected<Language_Table>::fail(file + ": no such language file");
    if (Result r = texts.Load_Language_File(file); !r) return Expected<Language_Table>::fail(r.message());
    return texts;
}

int check(const Check_Options& o) {
    if (!folder_exists(o.project_dir)) {
        std::cerr << "framewright check: " << o.project_dir << ": no such configuration folder\n";
        return Exit_Usage;
    }
    auto texts = texts_for(o.language);
    if (!texts) {
        std::cerr << "framewright check: " << texts.message() << "\n";
        return Exit_Usage;
    }
    return Checker(o.project_dir, std::move(texts.value())).run();
}

}  // namespace

void add_check_command(CLI::App& app, Action& action) {
    auto o = std::make_shared<Check_Options>();
    CLI::App* cmd = app.add_subcommand("check", "Run every check the dialogs run on OK over a configuration folder");
    cmd->add_option("PROJECT_DIR", o->project_dir, "configuration folder holding the five documents")->required();
    cmd->add_option("--language", o->language, "show the texts of LANGUAGE/NAME.lng beside the program");
    cmd->callback([&action, o] { action = [o] { return check(*o); }; });
}

}  // namespace fw::console
