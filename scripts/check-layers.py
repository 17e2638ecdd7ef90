#!/usr/bin/env python3
"""Checks that the engine's libraries form layers: a file in src/<folder>/ includes headers only of
its own folder and of the libraries its folder's library links (directly or through them), as the
top-level CMakeLists.txt declares with tv_portable_library. Every folder is one static library and
all of src/ is on the include path, so the compiler alone would accept an include from a higher
layer and the link of the whole program would hide the cycle it makes.

Usage: scripts/check-layers.py [repository root]   (exit 1 and the offending includes on failure)
"""
import pathlib
import re
import sys

root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
cmake = (root / "CMakeLists.txt").read_text()

# tv_portable_library(tv_name src/folder dep…): the folder's library and what it links.
libraries = {}  # folder -> set of folders it may use directly
for name, folder, deps in re.findall(r"tv_portable_library\((tv_\w+)\s+src/(\w+)((?:\s+tv_\w+)*)\)", cmake):
    libraries[folder] = {d[len("tv_"):] for d in deps.split()}
# Links added afterwards (target_link_libraries(tv_a PUBLIC tv_b …)) count as well.
folder_of = {f"tv_{folder}": folder for folder in libraries}
for name, deps in re.findall(r"target_link_libraries\((tv_\w+)\s+(?:PUBLIC|PRIVATE|INTERFACE)([^)]*)\)", cmake):
    if name in folder_of:
        libraries[folder_of[name]] |= {d[len("tv_"):] for d in deps.split() if d in folder_of}


def reachable(folder):
    seen, todo = set(), [folder]
    while todo:
        for dep in libraries.get(todo.pop(), ()):
            if dep not in seen:
                seen.add(dep)
                todo.append(dep)
    return seen


problems = []
include = re.compile(r'^\s*#\s*include\s+"(\w+)/', re.M)
for folder in sorted(libraries):
    allowed = reachable(folder) | {folder}
    if folder in reachable(folder):
        problems.append(f"{folder}: the libraries it links lead back to it (a cycle)")
    for path in sorted((root / "src" / folder).rglob("*")):
        if path.suffix not in (".h", ".cpp", ".rc"):
            continue
        for used in include.findall(path.read_text(errors="replace")):
            if (root / "src" / used).is_dir() and used not in allowed:
                problems.append(f"{path.relative_to(root)}: includes {used}/, which tv_{folder} does not link")

for line in problems:
    print(line)
if problems:
    sys.exit(1)
print(f"layers: {len(libraries)} libraries, no include outside the linked ones")
