# The two commands: `make run` and `make test` (plus `make bench`).
BUILD_DIR   ?= build
BENCH_DIR   ?= build-bench
FUZZ_DIR    ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_TARGETS ?=
PROJECT_DIR ?= samples/hello
SERVER_PORT ?= 8600
JOBS        ?= $(shell nproc)

CCACHE := $(shell command -v ccache 2>/dev/null)
CMAKE_FLAGS := -G Ninja -DCMAKE_BUILD_TYPE= -DCMAKE_UNITY_BUILD=ON \
	-DCMAKE_C_FLAGS=-O0 -DCMAKE_CXX_FLAGS=-O0
ifneq ($(CCACHE),)
CMAKE_FLAGS += -DCMAKE_C_COMPILER_LAUNCHER=$(CCACHE) -DCMAKE_CXX_COMPILER_LAUNCHER=$(CCACHE)
endif

FUZZ_CMAKE_FLAGS := -G Ninja -DCMAKE_BUILD_TYPE= -DCMAKE_UNITY_BUILD=ON \
	-DCMAKE_C_FLAGS=-O1 -DCMAKE_CXX_FLAGS=-O1 -DVEVED_BUILD_FUZZ=ON -DVEVED_BUILD_TESTS=OFF
ifneq ($(CCACHE),)
FUZZ_CMAKE_FLAGS += -DCMAKE_C_COMPILER_LAUNCHER=$(CCACHE) -DCMAKE_CXX_COMPILER_LAUNCHER=$(CCACHE)
endif

.PHONY: all deps configure build run test bench fuzz clean

all: build

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS) >/dev/null

build: configure
	@start=$$(date +%s); \
	cmake --build $(BUILD_DIR) -j $(JOBS) || exit 1; \
	echo "build took $$(( $$(date +%s) - start )) s"

run: build
	@./$(BUILD_DIR)/game-server $(SERVER_PORT) & server=$$!; \
	trap 'kill $$server 2>/dev/null' EXIT INT TERM; \
	export HELLO_SERVER_PORT=$(SERVER_PORT); \
	if [ -n "$$DISPLAY" ]; then \
		./$(BUILD_DIR)/game-client -workdir $(PROJECT_DIR); \
	else \
		xvfb-run -a ./$(BUILD_DIR)/game-client -workdir $(PROJECT_DIR); \
	fi

test: build
	@cd $(BUILD_DIR) && xvfb-run -a -s "-noreset -screen 0 1280x1024x24" env LIBGL_ALWAYS_SOFTWARE=1 ALSOFT_DRIVERS=null \
		ctest --output-on-failure --timeout 600 -j $(JOBS)

# Sanitizer runs, each in its own build directory beside the normal one.
# `make test-sanitize`: AddressSanitizer + UndefinedBehaviorSanitizer over the
# unit, net and lua labels (CI runs it after `make test`; README says why gl
# stays out). A report ends the process with code 86.
# `make test-tsan`: ThreadSanitizer over the tests of the threaded parts.
# The options are in the environment of the build too, since test discovery
# runs the test executables.
SAN_DIR  ?= build-sanitize
TSAN_DIR ?= build-tsan
SAN_SUPP := $(CURDIR)/tests/sanitizer
SAN_CMAKE_FLAGS := -G Ninja -DCMAKE_BUILD_TYPE= -DCMAKE_UNITY_BUILD=ON
ifneq ($(CCACHE),)
SAN_CMAKE_FLAGS += -DCMAKE_C_COMPILER_LAUNCHER=$(CCACHE) -DCMAKE_CXX_COMPILER_LAUNCHER=$(CCACHE)
endif
# -O1 keeps the runs short; its extra maybe-uninitialized warnings come from
# the standard library's headers.
SAN_FLAGS  := -O1 -g1 -fsanitize=address,undefined -fno-omit-frame-pointer -Wno-maybe-uninitialized
TSAN_FLAGS := -O1 -g1 -fsanitize=thread -fno-omit-frame-pointer -Wno-maybe-uninitialized
SAN_ENV  := ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:exitcode=86:strict_string_checks=1:check_initialization_order=1 \
	LSAN_OPTIONS=suppressions=$(SAN_SUPP)/lsan.supp:print_suppressions=0 \
	UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:exitcode=86
