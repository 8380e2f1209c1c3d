# The two commands of the README: `make run` and `make test`. Both install what is
# missing first, so a fresh Debian machine needs nothing else.
BUILD ?= build
ASAN_BUILD ?= build-asan
JOBS ?= $(shell nproc)

.PHONY: setup build run test test-asan fuzz bench clean

setup:
	./scripts/setup.sh

build: setup
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/lun-tavo $(ARGS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-asan: setup
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DLUNTAVO_SANITIZE=ON
	# The asset tools run during the build; the font and synthesizer libraries
	# they load keep caches until exit, which are not ours to report.
	ASAN_OPTIONS=detect_leaks=0 cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ctest --output-on-failure -j $(JOBS) -LE long

fuzz: setup
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -DLUNTAVO_FUZZ=ON -DCMAKE_BUILD_TYPE=Debug
	cmake --build build-fuzz -j $(JOBS) --target fuzz_archive fuzz_decompress fuzz_savefile
	mkdir -p build-fuzz/corpus-archive build-fuzz/corpus-decompress build-fuzz/corpus-savefile
	-cp $(BUILD)/data/res.qv build-fuzz/corpus-archive/
	build-fuzz/fuzz_archive -max_total_time=60 build-fuzz/corpus-archive
	build-fuzz/fuzz_decompress -max_total_time=60 build-fuzz/corpus-decompress
	build-fuzz/fuzz_savefile -max_total_time=60 build-fuzz/corpus-savefile

bench: build
	$(BUILD)/bench_archive
	$(BUILD)/bench_game

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) build-fuzz
