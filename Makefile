# Entry points for a fresh machine. Every target installs what is missing,
# configures and builds as needed.
BUILD   ?= build
SAN_BUILD ?= build-san
JOBS    ?= $(shell nproc)
CMAKE_FLAGS ?=
# ccache speeds rebuilds when it is there; nothing needs it.
LAUNCHER := $(if $(shell command -v ccache 2>/dev/null),-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

.PHONY: all deps configure build configure-san build-san test test-san demo bench format clean

all: build

deps:
	@bash scripts/install-deps.sh

configure: deps
	@if [ ! -f $(BUILD)/build.ninja ]; then \
	  cmake -S . -B $(BUILD) -G Ninja $(LAUNCHER) $(CMAKE_FLAGS); \
	fi

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# The same sources with AddressSanitizer and UndefinedBehaviorSanitizer, in a
# build folder of their own (no benchmarks); a finding aborts the program that
# met it, so its test fails (cmake/sanitizer_options.cpp).
configure-san: deps
	@if [ ! -f $(SAN_BUILD)/build.ninja ]; then \
	  cmake -S . -B $(SAN_BUILD) -G Ninja -DZU_SANITIZE=ON $(LAUNCHER) $(CMAKE_FLAGS); \
	fi

build-san: configure-san
	cmake --build $(SAN_BUILD) -j $(JOBS)

# Every test twice: in the normal build, then under the sanitizers; both with
# the main-thread checks compiled in (ZU_MAIN_THREAD_CHECKS: the sanitizer tree
# has them by default, the normal tree keeps the setting for later builds).
test: configure build-san
	cmake -S . -B $(BUILD) -DZU_MAIN_THREAD_CHECKS=ON
	cmake --build $(BUILD) -j $(JOBS)
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	ctest --test-dir $(SAN_BUILD) --output-on-failure -j $(JOBS)

test-san: build-san
	ctest --test-dir $(SAN_BUILD) --output-on-failure -j $(JOBS)

demo: build
	bash scripts/demo.sh $(BUILD)

bench: build
	bash scripts/bench.sh $(BUILD)

format:
	git ls-files '*.h' '*.hpp' '*.cpp' '*.cc' '*.c' | xargs -r clang-format -i

clean:
	rm -rf $(BUILD) $(SAN_BUILD)
