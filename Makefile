# The two commands a developer needs: `make play` and `make test`.
BUILD ?= build
BUILD_ASAN ?= build-asan
BUILD_FUZZ ?= build-fuzz
BUILD_BENCH ?= build-bench
BUILD_WEB ?= build-web
WEB_CACHE ?= build-web-deps
WEB_PORT ?= 8080
# 0.0.0.0 lets the phones on the same network open the page (the addresses are printed).
HOST ?= 127.0.0.1
CMAKE_FLAGS ?=
# Where `make install` puts the game; DESTDIR=... stages it for a package.
PREFIX ?= /usr/local
JOBS ?= $(shell nproc)
# Stored values and files the game reads back can be any size: their targets get no small cap.
FUZZ_STORED = fuzz_save_value fuzz_player_record fuzz_challenge_results fuzz_settings fuzz_notifications
FUZZ_STORED_MAX_LEN ?= 4194304

.PHONY: deps configure build play test install test-asan bench fuzz clean format web-deps web web-serve test-web bench-web

deps:
	@./scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DQUORBIT_BENCH=OFF $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

play: build
	./$(BUILD)/quorbit

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

test-asan: deps
	@cmake -S . -B $(BUILD_ASAN) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DQUORBIT_SANITIZE=ON -DQUORBIT_BENCH=OFF >/dev/null
	@cmake --build $(BUILD_ASAN) -j $(JOBS)
	cd $(BUILD_ASAN) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

bench: deps
	@cmake -S . -B $(BUILD_BENCH) -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORBIT_TESTS=OFF $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD_BENCH) -j $(JOBS)
	@rm -f $(BUILD_BENCH)/table.rows
	@for b in $(BUILD_BENCH)/bench/bench_*; do [ -x "$$b" ] && QUORBIT_BENCH_TABLE=$(abspath $(BUILD_BENCH))/table.rows "$$b" || exit 1; done
	@# bench/*.sh print rows of the same table, | figure | goal | game | bare SDL2 |, shown at the end
	@for s in bench/*.sh; do [ -f "$$s" ] || continue; \
	  BUILD_BENCH=$(BUILD_BENCH) bash "$$s" $(BUILD_BENCH) > $(BUILD_BENCH)/script.out || exit 1; cat $(BUILD_BENCH)/script.out; \
	  grep '^|' $(BUILD_BENCH)/script.out | grep -v '^| figure |\|^|---' >> $(BUILD_BENCH)/table.rows; done; true
	@printf '\n| figure | goal | game | bare SDL2 |\n|---|---|---|---|\n'; cat $(BUILD_BENCH)/table.rows 2>/dev/null; true

fuzz: deps
	@CC=clang-14 CXX=clang++-14 cmake -S . -B $(BUILD_FUZZ) -G Ninja -DQUORBIT_FUZZ=ON -DQUORBIT_TESTS=OFF -DQUORBIT_BENCH=OFF >/dev/null
	@cmake --build $(BUILD_FUZZ) -j $(JOBS)
	@for f in $(BUILD_FUZZ)/fuzz/fuzz_*; do \
	  [ -x "$$f" ] || continue; n=$$(basename $$f); mkdir -p $(BUILD_FUZZ)/corpus-$$n; \
	  case " $(FUZZ_STORED) " in *" $$n "*) len=$(FUZZ_STORED_MAX_LEN);; *) len=4096;; esac; \
	  "$$f" -max_total_time=20 -max_len=$$len $(BUILD_FUZZ)/corpus-$$n fuzz/corpus/$$n || exit 1; done

# The browser build. Its libraries are built once into $(WEB_CACHE) from Debian's sources.
export NODE_PATH ?= /usr/share/nodejs
web-deps:
	@./scripts/install-web-deps.sh $(WEB_CACHE)/src
	@./scripts/build-web-deps.sh $(WEB_CACHE)/src $(WEB_CACHE)/prefix

web: configure web-deps
	@cmake --build $(BUILD) -j $(JOBS) --target assets
	@emcmake cmake -S . -B $(BUILD_WEB) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_PREFIX_PATH=$(abspath $(WEB_CACHE)/prefix) -DCMAKE_FIND_ROOT_PATH=$(abspath $(WEB_CACHE)/prefix) \
	  -DQUORBIT_PREBUILT_ASSETS=$(abspath $(BUILD)/assets) >/dev/null
	@cmake --build $(BUILD_WEB) -j $(JOBS) --target quorbit
	@ls -l $(BUILD_WEB)/quorbit.html $(BUILD_WEB)/quorbit.js $(BUILD_WEB)/quorbit.wasm $(BUILD_WEB)/quorbit.data

web-serve: web
	@node tools/web/serve.mjs $(BUILD_WEB) $(WEB_PORT) $(HOST)

# The page in headless Chromium: first start, a merging drag, a reload that resumes the round;
# then as an installed app: offline start, repeat visit, a new build, the back button, landscape.
test-web: web
	@cd tests/web && npm ci --no-audit --no-fund --loglevel=error
	@node tests/web/webtest.mjs $(BUILD_WEB)
	@node tests/web/apptest.mjs $(BUILD_WEB)

# Transfer size, navigation to first frame, and a full board's frame time, in headless Chromium.
bench-web: web
	@cmake --build $(BUILD_WEB) -j $(JOBS) --target quorbit_measure
	@cd tests/web && npm ci --no-audit --no-fund --loglevel=error
	@mkdir -p $(BUILD_WEB)/shots
	@node bench/web/measure.mjs $(BUILD_WEB)
	@node bench/web/visits.mjs $(BUILD_WEB)

format:
	@clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD) $(BUILD_ASAN) $(BUILD_FUZZ) $(BUILD_BENCH) $(BUILD_WEB)
