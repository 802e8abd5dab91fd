# Quillfen: the usual commands. Each one installs what is missing first.
BUILD ?= build
JOBS ?= 2

.PHONY: deps configure build run test demo bench shots clean windows windows-test

deps:
	bash scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	cmake --build $(BUILD) -j$(JOBS)

# Builds and starts the program; db.mdb lives beside the program in $(BUILD).
run: build
	./$(BUILD)/quillfen

# Builds and runs every test offscreen.
test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j$(JOBS)

# Starts the program on a fresh demo workshop in a temporary data directory.
demo: build
	d=$$(mktemp -d) && ./$(BUILD)/quillfen-demo "$$d" && ./$(BUILD)/quillfen --data-dir "$$d"

shots: build
	BUILD=$(BUILD) scripts/screenshots.sh --strict

bench: build
	QT_QPA_PLATFORM=offscreen ./$(BUILD)/quillfen-bench

# Cross-builds the Windows program, its .zip and installer in build-windows/
# (the libraries once, into ~/.cache/quillfen-windows). Not part of test or CI.
windows:
	bash scripts/windows/build.sh

# Runs the Windows tests and the installed program under Wine on Xvfb.
windows-test:
	bash scripts/windows/test.sh

clean:
	rm -rf $(BUILD)
