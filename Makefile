# The two commands: `make run` and `make test` (plus `make check` for one
# test, and `make bench`).
BUILD_DIR   ?= build
BENCH_DIR   ?= build-bench
FUZZ_DIR    ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_TARGETS ?=
PROJECT_DIR ?= samples/hello
SERVER_PORT ?= 8600
JOBS        ?= $(shell nproc)
# CI's builds, those of `make test` (and `make check`) and of `make run`,
# take a compiler warning as an error; WERROR=OFF lists them all instead.
WERROR      ?= ON

CCACHE := $(shell command -v ccache 2>/dev/null)
# `make run` builds what it runs, the client and the game server, optimised
# with debug information: what a game developer plays a project with. The
# debug information is the line tables (-g1): gdb's backtraces and
# addr2line give function, file and line, and the build takes less time
# than with full debug information; gdb shows no local variables. The flags are given empty so that an older
# build directory's are replaced.
# Executables link with lld (installed by `deps`): the test build links
# about a hundred large executables, which lld links in a third of the time.
LINKER := -fuse-ld=lld
RUN_OPT := -O2 -g1 -DNDEBUG
CMAKE_FLAGS := -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_UNITY_BUILD=ON \
	-DCMAKE_C_FLAGS= -DCMAKE_CXX_FLAGS= "-DCMAKE_C_FLAGS_RELWITHDEBINFO=$(RUN_OPT)" \
	"-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$(RUN_OPT)" -DVEVED_BUILD_TESTS=OFF -DCMAKE_EXE_LINKER_FLAGS=$(LINKER) \
	-DVEVED_WERROR=$(WERROR)
RUN_TARGETS := game-client game-server
ifneq ($(CCACHE),)
CMAKE_FLAGS += -DCMAKE_C_COMPILER_LAUNCHER=$(CCACHE) -DCMAKE_CXX_COMPILER_LAUNCHER=$(CCACHE)
endif

FUZZ_CMAKE_FLAGS := -G Ninja -DCMAKE_BUILD_TYPE= -DCMAKE_UNITY_BUILD=ON \
	-DCMAKE_C_FLAGS=-O1 -DCMAKE_CXX_FLAGS=-O1 -DVEVED_BUILD_FUZZ=ON -DVEVED_BUILD_TESTS=OFF
ifneq ($(CCACHE),)
FUZZ_CMAKE_FLAGS += -DCMAKE_C_COMPILER_LAUNCHER=$(CCACHE) -DCMAKE_CXX_COMPILER_LAUNCHER=$(CCACHE)
endif

.PHONY: all deps configure build run hello-check breakout-check lobby-check lua-api test check bench fuzz clean

all: build

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS) >/dev/null

build: configure
	@start=$$(date +%s); \
	cmake --build $(BUILD_DIR) -j $(JOBS) --target $(RUN_TARGETS) || exit 1; \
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

