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

# Ninja for a new build folder; one made earlier keeps its generator.
generator = $(if $(wildcard $(1)/CMakeCache.txt),,-G Ninja)

deps:
	@scripts/install-deps.sh

# As the shortcuts do: the launcher shows the splash and starts the program
# beside it in Programs/.
run: deps
	cmake -S . -B $(RELEASE_DIR) $(call generator,$(RELEASE_DIR)) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(RELEASE_DIR) -j $(JOBS)
	@if [ -x $(LAUNCHER) ] && [ -x $(PROGRAM) ]; then exec $(LAUNCHER); \
	else echo "The build did not lay out $(LAUNCHER) and $(PROGRAM)." >&2; exit 1; fi

# The sanitized test build compiles with clang (the install script brings
# it): its compiles take about half as long as GCC's. A test folder
# configured earlier keeps its compiler.
test_compilers = $(if $(wildcard $(TEST_DIR)/CMakeCache.txt),,CC=clang CXX=clang++)

# Prints how long the build and the tests took, and each case skipped with
# its reason. Each test program runs once with all its cases, or once for
# each group of cases that needs something a machine may lack (see
# cmake/KvHelpers.cmake). Many tests spend part of their time waiting (on a
# pseudo-terminal, a timer, the display): one test more than processors
# keeps the processors busy.
test: deps
	@t0=$$(date +%s); \
	$(test_compilers) cmake -S . -B $(TEST_DIR) $(call generator,$(TEST_DIR)) -DCMAKE_BUILD_TYPE=Debug -DKV_SANITIZE=ON -DKV_TESTS=ON || exit 1; \
	cmake --build $(TEST_DIR) -j $(JOBS) || exit 1; \
	t1=$$(date +%s); echo "Build: $$(( (t1 - t0) / 60 )) min $$(( (t1 - t0) % 60 )) s"; \
	cd $(TEST_DIR) && LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp \
	  ctest --output-on-failure --test-output-size-failed 4000000 -j $$(( $(JOBS) + 1 )) \
	  --output-junit Testing/results.xml; rc=$$?; \
	$(CURDIR)/scripts/tell-skips.sh Testing/results.xml; \
	t2=$$(date +%s); echo "Tests: $$(( (t2 - t1) / 60 )) min $$(( (t2 - t1) % 60 )) s"; exit $$rc

bench: deps
	cmake -S . -B $(BENCH_DIR) $(call generator,$(BENCH_DIR)) -DCMAKE_BUILD_TYPE=Release -DKV_BENCH=ON
	cmake --build $(BENCH_DIR) -j $(JOBS)
	@for b in $(BENCH_DIR)/bench/bench_*; do [ -x "$$b" ] && "$$b"; done; true

# Each fuzz target runs FUZZ_SECONDS (make fuzz FUZZ_SECONDS=3600 for a long run).
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) $(call generator,$(FUZZ_DIR)) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKV_FUZZ=ON
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzz_all
	scripts/run-fuzz.sh $(FUZZ_DIR)/fuzz $(FUZZ_SECONDS)

# A program run from a build keeps its projects outside it (see README); a
# "KV Projects" folder an earlier build made inside a build folder is kept,
# with everything else of the build deleted.
clean:
	@for dir in build/* build/.[!.]*; do \
	  [ -e "$$dir" ] || continue; \
	  if [ -d "$$dir/KV Projects" ] && [ -n "$$(ls -A "$$dir/KV Projects")" ]; then \
	    find "$$dir" -mindepth 1 -maxdepth 1 ! -name 'KV Projects' -exec rm -rf {} +; \
	    case "$${XDG_DATA_HOME:-}" in /*) data="$$XDG_DATA_HOME";; *) data="$$HOME/.local/share";; esac; \
	    echo "Kept $$dir/KV Projects: move its projects to $$data/Kestrova/KV Projects"; \
	  else rm -rf "$$dir"; fi; \
	done; rmdir build 2>/dev/null; true
