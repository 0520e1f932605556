# Thin wrapper over the CMake presets. `make` builds into build/, programs in build/app/.
JOBS ?= $(shell nproc)
# Seconds per fuzz target in `make test`: a brief pass that keeps the CI bounded (`make fuzz` runs longer).
TEST_FUZZ_SECONDS ?= 10

.PHONY: all setup setup-run configure test test-windows test-windows-gui windows-package fuzz run bench screenshots clean

all: configure
	cmake --build --preset default -j $(JOBS)

setup:
	bash scripts/setup.sh

# Only the packages that building and running the programs need.
setup-run:
	bash scripts/setup.sh --run

configure:
	@test -f build/build.ninja || cmake --preset default

test: setup
	cmake --preset default
	cmake --build --preset default -j $(JOBS)
	ctest --preset default -j $(JOBS)
	FUZZ_SECONDS=$(TEST_FUZZ_SECONDS) JOBS=$(JOBS) bash scripts/fuzz.sh

# The Windows build (mingw-w64) and its tests under Wine, with one whole update through a Wine COM port.
test-windows: setup
	JOBS=$(JOBS) bash scripts/test-windows.sh

# The two window programs for Windows too (Qt for mingw-w64 built once into ~/.cache/framewright, an
# hour or more the first time), all their tests under Wine, real starts of both, and the installer.
test-windows-gui: setup
	JOBS=$(JOBS) bash scripts/test-windows-gui.sh

# The Windows installer (NSIS), in build-windows/package/.
windows-package: setup
	JOBS=$(JOBS) bash scripts/windows-package.sh

# The fuzz targets (clang, libFuzzer), each run FUZZ_SECONDS (default 60) from its seed corpus.
fuzz:
	JOBS=$(JOBS) bash scripts/fuzz.sh

# Only what running needs: the two programs and the console tool (which holds the simulated device),
# optimised, in build-run/; the tests are `make test`'s.
run: setup-run
	@test -f build-run/build.ninja || cmake --preset run
	cmake --build --preset run -j $(JOBS)
	bash scripts/run.sh

screenshots: configure
	cmake --build --preset default --target fw_screenshots -j $(JOBS)
	bash scripts/screenshots.sh

bench: setup
	cmake --preset release
	cmake --build --preset release -j $(JOBS)
	bash scripts/bench.sh

clean:
	rm -rf build build-run build-release build-windows build-fuzz
