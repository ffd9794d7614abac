# Top-level entry points. `make test` is what CI runs.
JOBS ?= $(shell nproc)
GEN := -G Ninja
# ccache: paths relative to the checkout's parent, so sibling work trees hit the same objects.
export CCACHE_BASEDIR ?= $(abspath $(CURDIR)/..)
export CCACHE_NOHASHDIR ?= 1

.PHONY: all deps build test test-plain test-sanitize test-fuzz play clean

all: build

deps:
	scripts/install-deps

build: deps
	cmake -S . -B build $(GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build build -j $(JOBS)

build-asan/build.ninja: deps
	cmake -S . -B build-asan $(GEN) -DCMAKE_BUILD_TYPE=Debug -DQSJP_SANITIZE=ON -DQSJP_BENCH=OFF

test-plain: build
	cd build && ctest -j $(JOBS) --output-on-failure

test-sanitize: build-asan/build.ninja
	cmake --build build-asan -j $(JOBS)
	cd build-asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest -j $(JOBS) --output-on-failure

# The clang build (ASan and UBSan) builds every target, so that whatever clang refuses is seen;
# then every libFuzzer target of fuzz/ runs for FUZZ_SECONDS from its seeds.
FUZZ_SECONDS ?= 15
build-fuzz/build.ninja: deps
	CC=clang CXX=clang++ cmake -S . -B build-fuzz $(GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DQSJP_FUZZ=ON -DQSJP_BENCH=OFF

test-fuzz: build-fuzz/build.ninja
	cmake --build build-fuzz -j $(JOBS)
	cd build-fuzz && QSJP_FUZZ_SECONDS=$(FUZZ_SECONDS) ctest -L fuzz -j $(JOBS) --output-on-failure

test: test-plain test-sanitize test-fuzz

# Plays on this desktop: server, hall and client on loopback, with a fresh key table.
play: build
	scripts/play build

clean:
	rm -rf build build-asan build-fuzz
