# The two commands of the README: `make run` and `make test`. Both install what is
# missing first, so a fresh Debian machine needs nothing else.
BUILD ?= build
ASAN_BUILD ?= build-asan
JOBS ?= $(shell nproc)

.PHONY: setup configure game build run test test-long install deb test-asan fuzz bench bench-compare soak replay-property web clean

setup:
	./scripts/setup.sh

configure: setup
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

# The game and its data only: the first start does not wait for the tests.
game: configure
	cmake --build $(BUILD) -j $(JOBS) --target lun-tavo assets

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: game
	$(BUILD)/lun-tavo $(ARGS)

# Every test but the long ones (tests/CMakeLists.txt says what each label
# costs); `make test-long` runs those.
test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -LE long

test-long: build
	cmake --build $(BUILD) -j $(JOBS) --target tools
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -L long

# Installs under PREFIX (default /usr/local; PREFIX=~/.local needs no root),
# the program stripped. The desktop entry names the installed program by its
# full path, so a launcher finds it whatever the session's PATH.
PREFIX ?= /usr/local
install: build
	cmake --install $(BUILD) --prefix $(PREFIX) --strip

# The Debian package (CPack: dependencies from dpkg-shlibdeps, stripped, the
# install layout under /usr with the program in /usr/games, as Debian keeps
# games), built in its own folder, checked by lintian, then unpacked into a
# scratch tree and started headless from there.
# It is compiled with Debian's hardening flags, and the packaged program must
# replay the recorded full game to the very line the tests expect.
DEB_BUILD ?= build-deb
DEB_FLAGS = DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get
deb: setup
	cmake -S . -B $(DEB_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_BINDIR=games \
	  -DCMAKE_CXX_FLAGS="$$($(DEB_FLAGS) CPPFLAGS) $$($(DEB_FLAGS) CXXFLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$$($(DEB_FLAGS) LDFLAGS)"
	cmake --build $(DEB_BUILD) -j $(JOBS) --target lun-tavo assets icons dist_files
	rm -f $(DEB_BUILD)/lun-tavo_*.deb
	cd $(DEB_BUILD) && cpack -G DEB
	lintian --fail-on error $(DEB_BUILD)/lun-tavo_*.deb
	rm -rf $(DEB_BUILD)/deb-root && dpkg -x $(DEB_BUILD)/lun-tavo_*.deb $(DEB_BUILD)/deb-root
	@for f in $$(sed -n 's|^Files: \(usr/.*\)|\1|p' dist/copyright); do [ -e $(DEB_BUILD)/deb-root/$$f ] || \
	  { echo "dist/copyright names $$f, which the package does not install" >&2; exit 1; }; done
	cd /tmp && $(CURDIR)/$(DEB_BUILD)/deb-root/usr/games/lun-tavo --headless --frames 100 \
	  --save-dir $(CURDIR)/$(DEB_BUILD)/deb-root/saves
	@want="$$(sed -n 's/.*EXPECT_EQ(out, "\(frames=[^\\]*\)\\n");/\1/p' tests/test_golden.cpp)"; \
	got="$$($(DEB_BUILD)/deb-root/usr/games/lun-tavo --headless --nodraw --replay tests/data/full-game.qv)"; \
	echo "full game replayed by the package: $$got"; \
	[ -n "$$want" ] && [ "$$got" = "$$want" ] || { echo "expected (tests/test_golden.cpp): $$want" >&2; exit 1; }
	@echo "built: $$(ls $(DEB_BUILD)/lun-tavo_*.deb)"

# The game for a browser (build-web/site/) and for node (build-web/node/):
# emscripten and the six libraries from Debian's source packages, built once
# into build-web/ (scripts/web-setup.sh), the data archive from the native
# build. `make test` then also runs the web tests.
WEB_BUILD ?= build-web
web: game
	WEB_LIBS_JOBS=$(JOBS) ./scripts/web-setup.sh $(WEB_BUILD)
	cmake -S . -B $(WEB_BUILD)/game -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/web-toolchain.cmake \
	  -DCMAKE_BUILD_TYPE=Release -DLT_WEB_SYSROOT=$(CURDIR)/$(WEB_BUILD)/sysroot \
	  -DLT_WEB_DATA=$(CURDIR)/$(BUILD)/data/res.qv
	cmake --build $(WEB_BUILD)/game -j $(JOBS) --target web
	@echo "the page: $(WEB_BUILD)/site/ (serve it, e.g. python3 -m http.server -d $(WEB_BUILD)/site)"

test-asan: setup
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DLUNTAVO_SANITIZE=ON
	# The asset tools run during the build; the font and synthesizer libraries
	# they load keep caches until exit, which are not ours to report.
	ASAN_OPTIONS=detect_leaks=0 cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ctest --output-on-failure -j $(JOBS) -LE 'long|whole-game'

# Every reader of outside bytes under libFuzzer (clang), FUZZ_SECONDS each,
# seeded from the build's staged data.
FUZZ_SECONDS ?= 30
fuzz: build
	BUILD=$(BUILD) JOBS=$(JOBS) ./fuzz/run.sh $(FUZZ_SECONDS)

# A million frames of random input through the sanitizer build, in two
# halves side by side (one drawn, one not), each in a copy of the game folder.
SOAK_FRAMES ?= 500000
soak: test-asan
	cmake --build $(ASAN_BUILD) -j $(JOBS) --target soak
	rm -rf $(ASAN_BUILD)/soak-a $(ASAN_BUILD)/soak-b
	mkdir -p $(ASAN_BUILD)/soak-a/data $(ASAN_BUILD)/soak-b/data
	cp $(ASAN_BUILD)/data/res.qv $(ASAN_BUILD)/soak-a/data/ && cp $(ASAN_BUILD)/data/res.qv $(ASAN_BUILD)/soak-b/data/
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 $(ASAN_BUILD)/soak $(ASAN_BUILD)/lun-tavo \
	  $(ASAN_BUILD)/soak-a $(SOAK_FRAMES) 1 & \
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 $(ASAN_BUILD)/soak $(ASAN_BUILD)/lun-tavo \
	  $(ASAN_BUILD)/soak-b $(SOAK_FRAMES) 2 -- --nodraw & \
	wait %1 && wait %2

# Thousands of random games with random pauses, each recorded and replayed.
PROPERTY_GAMES ?= 2000
replay-property: build
	cmake --build $(BUILD) -j $(JOBS) --target replay_property
	$(BUILD)/replay_property $(PROPERTY_GAMES)

bench: build
	cmake --build $(BUILD) -j $(JOBS) --target tools
	$(BUILD)/bench_archive
	$(BUILD)/bench_game
	$(BUILD)/bench_verify
	$(BUILD)/bench_video
	$(BUILD)/bench_seek
	$(BUILD)/bench_list

# The recorded full game, undrawn and drawn, with this build and with a build
# of COMPARE (a git worktree and build under $(BUILD)/compare/, made once), in
# turn, best of COMPARE_ROUNDS each; prints both speeds and their ratios.
COMPARE ?= 5c4fb81
COMPARE_ROUNDS ?= 3
bench-compare: game
	JOBS=$(JOBS) ./bench/compare.sh $(BUILD) $(COMPARE) $(COMPARE_ROUNDS)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(DEB_BUILD) build-fuzz $(WEB_BUILD)/game $(WEB_BUILD)/site $(WEB_BUILD)/node
