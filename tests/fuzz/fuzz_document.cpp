// A configuration document fed any bytes: the shared reader (root, parameters, rows and their
// attributes) and the communication settings read from it, with the dialog's checks.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "document.h"
#include "pargen.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto d = fw::doc::Document::parse(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.xml");
    for (const fw::doc::Row& row : d.rows()) {
        for (const char* name : {"PGN", "ID_DEV", "NrPdo", "Index"}) {
            if (!row.required(name)) (void)row.missing_message(name);
        }
    }
    (void)d.parameter("BaudRateCAN");
    const fw::ParGen values = fw::ParGen_From(d);
    (void)fw::Controllo_Dati(values);
    (void)fw::ParGen_Fields(values);
    return 0;
}
