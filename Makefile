# The two commands, and the developer's others. Each installs what it needs first.
BUILD ?= build
ASAN_BUILD ?= build-asan
BENCH_BUILD ?= build-bench
FUZZ_BUILD ?= build-fuzz
DEB_BUILD ?= build-deb
FUZZ_SECONDS ?= 60
WEB_BUILD ?= build-web
WEB_PORT ?= 8000
JOBS ?= $(shell nproc)
CONFIGURE = cmake -S . -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: deps build play test asan bench fuzz deb deb-check deb-reproducible windows test-windows windows-libs web-libs web web-serve test-web format check-format clean

# Every package of every purpose.
deps:
	@tools/install-deps

# Only the game: a build folder made here leaves the tests out; one that has them keeps them.
play:
	@tools/install-deps play
	@$(CONFIGURE) -B $(BUILD) $(if $(wildcard $(BUILD)/CMakeCache.txt),,-DNUGAROLL_TESTS=OFF) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target nugaroll
	./$(BUILD)/nugaroll

build:
	@tools/install-deps test
	@$(CONFIGURE) -B $(BUILD) -DNUGAROLL_TESTS=ON >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

asan:
	@tools/install-deps test
	@cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DNUGAROLL_SANITIZE=ON >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=print_suppressions=0 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

bench:
	@tools/install-deps bench
	@cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DNUGAROLL_BENCH=ON -DNUGAROLL_TESTS=OFF >/dev/null
	@cmake --build $(BENCH_BUILD) -j $(JOBS)
	bench/run $(BENCH_BUILD) $(WEB_BUILD)/site

fuzz:
	@tools/install-deps fuzz
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNUGAROLL_FUZZ=ON -DNUGAROLL_TESTS=OFF >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS)
	tests/fuzz/run $(FUZZ_BUILD) $(FUZZ_SECONDS)

# The Debian packages, built by dpkg-buildpackage from a copy of the tree: nugaroll_<version>_<arch>.deb,
# its -dbgsym, the .buildinfo and the .changes, all in $(DEB_BUILD).
deb:
	@tools/install-deps deb
	tools/build-deb $(DEB_BUILD)

# The package checked as the archive would: built in a temporary folder, lintian at its strictest,
# the hardening of the program, the desktop entry and the store page, the game played from the
# unpacked package in an X server of its own.
deb-check: build
	@tools/install-deps deb
	tests/deb/check $(BUILD)

# Two builds of the same tree in two folders give the same packages, byte for byte.
deb-reproducible:
	@tools/install-deps deb
	tests/deb/reproducible

# The Windows edition's libraries, cross-built from Debian's source packages into a cache outside the
# clone (built once per machine and toolchain), and a small program linked with them run under Wine.
windows-libs:
	@tools/install-deps windows
	@JOBS=$(JOBS) tools/build-windows-libs >/dev/null
	tests/windows/check-libs

# The Windows edition: the game cross-built with MinGW-w64 on the libraries above, statically
# linked, and packed as build-windows/nugaroll-VERSION-windows-x64.zip (the same bytes at every build
# of one commit).
WINDOWS_BUILD ?= build-windows
windows:
	@tools/install-deps windows
	@prefix=$$(JOBS=$(JOBS) tools/build-windows-libs) && \
	  cmake -S . -B $(WINDOWS_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	    -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_PREFIX_PATH="$$prefix" \
	    -DNUGAROLL_TESTS=OFF >/dev/null && \
	  cmake --build $(WINDOWS_BUILD) -j $(JOBS) && \
	  SOURCE_DATE_EPOCH=$${SOURCE_DATE_EPOCH:-$$(git log -1 --format=%ct 2>/dev/null || echo 1767225600)} \
	    tools/package-windows $(WINDOWS_BUILD) "$$prefix" $$(sed -n 's/^project(nugaroll VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)

# The rules' tests built for Windows and run under Wine (tests/windows/unit), and the Windows edition
# played under Wine in an X server of its own, its title compared with the Linux game's
# (tests/windows/play).
test-windows: windows build
	JOBS=$(JOBS) tests/windows/unit $(WINDOWS_BUILD)-tests
	tests/windows/play $(WINDOWS_BUILD) $(BUILD)

# The browser edition's libraries, built with Emscripten once per machine into a cache outside the
# clone (docs/WEB.md), and a page drawn with them checked in headless Chromium.
web-libs:
	@tools/install-deps web
	@JOBS=$(JOBS) tools/build-web-libs >/dev/null
	JOBS=$(JOBS) tests/web/check-libs

# The one style of the C++ sources (.clang-format).
format:
	@tools/install-deps format
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

check-format:
	@tools/install-deps format
	git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

clean:
	rm -rf $(BUILD) $(WINDOWS_BUILD) $(WINDOWS_BUILD)-tests $(ASAN_BUILD) $(BENCH_BUILD) $(FUZZ_BUILD) $(DEB_BUILD) $(WEB_BUILD)

# The browser edition: the game built with Emscripten against those libraries, its page left in
# $(WEB_BUILD)/site for any static web server; web-serve serves it on 127.0.0.1:$(WEB_PORT).
web:
	@tools/install-deps web
	@JOBS=$(JOBS) tools/build-web $(WEB_BUILD)

web-serve: web
	tools/serve-web $(WEB_BUILD)/site $(WEB_PORT)

# The page played in headless Chromium, its title compared with the Linux game's; its first load
# and its text face; the first click on the title over 20 loads; files dropped onto it.
test-web: build web
	tests/web/check-game $(BUILD) $(WEB_BUILD)
	tests/web/load_check.py $(WEB_BUILD)/site
	tests/web/click_check.py $(WEB_BUILD)/site
	tests/web/drop_check.py $(WEB_BUILD)/site
