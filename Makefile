# Two entry points: `make run` and `make test`. Both install what is missing first.
JOBS       ?= $(shell nproc)
RELEASE_DIR = build/release
TEST_DIR    = build/test
BENCH_DIR   = build/bench
FUZZ_DIR    = build/fuzz
FUZZ_SECONDS ?= 60
PROGRAM     = $(RELEASE_DIR)/Programs/KVLumoTS
LAUNCHER    = $(RELEASE_DIR)/Programs/SplashLumoTS

.PHONY: deps run test bench fuzz clean

deps:
	@scripts/install-deps.sh

# As the shortcuts do: the launcher shows the splash and starts the program
# beside it in Programs/.
run: deps
	cmake -S . -B $(RELEASE_DIR) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(RELEASE_DIR) -j $(JOBS)
	@if [ -x $(LAUNCHER) ] && [ -x $(PROGRAM) ]; then exec $(LAUNCHER); \
	else echo "The build did not lay out $(LAUNCHER) and $(PROGRAM)." >&2; exit 1; fi

test: deps
	cmake -S . -B $(TEST_DIR) -DCMAKE_BUILD_TYPE=Debug -DKV_SANITIZE=ON -DKV_TESTS=ON
	cmake --build $(TEST_DIR) -j $(JOBS)
	cd $(TEST_DIR) && LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp ctest --output-on-failure -j $(JOBS)

bench: deps
	cmake -S . -B $(BENCH_DIR) -DCMAKE_BUILD_TYPE=Release -DKV_BENCH=ON
	cmake --build $(BENCH_DIR) -j $(JOBS)
	@for b in $(BENCH_DIR)/bench/bench_*; do [ -x "$$b" ] && "$$b"; done; true

# Each fuzz target runs FUZZ_SECONDS (make fuzz FUZZ_SECONDS=3600 for a long run).
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKV_FUZZ=ON
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzz_all
	scripts/run-fuzz.sh $(FUZZ_DIR)/fuzz $(FUZZ_SECONDS)

clean:
	rm -rf build
