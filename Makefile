# make run   install what is missing, build, start the editor
# make test  install what is missing, build, run every test
# make bench build and run the benchmarks
PRESET ?= default
BUILD := build/$(PRESET)

.PHONY: deps build test run bench clean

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

clean:
	rm -rf build
