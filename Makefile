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

bench: deps
	@cmake -S . -B $(BENCH_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release \
		-DVEVED_BUILD_BENCH=ON -DVEVED_BUILD_TESTS=OFF >/dev/null
	@cmake --build $(BENCH_DIR) -j $(JOBS)
	@run='for b in $(BENCH_DIR)/bench/bench_*; do [ -x "$$b" ] && "$$b"; done; true'; \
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
