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

# Every benchmark runs; the status says whether any figure missed its target.
bench: build
	@status=0; \
	$(BUILD)/bench/zelkara_bench || status=1; \
	tools/bench-coldstart $(BUILD) || status=1; \
	$(BUILD)/bench/zelkara_soak || status=1; \
	$(BUILD)/bench/clibench $(BUILD) || status=1; \
	exit $$status

package: build
	@cd $(BUILD) && cpack

fuzz: deps
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz
	@tools/run-fuzz build/fuzz $(FUZZ_SECONDS)

clean:
	rm -rf build
