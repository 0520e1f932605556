#pragma once
// Addresses on the maker's web server. The host is a setting (Settings::Web_Server), so the links
// and the version check follow it, and tests can point it at a local server.
#include <string>

#include "UComon.h"

namespace fw {

inline constexpr const char* Home_Page_Path = "/HOME/default.asp";
inline constexpr const char* Download_Page_Path = "/Home/download/download.asp";
inline constexpr const char* Download_Page_Fragment = "HD38104";

// The maker's home page, telling it which program sent the visitor.
inline std::string Home_Page_URL(const std::string& host) {
    return "http://" + host + Home_Page_Path + "?frompg=" + SW_Code;
}

// The download page, at this product's entry.
inline std::string Download_Page_URL(const std::string& host) {
    return "http://" + host + Download_Page_Path + "#" + Download_Page_Fragment;
}

}  // namespace fw
