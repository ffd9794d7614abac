# Top-level entry points. `make test` is what CI runs.
JOBS ?= $(shell nproc)
GEN := -G Ninja

.PHONY: all deps build test test-plain test-sanitize play clean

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

test: test-plain test-sanitize

clean:
	rm -rf build build-asan
