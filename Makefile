# The two commands of the README:
#   make play   install what is missing, build, generate the content, start the game
#   make test   the same, then every test headless (plain and sanitizer builds)
BUILD ?= build
SAN_BUILD ?= build-sanitize
JOBS ?= $(shell nproc)
ARGS ?=

.PHONY: deps build play test test-plain test-sanitize clean

deps:
	@bash scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

play: build
	./$(BUILD)/deepshot $(ARGS)

test-plain: build
	cd $(BUILD) && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ctest --output-on-failure -j $(JOBS)

# Sanitizer pass: same tests, address and undefined-behaviour checks, no benchmarks.
test-sanitize: build
	cmake -S . -B $(SAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DDEEPSHOT_SANITIZE=ON -DDEEPSHOT_BENCH=OFF -DDEEPSHOT_CONTENT=OFF -DDEEPSHOT_RESOURCES_DIR=$(abspath $(BUILD))/Resources
	cmake --build $(SAN_BUILD) -j $(JOBS)
	cd $(SAN_BUILD) && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 \
	  ctest --output-on-failure -j $(JOBS)

test: test-plain test-sanitize

clean:
	rm -rf $(BUILD) $(SAN_BUILD)
