# Developer entry points (the README's ./play.sh and ./test.sh call these after
# installing the packages):
#   make play   build, generate the content, start the game (ARGS="..." for options)
#   make test   style check, then build and run every test headless: plain build,
#               then sanitizer build (file by file, so a missing include shows)
#   make install PREFIX=/usr/local [DESTDIR=...]   install the game under PREFIX
#   make deb    the Debian package deepshot_<version>_<arch>.deb in build-deb/
#   make web    the browser build in build-web/ (./web.sh installs its packages
#               first and serves it), make test-web its tests in headless Chromium
BUILD ?= build
SAN_BUILD ?= build-sanitize
WEB_BUILD ?= build-web
JOBS ?= $(shell nproc)
ARGS ?=
# Unity batches keep a full build affordable on a 2-core machine. Should a batch
# ever fail to compile (two files' local helpers clashing), the build is redone
# file by file rather than failing.
UNITY ?= -DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=8
# A warning in our own code fails the build, so a new one cannot go unseen
# (WERROR=-DDEEPSHOT_WERROR=OFF turns that off, e.g. for a newer compiler).
WERROR ?= -DDEEPSHOT_WERROR=ON

# configure-and-build DIR FLAGS
define build_tree
	cmake -S . -B $(1) $(2) $(WERROR) $(UNITY) >/dev/null
	cmake --build $(1) -j $(JOBS) || { \
	  echo "build: a unity batch failed; building $(1) file by file"; \
	  cmake -S . -B $(1) $(2) $(WERROR) -DCMAKE_UNITY_BUILD=OFF >/dev/null && cmake --build $(1) -j $(JOBS); }
endef

# configure-and-build DIR FLAGS, file by file: every source on its own shows
# a missing include or an unused helper that a unity batch hides.
define build_tree_plain
	cmake -S . -B $(1) $(2) $(WERROR) -DCMAKE_UNITY_BUILD=OFF >/dev/null
	cmake --build $(1) -j $(JOBS)
endef

.PHONY: install deb deps build play test test-plain test-sanitize check-format format clean fuzz-ci web web-tree test-web

deps:
	@bash scripts/install-deps.sh

build:
	$(call build_tree,$(BUILD),-DCMAKE_BUILD_TYPE=Release)

play: build
	./$(BUILD)/deepshot $(ARGS)

# The program, its content, menu entry, metainfo, icons and man page under
# PREFIX (DESTDIR honoured, as cmake --install does).
PREFIX ?= /usr/local
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# The Debian package, built by dpkg-buildpackage from a copy of the tracked
# files (so nothing lands beside the clone), then checked by lintian, which
# must find no error. `bash scripts/install-deps.sh --packaging` installs the
# tools; tools/check-deb-fresh-root.sh tries the package on a fresh Debian 12.
DEB_BUILD ?= build-deb
deb:
	@command -v dpkg-buildpackage >/dev/null && command -v dh >/dev/null && command -v lintian >/dev/null || \
	  { echo "deb: run bash scripts/install-deps.sh --packaging first"; exit 1; }
	rm -rf $(DEB_BUILD) && mkdir -p $(DEB_BUILD)/src
	git ls-files -z --cached --others --exclude-standard | tar --null -T - -cf - | tar -xf - -C $(DEB_BUILD)/src
	cd $(DEB_BUILD)/src && DEB_BUILD_OPTIONS="parallel=$(JOBS)" CCACHE_DIR=$${CCACHE_DIR:-$$HOME/.cache/ccache} \
	  dpkg-buildpackage -b -us -uc >../build.log 2>&1 || { tail -n 40 ../build.log; echo "deb: the build failed, see $(DEB_BUILD)/build.log"; exit 1; }
	lintian --fail-on error --info $(DEB_BUILD)/deepshot_*.deb
	@ls $(DEB_BUILD)/deepshot_*.deb

test-plain: build
	cd $(BUILD) && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ctest --output-on-failure -j $(JOBS)

# Sanitizer pass: same tests, address and undefined-behaviour checks, no
# benchmarks, reusing the plain build's generated content. This tree is the
# one built file by file: unoptimised, that costs it the least.
test-sanitize: build
	$(call build_tree_plain,$(SAN_BUILD),-DCMAKE_BUILD_TYPE=Debug -DDEEPSHOT_SANITIZE=ON -DDEEPSHOT_BENCH=OFF -DDEEPSHOT_CONTENT=OFF -DDEEPSHOT_RESOURCES_DIR=$(abspath $(BUILD))/Resources)
	cd $(SAN_BUILD) && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 \
	  ctest --output-on-failure -j $(JOBS)

# The code's style is part of the test: a source that .clang-format would
# change fails it (`make format` rewrites them).
check-format:
	@bash scripts/check-format.sh

format:
	git ls-files '*.cpp' '*.h' '*.cc' | grep -v '^tests/data/' | xargs clang-format -i

# libFuzzer, when clang++ is installed: every target FUZZ_SECONDS from its
# seeds under the address and undefined-behaviour sanitizers and a 2 GB memory
# limit; what it finds is kept in the corpus (fuzz/run-all.sh). Ten minutes a
# target by hand: make fuzz-ci FUZZ_SECONDS=600 FUZZ_PARALLEL=4.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 5
FUZZ_PARALLEL ?= 1
fuzz-ci:
	@if ! command -v clang++ >/dev/null 2>&1; then echo "fuzz: no clang++; libFuzzer runs skipped"; exit 0; fi; \
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDEEPSHOT_TESTS=OFF \
	  -DDEEPSHOT_BENCH=OFF -DDEEPSHOT_CONTENT=OFF >/dev/null && \
	{ cmake --build $(FUZZ_BUILD) --target libfuzzers -j $(JOBS) >$(FUZZ_BUILD)/build.log 2>&1 || \
	  { tail -n 30 $(FUZZ_BUILD)/build.log; echo "fuzz: the clang build failed"; exit 1; }; } && \
	bash fuzz/run-all.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_PARALLEL)

test: check-format test-plain test-sanitize

# The browser build: the libraries for WebAssembly (built once per set of
# Debian source versions, then cached), the content from the desktop tree,
# the game with emscripten's toolchain.
web:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(UNITY) >/dev/null
	cmake --build $(BUILD) -j $(JOBS) --target content deepshot
	@command -v em-config >/dev/null || { echo "web: emscripten is missing (./web.sh installs it)"; exit 1; }
	prefix=$$(bash scripts/web/build-deps.sh) && [ -n "$$prefix" ] && \
	  export NODE_PATH=$${NODE_PATH:-/usr/share/nodejs} && \
	  $(MAKE) --no-print-directory web-tree WEB_PREFIX="$$prefix"

# emscripten's clang warns about other things than Debian's gcc; the desktop
# trees hold the line on warnings.
web-tree: WERROR = -DDEEPSHOT_WERROR=OFF
web-tree:
	$(call build_tree,$(WEB_BUILD),-DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_TOOLCHAIN_FILE=$(shell em-config EMSCRIPTEN_ROOT)/cmake/Modules/Platform/Emscripten.cmake \
	  -DDEEPSHOT_WEB_PREFIX=$(WEB_PREFIX) -DDEEPSHOT_RESOURCES_DIR=$(abspath $(BUILD))/Resources)

# The page in headless Chromium, against the native headless build's frame time.
test-web: web
	python3 tests/web/run_tests.py --page $(WEB_BUILD)/page --native $(BUILD)/deepshot

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(WEB_BUILD)
