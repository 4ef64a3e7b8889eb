# make run   installs what is missing, builds, creates the installation root on first use, starts Velpo
# make test  installs what is missing, builds, runs every test
# make package  builds the Debian package $(BUILD)/velpo_VERSION_ARCH.deb
# make sanitize  runs every test built with AddressSanitizer and UndefinedBehaviorSanitizer
# make fuzz  installs clang and libFuzzer when missing, builds the fuzz targets, runs each for 60 s
BUILD ?= build
JOBS  ?= $(shell nproc)
VELPO = $(BUILD)/app/velpo

.PHONY: all deps deps-fuzz build run test package sanitize bench fuzz clean

all: build

deps:
	@scripts/install-deps.sh

# The fuzz targets are built with clang and its libFuzzer runtime.
deps-fuzz:
	@scripts/install-deps.sh fuzz

build: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@$(VELPO) --install-if-missing
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	  echo "No display: starting Velpo under Xvfb (1024x768)."; \
	  xvfb-run -a -s "-screen 0 1024x768x24 -dpi 96" $(VELPO); \
	else $(VELPO); fi

test: build
	@cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 300 -j $(JOBS)

package: build
	@cmake --build $(BUILD) --target package

sanitize: deps
	@cmake -S . -B $(BUILD)-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELPO_SANITIZE=ON -DVELPO_BUILD_BENCH=OFF >/dev/null
	@cmake --build $(BUILD)-sanitize -j $(JOBS)
	@cd $(BUILD)-sanitize && QT_QPA_PLATFORM=offscreen \
	  ASAN_OPTIONS=abort_on_error=1:detect_stack_use_after_return=1:strict_init_order=1 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan-suppressions.txt:print_suppressions=0 \
	  ctest --output-on-failure --timeout 600 -j $(JOBS)

bench: build
	@for b in $(BUILD)/bench/bench_*; do \
	  [ -f "$$b" ] && [ -x "$$b" ] || continue; \
	  QT_QPA_PLATFORM=offscreen "$$b" || exit 1; \
	done
	@# A press and the memory over long use again on a classroom television's screen.
	@for b in bench_press bench_memory; do \
	  VELPO_BENCH_SCREEN=3840x2160 QT_QPA_PLATFORM=offscreen $(BUILD)/bench/$$b || exit 1; \
	done

fuzz: deps-fuzz
	@CXX=clang++ cmake -S . -B $(BUILD)-fuzz -DVELPO_FUZZ=ON -DVELPO_BUILD_TESTS=OFF -DVELPO_BUILD_BENCH=OFF >/dev/null
	@cmake --build $(BUILD)-fuzz -j $(JOBS) --target fuzzers
	@for f in $(BUILD)-fuzz/fuzz/fuzz_*; do \
	  [ -f "$$f" ] && [ -x "$$f" ] || continue; \
	  n=$$(basename "$$f"); corpus=$(BUILD)-fuzz/corpus/$$n; mkdir -p "$$corpus"; \
	  dict=; [ -f fuzz/$$n.dict ] && dict=-dict=fuzz/$$n.dict; \
	  seeds=; [ -d fuzz/seeds/$$n ] && seeds=fuzz/seeds/$$n; \
	  echo "$$n: 60 s"; "$$f" -max_total_time=60 -timeout=5 $$dict "$$corpus" $$seeds || exit 1; \
	done

clean:
	rm -rf $(BUILD) $(BUILD)-fuzz $(BUILD)-sanitize
