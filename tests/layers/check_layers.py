#!/usr/bin/env python3
"""Fails when a file of src/ includes a header of a layer above its own, or
when code outside src/platform includes SDL.

Usage: check_layers.py SRC_DIR
"""

import pathlib
import re
import sys

# Each folder and the folders it may include from.
ALLOWED = {
    "platform": {"platform"},
    "core": {"core", "platform"},
    "fisher": {"fisher", "core", "platform"},
    "sea": {"sea", "fisher", "core", "platform"},
    "shell": {"shell", "sea", "fisher", "core", "replay", "platform"},
    # The key script format of replays and recordings, beside the game.
    "replay": {"replay", "platform"},
    "sim": {"sim", "shell", "sea", "fisher", "core", "replay", "platform"},
}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def main():
    src = pathlib.Path(sys.argv[1])
    faults = []
    folders = sorted(p.name for p in src.iterdir() if p.is_dir())
    for folder in folders:
        if folder not in ALLOWED:
            faults.append(f"{folder}/: a folder with no layer; add it to {__file__}")
            continue
        for path in sorted((src / folder).rglob("*")):
            if path.suffix not in (".h", ".cpp"):
                continue
            for number, line in enumerate(path.read_text().splitlines(), 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                where = f"{path.relative_to(src)}:{number}"
                kind, name = m.groups()
                if kind == "<" and re.match(r"SDL", name) and folder != "platform":
                    faults.append(f"{where}: only platform/ includes SDL ({name})")
                if kind == '"':
                    target = name.split("/")[0]
                    if "/" in name and target not in ALLOWED[folder]:
                        faults.append(f"{where}: {folder}/ may not include {name}")
    for fault in faults:
        print(fault)
    print(f"{len(faults)} layer faults in {src}")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
