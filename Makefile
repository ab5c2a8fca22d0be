# quorvel: `make demo` runs the demo scene, `make test` runs every test; both set up a fresh
# Debian 12 or 13 machine first. Everything runs on Debian's interpreter, which sees Debian's pygame.
PYTHON := /usr/bin/python3
BUILD := build
# Warnings are errors in every build made here; WERROR=false lets a newer compiler's new
# warnings through. An install by pip keeps meson's default and never fails on them.
WERROR ?= true
MESON_OPTS := -Dwerror=$(WERROR)
ifeq ($(SANITIZE),1)
BUILD := build-asan
MESON_OPTS += -Db_sanitize=address,undefined -Db_lundef=false -Dbuildtype=debug
endif
export SDL_VIDEODRIVER ?= dummy
export SDL_AUDIODRIVER ?= dummy
export PYGAME_HIDE_SUPPORT_PROMPT := 1
RUN := PYTHONPATH=$(CURDIR)/$(BUILD):$(CURDIR)/host $(PYTHON)
# Every sanitizer report stops the run: a report that scrolls past is a failure missed.
UBSAN_OPTIONS := halt_on_error=1:print_stacktrace=1
ifeq ($(SANITIZE),1)
# The interpreter is not instrumented: the sanitizer runtime is preloaded for it.
RUN := LD_PRELOAD=$(shell gcc -print-file-name=libasan.so):$(shell gcc -print-file-name=libubsan.so) \
	ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=$(UBSAN_OPTIONS) QUORVEL_BUILD=$(BUILD) $(RUN)
endif
# INSTALLED=1: the demo and `make play` run the quorvel that PYTHON has installed (a venv's,
# PYTHON=venv/bin/python), with nothing built and $(BUILD)/ off the path.
BUILT := build
ifeq ($(INSTALLED),1)
BUILT :=
RUN := PYTHONPATH=$(CURDIR)/host $(PYTHON)
endif

.PHONY: help deps test-deps plot-deps build test pytest demo play bench bench-plot docs-images fuzz fuzz-run \
	format format-check lint lint-deps test-debian12 test-debian13 test-debian-testing test-arm64 test-venv \
	test-python3.12 bench-pygame-ce wheels clean

help:
	@echo "make build                 configure (first time) and compile into $(BUILD)/"
	@echo "make test                  build, check formatting and layers, run every test"
	@echo "make pytest ARGS='...'     build and run pytest with ARGS (default: tests)"
	@echo "make SANITIZE=1 <target>   the same on the ASan+UBSan build in build-asan/"
	@echo "make fuzz                  fuzz FUZZ_CALLS calls of seed FUZZ_SEED on the sanitizer build"
	@echo "make fuzz FUZZ_REPLAY=S:I  run call I of seed S alone"
	@echo "make bench [ONLY=group]    run the benchmarks into out/bench.json"
	@echo "make bench-plot            draw the benchmark figures"
	@echo "make docs-images           redraw the pictures and tables of docs/"
	@echo "make demo / make play      run the demo scene headless / in a window"
	@echo "make format                clang-format the C++ sources in place"
	@echo "make deps / plot-deps      install the build / plotting dependencies"
	@echo "make wheels                manylinux wheels for CPython 3.11 to 3.15, each played from a venv"
	@echo "make clean                 remove build/, build-asan/ and out/"

deps:
	@tools/install-deps.sh

$(BUILD)/build.ninja: | deps
	meson setup $(BUILD) --native-file tools/native.ini $(MESON_OPTS)

build: deps $(BUILD)/build.ninja
	meson compile -C $(BUILD)

test-deps:
	@tools/install-deps.sh --test

test: build format-check lint test-deps
	meson test -C $(BUILD) --print-errorlogs
	$(PYTHON) tools/check_layers.py
	$(RUN) tools/check_stub.py
	QUORVEL_MYPY=$(CURDIR)/$(LINT_VENV)/bin/mypy $(RUN) -m pytest -q tests

# The platform rows. Debian 12, 13 and testing, each with its own packages: `make test` here
# when the machine runs that release, otherwise in a debootstrap chroot (on testing also the
# venv row on its python3.15). PyPI's pygame (PYGAME=pygame)
# or pygame-ce (PYGAME=pygame-ce) in a fresh venv, with quorvel installed by pip.
test-debian12 test-debian13 test-debian-testing: deps
	tools/debian-row.sh $(patsubst test-debian%,%,$(patsubst test-debian-%,%,$@))

# ARM64: Debian 13's arm64 packages in a chroot run under qemu-user (tools/arm64-row.sh says
# which tests run there).
test-arm64:
	tools/arm64-row.sh