TSAN_ENV := TSAN_OPTIONS=halt_on_error=1:exitcode=86:second_deadlock_stack=1:suppressions=$(SAN_SUPP)/tsan.supp
SAN_LINK   := -fsanitize=address,undefined
TSAN_LINK  := -fsanitize=thread
SAN_SELECT  ?= -L '^(unit|net|lua)$$'
# Of the gl label only the ccui binding tables whose nil rows must reach no
# engine code, run after the labels above.
SAN_GL_SELECT ?= -R '^test_scripting_lua_generated_gl\.Ui(SelectorText|SliderField|RichText|EditLayout)Bindings\.'
# Test executables of other labels are not built for these runs.
SAN_LABELS  := -DVEVED_TEST_LABELS="unit;net;lua" -DVEVED_TEST_EXTRA=test_scripting_lua_generated_gl
TSAN_LABELS := -DVEVED_TEST_LABELS=
# The tests that run the threaded parts: kernel network threads and message
# queue, async task pool, async file operations, texture loader thread,
# console server, the main-thread queue, external-program tasks and the
# audio decode workers and stream threads, the HTTP, WebSocket and downloader threads,
# the simulator HTTP request and the upload server threads. (The
# hello project's run stays out: under this build and a loaded machine the
# client may not be up within its 3 s.)
TSAN_SELECT ?= -R '^test_client_kernel_net\.|^test_client_kernel\.(QVKernel|ClientKernel|ClientSocket)|AsyncTaskPool|FileUtilsAsync|TextureCache|^test_engine_base_net\.Console|SchedulerTest\.(MainThreadQueue|RemovedQueued)|PlayerTask|^test_engine_audio\.|^test_engine_network\.|^test_scripting_lua_bindings_manual_(net|gl|xhr)\.|^test_app_simulator_net\.'
TEST_ENV := xvfb-run -a -s "-noreset -screen 0 1280x1024x24" env LIBGL_ALWAYS_SOFTWARE=1 ALSOFT_DRIVERS=null

.PHONY: test-sanitize test-tsan clean-sanitize

# $(1): SAN or TSAN, the prefix of the run's settings above.
define sanitizer_run
	@cmake -S . -B $($(1)_DIR) $(SAN_CMAKE_FLAGS) \
		-DCMAKE_C_FLAGS="$($(1)_FLAGS)" -DCMAKE_CXX_FLAGS="$($(1)_FLAGS)" \
		-DCMAKE_EXE_LINKER_FLAGS="$($(1)_LINK)" $($(1)_LABELS) >/dev/null
	@start=$$(date +%s); \
	env $($(1)_ENV) cmake --build $($(1)_DIR) -j $(JOBS) || exit 1; \
	echo "$($(1)_DIR) build took $$(( $$(date +%s) - start )) s"
	@cd $($(1)_DIR) && $(TEST_ENV) $($(1)_ENV) \
		ctest --output-on-failure --timeout 600 -j $(JOBS) $($(1)_SELECT)
endef

test-sanitize: deps
	$(call sanitizer_run,SAN)
	@cd $(SAN_DIR) && $(TEST_ENV) $(SAN_ENV) \
		ctest --output-on-failure --timeout 600 -j $(JOBS) $(SAN_GL_SELECT)

test-tsan: deps
	$(call sanitizer_run,TSAN)

# The sanitizer build directories go with `make clean` too.
clean: clean-sanitize
clean-sanitize:
	rm -rf $(SAN_DIR) $(TSAN_DIR)

bench: deps
	@cmake -S . -B $(BENCH_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release \
		-DVEVED_BUILD_BENCH=ON -DVEVED_BUILD_TESTS=OFF >/dev/null
	@cmake --build $(BENCH_DIR) -j $(JOBS)
	@run='for b in $(BENCH_DIR)/bench/bench_*; do [ "$${b##*/}" != bench_SpriteBench ] && [ -x "$$b" ] && "$$b"; done; \
		bash bench/lua-bunnymark/run.sh $(BENCH_DIR); true'; \
	if [ -n "$$DISPLAY" ]; then sh -c "$$run"; \
	else xvfb-run -a -s "-noreset -screen 0 1280x1024x24" env LIBGL_ALWAYS_SOFTWARE=1 ALSOFT_DRIVERS=null sh -c "$$run"; fi

# libFuzzer targets (clang, ASan + UBSan) in their own build directory, each
# run for FUZZ_SECONDS; FUZZ_TARGETS names a subset.
fuzz: deps
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) $(FUZZ_CMAKE_FLAGS) >/dev/null
	@cmake --build $(FUZZ_DIR) -j $(JOBS) --target veved_fuzz
	@bash fuzz/run.sh $(FUZZ_DIR) $(FUZZ_SECONDS) $(FUZZ_TARGETS)

clean:
	rm -rf $(BUILD_DIR) $(BENCH_DIR) $(FUZZ_DIR)
