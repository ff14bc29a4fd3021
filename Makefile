# make run   install what is missing, build, start the editor
# make test  install what is missing, build, run every test
# make quick build and run the tests that need no X display and no Tiled
# make bench build and run the benchmarks
# make package  build the Debian package of the programs and test it
# make fuzz  build the fuzz targets with clang and run each for FUZZ_SECONDS
PRESET ?= default
BUILD := build/$(PRESET)
FUZZ_SECONDS ?= 60
MAKEFLAGS += --no-print-directory

# What make builds beside the programs: the tests, the man pages and, in the
# release build, the benchmarks. All warnings are errors in CI and in the
# sanitizer and fuzz presets (which say so themselves); elsewhere they are
# set off again at every configure, so that no earlier run's choice lingers.
BENCHMARKS := $(if $(filter default,$(PRESET)),ON,OFF)
WERROR := $(if $(CI),-DZELKARA_WARNINGS_AS_ERRORS=ON,$(if $(filter default debug,$(PRESET)),-DZELKARA_WARNINGS_AS_ERRORS=OFF))
CONFIGURE := -DZELKARA_TESTS=ON -DZELKARA_MAN_PAGES=ON -DZELKARA_BENCHMARKS=$(BENCHMARKS) $(WERROR)

.PHONY: deps build test quick run bench fuzz package clean

deps:
	@tools/install-deps

build:
	@cmake --preset $(PRESET) $(CONFIGURE) >/dev/null
	@cmake --build --preset $(PRESET)

test: deps
	@$(MAKE) build
	@ctest --preset $(PRESET)

quick: build
	@ctest --preset quick

run: deps
	@$(MAKE) build
	@tools/run-editor $(BUILD)

# Every benchmark runs; the status says whether any figure missed its target.
bench: deps
	@$(MAKE) build
	@status=0; \
	$(BUILD)/bench/zelkara_bench || status=1; \
	tools/bench-coldstart $(BUILD) || status=1; \
	$(BUILD)/bench/zelkara_soak || status=1; \
	$(BUILD)/bench/clibench $(BUILD) || status=1; \
	exit $$status

# The package, then its test on what was built: lintian, its files, its
# programs run from where it unpacks.
package: deps
	@$(MAKE) build
	@cd $(BUILD) && cpack
	@ctest --test-dir $(BUILD) --label-regex package --output-on-failure

fuzz: deps
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz
	@tools/run-fuzz build/fuzz $(FUZZ_SECONDS)

clean:
	rm -rf build