# `make hello-check`: the build of `make run`, then the hello project for a
# few seconds against the game server on a free port (under Xvfb when there
# is no display); it fails unless the project connected and received the
# server's message. CI runs it after `make test`.
HELLO_EXPECT := "\[LUA-print\] connected to 127.0.0.1:" "\[LUA-print\] received 1/1: hello from the game server"
# The sample checks fail on a script error and on a label that fell back to
# a system font (the samples carry their TTF font).
SAMPLE_REJECT := \[LUA ERROR\]|Can.t found font\(
hello-check: build
	@check='REJECT="$(SAMPLE_REJECT)" SHOW_OUTPUT=1 GAME_SERVER=$(BUILD_DIR)/game-server bash tests/lua/run-project.sh \
		$(BUILD_DIR)/game-client $(PROJECT_DIR) 0 3 -- $(HELLO_EXPECT)'; \
	if [ -n "$$DISPLAY" ]; then sh -c "$$check"; \
	else xvfb-run -a -s "-noreset -screen 0 1280x1024x24" env LIBGL_ALWAYS_SOFTWARE=1 ALSOFT_DRIVERS=null sh -c "$$check"; fi \
		&& echo "hello-check: the hello project connected and received the server's message"

# `make breakout-check`: the build of `make run`, then samples/breakout for a
# few seconds, with a click on the menu's Play button; it fails unless the
# game scene was entered. CI runs it after `make hello-check`.
BREAKOUT_EXPECT := "\[LUA-print\] menu: Play clicked" "\[LUA-print\] game scene entered: 50 bricks"
breakout-check: build
	@check='REJECT="$(SAMPLE_REJECT)" SHOW_OUTPUT=1 CLICK="breakout 320 240" CLICK_AFTER="\[LUA-print\] menu shown" \
		bash tests/lua/run-project.sh $(BUILD_DIR)/game-client samples/breakout 0 4 -- $(BREAKOUT_EXPECT)'; \
	if [ -n "$$DISPLAY" ]; then sh -c "$$check"; \
	else xvfb-run -a -s "-noreset -screen 0 1280x1024x24" env LIBGL_ALWAYS_SOFTWARE=1 ALSOFT_DRIVERS=null sh -c "$$check"; fi \
		&& echo "breakout-check: the breakout sample's menu started a game"

# `make lobby-check`: the build of `make run`, then samples/lobby playing one
# round by itself against a game server that closes the connection after the
# game; it fails unless login, rooms, join, a move, the game's end and the
# lost connection (code 4) were logged. CI runs it after `make breakout-check`.
LOBBY_EXPECT := "lobby: logged in as autoplayer" "lobby: 3 rooms" "lobby: joined room 1" \
	"lobby: the bot adds [0-9]+, total" "lobby: game over" "lobby: connection ended \(code 4\)"
lobby-check: build
	@check='REJECT="$(SAMPLE_REJECT)" SHOW_OUTPUT=1 LOBBY_AUTOPLAY=1 GAME_SERVER=$(BUILD_DIR)/game-server \
		SERVER_ARGS=--close-after-game TERM_ON="lobby: connection ended" TERM_ON_WITHIN=60 \
		bash tests/lua/run-project.sh $(BUILD_DIR)/game-client samples/lobby 0 0 -- $(LOBBY_EXPECT)'; \
	if [ -n "$$DISPLAY" ]; then sh -c "$$check"; \
	else xvfb-run -a -s "-noreset -screen 0 1280x1024x24" env LIBGL_ALWAYS_SOFTWARE=1 ALSOFT_DRIVERS=null sh -c "$$check"; fi \
		&& echo "lobby-check: the lobby sample logged in, played a game and saw the connection end"

# `make lua-api`: the reference generator in the build of `make run`, then
# docs/lua-api.md written from the binding tables. A test fails while the
# committed file is not what the tables make.
lua-api: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target lua-api-reference
	@mkdir -p docs && ./$(BUILD_DIR)/lua-api-reference docs/lua-api.md >/dev/null && echo "lua-api: wrote docs/lua-api.md"

# `make test`: one build with AddressSanitizer (leak detection included) and
# UndefinedBehaviorSanitizer with float-to-integer overflow, in its own
# directory beside the one of `make run`, over every label. A report ends
# the process with code 86. The options are in the build's environment too,
# since the build runs some of what it builds.
# `make test-tsan`: ThreadSanitizer over the tests of the threaded parts.
TEST_DIR ?= build-test
TSAN_DIR ?= build-tsan
SAN_SUPP := $(CURDIR)/tests/sanitizer
SAN_CMAKE_FLAGS := -G Ninja -DCMAKE_BUILD_TYPE= -DCMAKE_UNITY_BUILD=ON -DVEVED_SHARED_CORE=ON
ifneq ($(CCACHE),)
SAN_CMAKE_FLAGS += -DCMAKE_C_COMPILER_LAUNCHER=$(CCACHE) -DCMAKE_CXX_COMPILER_LAUNCHER=$(CCACHE)
endif
# The test build is not optimised and compiles with clang: on two cores its
# compile is most of a run; clang compiles it at -O0 under the sanitizers in
# about half gcc's time, and at -O1 in nearly three times its own.
# ThreadSanitizer's build keeps gcc and -O1; its extra maybe-uninitialized
# warnings come from the standard library's headers. The build of `make run`
# is gcc's.
SANITIZERS := address,undefined,float-cast-overflow
SAN_OPT    ?= -O0
SAN_CC     := -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
SAN_FLAGS  := $(SAN_OPT) -g1 -fsanitize=$(SANITIZERS) -fno-omit-frame-pointer
TSAN_FLAGS := -O1 -g1 -fsanitize=thread -fno-omit-frame-pointer -Wno-maybe-uninitialized
# intercept_tls_get_addr=0: the leak check's record of dynamically loaded
# libraries' thread-local blocks (the GL driver's) can go stale under load and
# crash the check itself at exit; those blocks are then not scanned as roots.
SAN_ENV  := ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:exitcode=86:strict_string_checks=1:check_initialization_order=1:intercept_tls_get_addr=0 \
	LSAN_OPTIONS=suppressions=$(SAN_SUPP)/lsan.supp:print_suppressions=0 \
	UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:exitcode=86:suppressions=$(SAN_SUPP)/ubsan.supp
# Unoptimised code under AddressSanitizer takes more stack per call than the
# default 8 MB allow the engine's deepest bounded nesting (an action chain
# 10,000 deep): the tests run with 16 MB.
TEST_STACK := ulimit -s 16384 2>/dev/null || echo "tests: the stack limit stays $$(ulimit -s) KB";
TSAN_ENV := TSAN_OPTIONS=halt_on_error=1:exitcode=86:second_deadlock_stack=1:suppressions=$(SAN_SUPP)/tsan.supp
SAN_LINK   := -fsanitize=$(SANITIZERS) $(LINKER)
TSAN_LINK  := -fsanitize=thread $(LINKER)
# The tests that run the threaded parts, as <test executable>=<gtest filter>:
# kernel network threads and message queue, async task pool, async file
# operations, texture loader thread, console server, the main-thread queue,
# external-program tasks and the audio decode workers and stream threads,
# the HTTP, WebSocket and downloader threads, the simulator HTTP request and
# the upload server threads, object ids made on several threads, the
# asset managers' downloads and unpacking, asynchronous 3D model loading
# and the armature loader thread.
TSAN_SELECT ?= test_client_kernel_net='*' test_client_kernel='QVKernel*:ClientKernel*:ClientSocket*' \
	test_engine_base='*AsyncTaskPool*:ProcessEnd*:WorkerThreads*:SchedulerTest.MainThreadQueue*:SchedulerTest.RemovedQueued*:RefTest.*Threads*' \
	test_engine_platform='*FileUtilsAsync*' test_engine_renderer='*TextureCache*' \
	test_engine_renderer_gl='*TextureCache*' test_engine_base_net='Console*' test_app_simulator='*PlayerTask*' \
	test_engine_audio='*' test_engine_network='*' test_scripting_lua_bindings_manual_net='*' \
	test_scripting_lua_bindings_manual_gl='*' test_scripting_lua_bindings_manual_xhr='*' test_app_simulator_net='*' \
	test_engine_extensions_assets_manager='HotUpdate*:SimpleAssets*' \
	test_engine_scene3d_nodes_gl='Sprite3DBuildGL.Async*:Sprite3DBuildGL.*Dropped*' \
	test_engine_studio_armature='ArmatureFixture.*:ArmatureJson.*:ArmatureXml.Async*:ArmatureBinary.Async*:JsonValueReader.OneInstance*' \
	test_engine_studio_armature_gl='*Async*' \
	test_scripting_lua_armature_gl='ArmatureLua.Async*' \
	test_scripting_lua_generated_gl='Bindings3D.AnimationsCubeTexturesAndAsync*:Bindings3D.Models*' \
	test_scripting_lua_extension_gl='AssetsManagerScripts.*'
# The Lua projects that end the game while threads run (CTest names).
TSAN_LUA ?= lua\.(EndDuringWork|OsExitAfterAWebSocket)
TEST_ENV := xvfb-run -a -s "-noreset -screen 0 1280x1024x24" env LIBGL_ALWAYS_SOFTWARE=1 ALSOFT_DRIVERS=null

.PHONY: test-sanitize test-tsan clean-sanitize

# $(1): TEST or TSAN, the build's directory; $(2): SAN or TSAN, its settings;
# $(3): more CMake options. The options are kept in the directory, so that
# `make check` configures again only when they differ.
define sanitizer_configure
	cmake -S . -B $($(1)_DIR) $(SAN_CMAKE_FLAGS) \
		-DCMAKE_C_FLAGS="$($(2)_FLAGS)" -DCMAKE_CXX_FLAGS="$($(2)_FLAGS)" \
		-DCMAKE_EXE_LINKER_FLAGS="$($(2)_LINK)" -DCMAKE_SHARED_LINKER_FLAGS="$($(2)_LINK)" $(3) >/dev/null \
		&& echo "$($(2)_FLAGS) $(3)" > $($(1)_DIR)/veved-options
endef
define sanitizer_build
	@$(call sanitizer_configure,$(1),$(2),$(3))
	@start=$$(date +%s); \
	env $($(2)_ENV) cmake --build $($(1)_DIR) -j $(JOBS) || exit 1; \
	echo "$($(1)_DIR) build took $$(( $$(date +%s) - start )) s"
endef

# `make test` compiles each test executable as one unit (the least compile
# time for the whole build); `make check` each test file alone, so that an
# edited file recompiles alone. Going from one to the other recompiles the
# test executables (ccache keeps both).
TEST_OPTIONS  := $(SAN_CC) -DVEVED_WERROR=$(WERROR) -DVEVED_TEST_ONE_UNIT=ON
CHECK_OPTIONS := $(SAN_CC) -DVEVED_WERROR=$(WERROR) -DVEVED_TEST_ONE_UNIT=OFF

test: deps
	$(call sanitizer_build,TEST,SAN,$(TEST_OPTIONS))
	@cd $(TEST_DIR) && $(TEST_STACK) $(TEST_ENV) $(SAN_ENV) \
		ctest --output-on-failure --timeout 900 -j $(JOBS)

# `make check T=<test executable> [F=<gtest filter>]`: in the build of
# `make test` (configured when it is not, or not for this), builds that
# executable and what it links, and runs it under the environment of `make
# test`: its CTest entries, or with F the executable with that filter.
# T=lua runs the script-level entries (F: a regular expression of their
# names), T=<CTest entry> that entry.
check:
	@if [ -z "$(T)" ]; then \
		echo "usage: make check T=<test executable>|lua|<CTest entry> [F=<gtest filter>|<lua entry regex>]"; exit 2; fi
	@if [ ! -f $(TEST_DIR)/build.ninja ] || [ "$$(cat $(TEST_DIR)/veved-options 2>/dev/null)" != "$(SAN_FLAGS) $(CHECK_OPTIONS)" ]; then \
		echo "check: configuring $(TEST_DIR), each test file a unit of its own"; \
		bash scripts/install-deps.sh && $(call sanitizer_configure,TEST,SAN,$(CHECK_OPTIONS)) || exit 1; fi
	@$(TEST_STACK) env $(SAN_ENV) python3 scripts/check.py -j $(JOBS) $(TEST_DIR) "$(T)" "$(F)" -- $(TEST_ENV) $(SAN_ENV)

# The sanitizer run is `make test` itself.
test-sanitize: test

test-tsan: deps
	$(call sanitizer_build,TSAN,TSAN)
	@cd $(TSAN_DIR)/tests && failed=0; for pick in $(TSAN_SELECT); do \
		exe=$${pick%%=*}; filter=$${pick#*=}; \
		$(TEST_ENV) $(TSAN_ENV) ./$$exe --gtest_filter="$$filter" --gtest_brief=1 || failed=1; \
	done; \
	(cd .. && $(TEST_ENV) $(TSAN_ENV) ctest -R '$(TSAN_LUA)' --output-on-failure -j $(JOBS)) || failed=1; \
	exit $$failed

# The sanitizer build directories go with `make clean` too.
clean: clean-sanitize
clean-sanitize:
	rm -rf $(TEST_DIR) $(TSAN_DIR)

bench: deps
	@cmake -S . -B $(BENCH_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release \
		-DVEVED_BUILD_BENCH=ON -DVEVED_BUILD_TESTS=OFF -DCMAKE_EXE_LINKER_FLAGS=$(LINKER) >/dev/null
	@cmake --build $(BENCH_DIR) -j $(JOBS)
	@run='for b in $(BENCH_DIR)/bench/bench_*; do [ "$${b##*/}" != bench_SpriteBench ] && [ -x "$$b" ] && "$$b"; done; \
		bash bench/lua-bunnymark/run.sh $(BENCH_DIR); bash bench/lua-physmark/run.sh $(BENCH_DIR); true'; \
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
