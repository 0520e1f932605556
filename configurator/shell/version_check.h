#pragma once
// The online version check without the network: the addresses on the maker's web server, and how
// the server's answer ("VER. 1.234") compares with this program's version.
#include <string>
#include <string_view>

#include "UComon.h"

namespace fw {

// A version text "d.ddd" (after a first word such as "VER.", when there is one) as the integer
// dddd, or -1 when it is not of that form.
int Conv_Version(std::string_view Ver_str);

// True when the server's answer announces a version above program_version. An empty answer, the
// server's "VER. 0.000" (no version known for this code, in any letter case) and anything that is
// not a version read as no newer version.
bool Is_Newer_Version(std::string_view answer, std::string_view program_version = SW_Version);

// web_server is the host of the maker's web server, optionally with ":port".
std::string Version_Url(std::string_view web_server, std::string_view sw_code = SW_Code);

}  // namespace fw