# VENV_PYTHON makes the venv from another interpreter than /usr/bin/python3.
PYGAME := pygame-ce
test-venv: deps lint-deps
	QUORVEL_MYPY=$(CURDIR)/$(LINT_VENV)/bin/mypy tools/venv-row.sh $(PYGAME) test

# The venv row on a Python 3.12 that the machine has (pyenv's, or python3.12 on PATH), with
# pygame-ce; skipped, and said so, where there is none.
test-python3.12: deps lint-deps
	@python="$$(tools/find-python.sh 3.12)" || { \
		echo "test-python3.12: SKIPPED: no Python 3.12 here (neither pyenv's nor python3.12 on PATH)"; exit 0; }; \
	echo "test-python3.12: $$python"; \
	QUORVEL_MYPY=$(CURDIR)/$(LINT_VENV)/bin/mypy VENV_PYTHON="$$python" tools/venv-row.sh pygame-ce test

# The benchmarks beside PyPI's pygame-ce, in the form of `make bench`.
bench-pygame-ce: deps
	tools/venv-row.sh pygame-ce bench $(CURDIR)/out/bench-pygame-ce.json

# pytest alone, with its arguments: make pytest ARGS="tests/test_pixels.py -k tint -x".
pytest: build
	$(RUN) -m pytest -q $(or $(ARGS),tests)

demo: $(BUILT)
	$(RUN) demo/run.py

# A window for a person to play in (arrows, space, Escape quits): the headless driver set above
# is dropped unless the caller chose a driver. FRAMES=N stops after N frames (0: until quit);
# PLAY_ARGS passes more options to demo/run.py (--out FILE writes the pictures).
play: $(BUILT)
	@$(if $(filter file,$(origin SDL_VIDEODRIVER)),env -u SDL_VIDEODRIVER) $(RUN) demo/run.py --play \
		$(if $(FRAMES),--frames $(FRAMES)) $(PLAY_ARGS)

bench: build
	$(RUN) bench/run.py $(if $(ONLY),--only $(ONLY))

plot-deps:
	@tools/install-deps.sh --plots

bench-plot: plot-deps
	$(PYTHON) tools/bench_plot.py

# The pictures of docs/images: the demo's frame and contact sheet, the tutorial's room (drawn
# by its own blocks), one picture per pixel operation, and the frame-time figure with its
# table in docs/performance.md.
docs-images: build plot-deps
	$(RUN) demo/run.py --out docs/images/demo.png --game-folder out/demo_game
	$(RUN) tools/tutorial.py docs/images
	$(RUN) tools/docs_images.py
	$(RUN) tools/frame_time.py

# The fuzzer runs on the sanitizer build: FUZZ_CALLS calls (default 10^6) of seed FUZZ_SEED
# across the cores; FUZZ_REPLAY=SEED:INDEX runs one call alone; FUZZ_ARGS passes more options.
fuzz:
	@$(MAKE) --no-print-directory SANITIZE=1 fuzz-run

fuzz-run: build
	$(RUN) tests/fuzz $(if $(FUZZ_CALLS),--calls $(FUZZ_CALLS)) $(if $(FUZZ_SEED),--seed $(FUZZ_SEED)) \
		$(if $(FUZZ_REPLAY),--replay $(FUZZ_REPLAY)) $(FUZZ_ARGS)

# Manylinux wheels for CPython 3.11 to 3.15 (WHEEL_PYTHONS names fewer), each repaired and
# checked by auditwheel and played from a fresh venv of its Python beside pygame-ce; the
# Pythons this machine lacks build in a Debian testing chroot. They carry no SDL and require no
# pygame distribution: quorvel takes SDL from the pygame beside it.
WHEEL_PYTHONS := 3.11 3.12 3.13 3.14 3.15
wheels: deps
	WERROR=$(WERROR) tools/wheels.sh $(WHEEL_PYTHONS)

# PyPI's clang-format, ruff and mypy at the versions pinned in tools/lint-requirements.txt, in
# their own venv: the layout that the format check asks for is the same on every Debian release.
LINT_VENV := .venv-lint
CPP_SOURCES = $$(git ls-files 'src/*.cpp' 'src/*.h' 'tests/*.cpp')
format: lint-deps
	$(LINT_VENV)/bin/clang-format -i $(CPP_SOURCES)

format-check: lint-deps
	$(LINT_VENV)/bin/clang-format --dry-run --Werror $(CPP_SOURCES)

$(LINT_VENV)/.installed: tools/lint-requirements.txt | deps
	$(PYTHON) -m venv --clear $(LINT_VENV)
	$(LINT_VENV)/bin/pip install --disable-pip-version-check -q -r $<
	touch $@

lint-deps: $(LINT_VENV)/.installed

lint: lint-deps
	$(LINT_VENV)/bin/ruff check host demo bench tools tests

clean:
	rm -rf build build-asan build-venv-* out
