#!/usr/bin/env python3
"""Checks that the engine's libraries form layers: a file in src/<folder>/ includes headers only of
its own folder and of the libraries its folder's library links (directly or through them), as the
top-level CMakeLists.txt declares with tv_portable_library. Every folder is one static library and
all of src/ is on the include path, so the compiler alone would accept an include from a higher
layer and the link of the whole program would hide the cycle it makes.

The folders of the programs (add_executable with its sources in one src/ folder, such as src/cli)
are checked the same way against what the program links. The command-line tool streams from file to
file and must never reach the document library, not even through another library.

Files of different folders must not include each other in a ring either (a header of one folder
including a header of another that leads back to it): such a ring ties the two folders together
whatever the libraries link.

Usage: scripts/check-layers.py [repository root]   (exit 1 and the offending includes on failure)
"""
import pathlib
import re
import sys

root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
cmake = (root / "CMakeLists.txt").read_text()
src = root / "src"

# Libraries a folder may never reach, directly or through what it links.
FORBIDDEN = {"cli": {"document"}}

# tv_portable_library(tv_name src/folder dep…): the folder's library and what it links.
libraries = {}  # folder -> set of folders it may use directly
for name, folder, deps in re.findall(r"tv_portable_library\((tv_\w+)\s+src/(\w+)((?:\s+tv_\w+)*)\)", cmake):
    libraries[folder] = {d[len("tv_"):] for d in deps.split()}
folder_of = {f"tv_{folder}": folder for folder in libraries}
label = {folder: f"tv_{folder}" for folder in libraries}  # the target a folder is built into
# Programs whose sources all sit in one folder: that folder is checked against the program's links.
for target, sources in re.findall(r"add_executable\(([\w-]+)\s+(?:WIN32\s+)?([^)$]*)", cmake):
    folders = {m for m in re.findall(r"src/(\w+)/", sources)}
    if len(folders) == 1:
        folder = folders.pop()
        if folder not in libraries:
            folder_of[target] = folder
            label[folder] = target
            libraries[folder] = set()
# Links added afterwards (target_link_libraries(tv_a PUBLIC tv_b …)) count as well.
for name, deps in re.findall(r"target_link_libraries\(([\w-]+)\s+(?:PUBLIC|PRIVATE|INTERFACE)([^)]*)\)", cmake):
    if name in folder_of:
        libraries[folder_of[name]] |= {folder_of[d] for d in deps.split() if d in folder_of}


def reachable(folder):
    seen, todo = set(), [folder]
    while todo:
        for dep in libraries.get(todo.pop(), ()):
            if dep not in seen:
                seen.add(dep)
                todo.append(dep)
    return seen


def sources(folder):
    return [p for p in sorted((src / folder).rglob("*")) if p.suffix in (".h", ".cpp", ".rc")]


problems = []
include = re.compile(r'^\s*#\s*include\s+"(\w+)/', re.M)
for folder in sorted(libraries):
    allowed = reachable(folder) | {folder}
    if folder in reachable(folder):
        problems.append(f"{folder}: the libraries it links lead back to it (a cycle)")
    for banned in sorted(FORBIDDEN.get(folder, set()) & reachable(folder)):
        problems.append(f"{folder}: links {banned}, which it must never reach")
    for path in sources(folder):
        for used in include.findall(path.read_text(errors="replace")):
            if (src / used).is_dir() and used not in allowed:
                problems.append(f"{path.relative_to(root)}: includes {used}/, which {label[folder]} does not link")
            elif used in FORBIDDEN.get(folder, ()):
                problems.append(f"{path.relative_to(root)}: includes {used}/, which {folder} must never reach")

# ---- include rings across folders ----
# The file-level include graph of src/ (paths relative to src/, as the includes name them; an
# include of a sibling without a folder is resolved beside the including file).
quoted = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
graph = {}
for path in sorted(src.rglob("*")):
    if path.suffix not in (".h", ".cpp", ".rc"):
        continue
    name = path.relative_to(src).as_posix()
    edges = set()
    for target in quoted.findall(path.read_text(errors="replace")):
        for candidate in (src / target, path.parent / target):
            if candidate.is_file():
                edges.add(candidate.resolve().relative_to(src.resolve()).as_posix())
                break
    graph[name] = edges


def strongly_connected(graph):
    """Tarjan's algorithm, iterative: the groups of files that all reach one another."""
    index, low, on_stack, stack, groups, counter = {}, {}, set(), [], [], [0]
    for start in graph:
        if start in index:
            continue
        work = [(start, iter(sorted(graph[start])))]
        index[start] = low[start] = counter[0]
        counter[0] += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, edges = work[-1]
            advanced = False
            for nxt in edges:
                if nxt not in graph:
                    continue
                if nxt not in index:
                    index[nxt] = low[nxt] = counter[0]
                    counter[0] += 1
                    stack.append(nxt)
                    on_stack.add(nxt)
                    work.append((nxt, iter(sorted(graph[nxt]))))
                    advanced = True
                    break
                if nxt in on_stack:
                    low[node] = min(low[node], index[nxt])
            if advanced:
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                group = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    group.append(member)
                    if member == node:
                        break
                groups.append(sorted(group))
    return groups


for group in strongly_connected(graph):
    folders = sorted({name.rsplit("/", 1)[0] for name in group})
    if len(folders) > 1:
        problems.append(f"include ring across {', '.join(folders)}: {', '.join(group)} include one another")

for line in problems:
    print(line)
if problems:
    sys.exit(1)
print(f"layers: {len(libraries)} libraries and programs, no include outside the linked ones, no include ring "
      "across folders")
