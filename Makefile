# Developer entry points (the README's ./play.sh and ./test.sh call these after
# installing the packages):
#   make play   build, generate the content, start the game (ARGS="..." for options)
#   make test   style check, then build and run every test headless: plain build,
#               then sanitizer build
BUILD ?= build
SAN_BUILD ?= build-sanitize
JOBS ?= $(shell nproc)
ARGS ?=
# Unity batches keep a full build affordable on a 2-core machine. Should a batch
# ever fail to compile (two files' local helpers clashing), the build is redone
# file by file rather than failing.
UNITY ?= -DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=8

# configure-and-build DIR FLAGS
define build_tree
	cmake -S . -B $(1) $(2) $(UNITY) >/dev/null
	cmake --build $(1) -j $(JOBS) || { \
	  echo "build: a unity batch failed; building $(1) file by file"; \
	  cmake -S . -B $(1) $(2) -DCMAKE_UNITY_BUILD=OFF >/dev/null && cmake --build $(1) -j $(JOBS); }
endef

.PHONY: deps build play test test-plain test-sanitize check-format format clean

deps:
	@bash scripts/install-deps.sh

build:
	$(call build_tree,$(BUILD),-DCMAKE_BUILD_TYPE=Release)

play: build
	./$(BUILD)/deepshot $(ARGS)

test-plain: build
	cd $(BUILD) && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ctest --output-on-failure -j $(JOBS)

# Sanitizer pass: same tests, address and undefined-behaviour checks, no
# benchmarks, reusing the plain build's generated content.
test-sanitize: build
	$(call build_tree,$(SAN_BUILD),-DCMAKE_BUILD_TYPE=Debug -DDEEPSHOT_SANITIZE=ON -DDEEPSHOT_BENCH=OFF -DDEEPSHOT_CONTENT=OFF -DDEEPSHOT_RESOURCES_DIR=$(abspath $(BUILD))/Resources)
	cd $(SAN_BUILD) && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 \
	  ctest --output-on-failure -j $(JOBS)

# The code's style is part of the test: a source that .clang-format would
# change fails it (`make format` rewrites them).
check-format:
	@bash scripts/check-format.sh

format:
	git ls-files '*.cpp' '*.h' '*.cc' | grep -v '^tests/data/' | xargs clang-format -i

test: check-format test-plain test-sanitize

clean:
	rm -rf $(BUILD) $(SAN_BUILD)
