/*
 * Keeps one catalogue store for the whole process, through which both functions reach the
 * catalogue file in the program folder.
 */
#include "program_catalogue.h"

#include "catalogue_store.h"
#include "program_folder.h"

namespace fw::console {

namespace {

catalogue::Catalogue_Store& store() {
    static catalogue::Catalogue_Store s;
    return s;
}

}  // namespace

const catalogue::Catalogue& Program_Catalogue() {
    return store().Get(catalogue::Catalogue_Path(platform::Program_Folder()));
}

const std::string& Program_Catalogue_Fault() {
    // Asks for the catalogue first, so the fault belongs to a read that was tried.
    Program_Catalogue();
    return store().Fault();
}

}  // namespace fw::console
