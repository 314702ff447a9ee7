#!/usr/bin/env python3
"""Fails when a file of src/ includes a header of a room it may not reach:
a layer above its own, a platform room beside it, SDL outside the backends,
or the operating system's headers outside platform/os; or, inside a room
whose files are layered too, a header that includes the file's own back.

Usage: check_layers.py SRC_DIR
"""

import pathlib
import re
import sys

# The rooms of the platform, each with the rooms it may include from. The
# game's layers see only the interface; the program's start (below) wires a
# backend in.
API = "platform/api"
OS = "platform/os"
# The board's sockets call the system too, as the OS room does for the game.
NET = "platform/net"
SHARED = "platform/shared"
PLATFORM = {
    API: {API},
    OS: {API, OS},
    SHARED: {API, OS, SHARED},
    # In a browser the window backend tells the page around it.
    "platform/window": {API, OS, SHARED, "platform/window", "platform/web"},
    "platform/web": {API, OS, SHARED, "platform/web"},
    "platform/headless": {API, OS, SHARED, "platform/headless"},
    # The board's connections: sockets, read by the board's front.
    NET: {API, OS, NET},
}

ALLOWED = {
    **PLATFORM,
    "core": {"core", API},
    "fisher": {"fisher", "core", API},
    "sea": {"sea", "fisher", "core", API},
    # The best score's file goes through the OS room's careful save.
    "shell": {"shell", "sea", "fisher", "core", "replay", "entry", API, OS},
    # The replay format both ways, beside the game: reading scripts and
    # writing recordings.
    "replay": {"replay", API, OS},
    # What a round and a name must be to go on the board, which the game
    # asks before it offers a round and the board when it takes one.
    "entry": {"entry", "replay", API},
    "sim": {"sim", "shell", "sea", "fisher", "core", "replay", API, OS,
            "platform/headless"},
    # The board's server plays rounds as the simulator does, on the
    # headless backend; nothing of the game includes it.
    "board": {"board", "shell", "sea", "fisher", "core", "replay", "entry",
              API, OS, "platform/headless", NET},
}

# The program's start chooses the backend and hands it its options.
# The page's questions to the game (built for the browser only) reach the
# window's gear and the settings' reading as the program's start does.
START = {"shell/main.cpp": {"platform/window"},
         "shell/page_exports.cpp": {"platform/window"}}

# What only the backends and what they share may include.
BACKEND_ONLY = re.compile(r"(SDL|X11/|emscripten|fontconfig/)")
BACKENDS = {SHARED, "platform/window", "platform/web", "platform/headless"}
# What only the OS room may include or test for.
OS_ONLY = re.compile(r"^(windows\.h|unistd\.h|fcntl\.h|io\.h|share\.h|process\.h|sys/.*)$")
WINDOWS_TEST = re.compile(r"^\s*#\s*(if|elif|ifdef|ifndef)\b.*\b_WIN32\b")

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')

# Rooms whose files are layers of their own: no file includes a header of
# its room that, through the room's headers, includes the file's own header
# (a.cpp including b.h, which includes a.h), so that each file's job can be
# read with only what lies below it.
LAYERED_ROOMS = {"platform/window"}


def room_of(relative):
    """'platform/os/data_file.h' -> 'platform/os', 'core/input.h' -> 'core'."""
    parts = relative.split("/")
    if parts[0] == "platform" and len(parts) > 2:
        return "/".join(parts[:2])
    return parts[0]


def includes_in(path):
    """(line number, kind, name) of each #include of the file."""
    found = []
    for number, line in enumerate(path.read_text().splitlines(), 1):
        m = INCLUDE.match(line)
        if m:
            found.append((number, *m.groups()))
    return found


def sources(src):
    """Each header and source file of src/: its path, its name below src/
    and its room."""
    for path in sorted(src.rglob("*")):
        if path.suffix in (".h", ".cpp") and path.is_file():
            relative = path.relative_to(src).as_posix()
            yield path, relative, room_of(relative)


def back_up_faults(src):
    """The includes of a layered room that run back up its own files."""
    headers = {}

    def below(header):
        """The room's headers that `header` includes, itself among them."""
        if header not in headers:
            headers[header] = {header}
            path = src / header
            if path.is_file():
                for _, kind, name in includes_in(path):
                    if kind == '"' and room_of(name) == room_of(header):
                        headers[header] |= below(name)
        return headers[header]

    faults = []
    for path, relative, room in sources(src):
        if room not in LAYERED_ROOMS:
            continue
        own = relative.rsplit(".", 1)[0] + ".h"
        for number, kind, name in includes_in(path):
            if kind != '"' or room_of(name) != room or name == own:
                continue
            if own in below(name):
                faults.append(f"{relative}:{number}: {name} runs back up: "
                              f"it includes {own}")
    return faults


def faults_in(src):
    faults = []
    for path, relative, room in sources(src):
        if room not in ALLOWED:
            faults.append(f"{relative}: a file in no room; add its folder to {__file__}")
            continue
        allowed = ALLOWED[room] | START.get(relative, set())
        for number, line in enumerate(path.read_text().splitlines(), 1):
            where = f"{relative}:{number}"
            if WINDOWS_TEST.match(line) and room != OS:
                faults.append(f"{where}: only {OS}/ tells the systems apart (_WIN32)")
            m = INCLUDE.match(line)
            if not m:
                continue
            kind, name = m.groups()
            if kind == "<":
                if BACKEND_ONLY.match(name) and room not in BACKENDS:
                    faults.append(f"{where}: only the backends include <{name}>")
                if OS_ONLY.search(name) and room not in (OS, NET):
                    faults.append(f"{where}: only {OS}/ includes <{name}>")
            elif "/" in name and room_of(name) not in allowed:
                faults.append(f"{where}: {room}/ may not include {name}")
    return faults + back_up_faults(src)


def main():
    src = pathlib.Path(sys.argv[1])
    faults = faults_in(src)
    for fault in faults:
        print(fault)
    print(f"{len(faults)} layer faults in {src}")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
