# make run   install what is missing, build, start the editor
# make test  install what is missing, build, run every test
# make bench build and run the benchmarks
# make package  build the Debian package of the programs
# make fuzz  build the fuzz targets with clang and run each for FUZZ_SECONDS
PRESET ?= default
BUILD := build/$(PRESET)
FUZZ_SECONDS ?= 60
MAKEFLAGS += --no-print-directory

.PHONY: deps build test run bench fuzz package clean

deps:
	@tools/install-deps

build: deps
	@cmake --preset $(PRESET) >/dev/null
	@cmake --build --preset $(PRESET)

test: build
	@ctest --preset $(PRESET)

run: build
	@tools/run-editor $(BUILD)

bench: build
	@$(BUILD)/bench/zelkara_bench
	@tools/bench-coldstart $(BUILD)
	@$(BUILD)/bench/zelkara_soak
	@$(BUILD)/bench/clibench $(BUILD)

package: build
	@cd $(BUILD) && cpack

fuzz: deps
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz
	@tools/run-fuzz build/fuzz $(FUZZ_SECONDS)

clean:
	rm -rf build
