# One place for the warning flags every target of ours gets.
add_library(fw_warnings INTERFACE)
if(MSVC)
  target_compile_options(fw_warnings INTERFACE /W4 $<$<BOOL:${FW_WERROR}>:/WX>)
else()
  target_compile_options(fw_warnings INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion -Wnon-virtual-dtor
    -Wold-style-cast -Woverloaded-virtual -Wnull-dereference -Wimplicit-fallthrough
    $<$<BOOL:${FW_WERROR}>:-Werror>)
endif()
if(MINGW)
  # mingw-w64's libstdc++ (GCC 12) trips -Wnull-dereference inside std::istreambuf_iterator once
  # inlined; the Linux build keeps the warning for our own code.
  target_compile_options(fw_warnings INTERFACE -Wno-null-dereference)
endif()
