# Sanitizers apply to everything we compile, so libraries and tests agree on the runtime.
if(FW_SANITIZE AND NOT MSVC)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
# The fuzz build: every library reports its coverage to libFuzzer; the targets link its driver.
if(FW_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
