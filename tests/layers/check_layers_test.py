#!/usr/bin/env python3
"""scripts/check-layers.py over small made-up repositories: what it must refuse and what it must let
through. Usage: check_layers_test.py PATH-TO-check-layers.py"""
import pathlib
import subprocess
import sys
import tempfile

script = pathlib.Path(sys.argv[1]).resolve()

CMAKE = """
tv_portable_library(tv_core src/core)
tv_portable_library(tv_document src/document tv_core)
tv_portable_library(tv_effects src/effects tv_core)
tv_portable_library(tv_commands src/commands tv_effects tv_document)
add_executable(trelvox-cli src/cli/main.cpp)
target_link_libraries(trelvox-cli PRIVATE {cli_links})
"""

BASE = {
    "src/core/Core.h": "#pragma once\n",
    "src/document/Doc.h": '#pragma once\n#include "core/Core.h"\n',
    "src/effects/Fx.h": '#pragma once\n#include "core/Core.h"\n',
    "src/commands/Cmd.h": '#pragma once\n#include "effects/Fx.h"\n#include "document/Doc.h"\n',
    "src/cli/main.cpp": '#include "effects/Fx.h"\n',
}

# (what, extra or replaced files, the command line's links, refused, a word the report must hold)
CASES = [
    ("the layers as declared", {}, "tv_effects", False, "no include"),
    ("a library including a higher one", {"src/effects/Fx.cpp": '#include "commands/Cmd.h"\n'}, "tv_effects", True,
     "src/effects/Fx.cpp: includes commands/"),
    ("the command line including the document", {"src/cli/main.cpp": '#include "document/Doc.h"\n'},
     "tv_effects tv_document", True, "must never reach"),
    ("the command line linking the document through another library", {}, "tv_commands", True,
     "cli: links document"),
    ("the command line including what it does not link", {"src/cli/main.cpp": '#include "commands/Cmd.h"\n'},
     "tv_effects", True, "trelvox-cli does not link"),
    ("two folders of one library including each other in a ring",
     {"src/effects/A.h": '#pragma once\n#include "effects/win32/B.h"\n',
      "src/effects/win32/B.h": '#pragma once\n#include "effects/C.h"\n',
      "src/effects/C.h": '#pragma once\n#include "effects/A.h"\n'}, "tv_effects", True, "include ring across effects, effects/win32"),
    ("a ring inside one folder",
     {"src/effects/A.h": '#pragma once\n#include "effects/B.h"\n', "src/effects/B.h": '#pragma once\n#include "effects/A.h"\n'},
     "tv_effects", False, "no include ring"),
    ("a sibling named without its folder closing a ring",
     {"src/effects/win32/D.h": '#pragma once\n#include "E.h"\n',
      "src/effects/win32/E.h": '#pragma once\n#include "effects/F.h"\n',
      "src/effects/F.h": '#pragma once\n#include "effects/win32/D.h"\n'}, "tv_effects", True, "include ring"),
]

failures = 0
for what, files, cli_links, refused, word in CASES:
    with tempfile.TemporaryDirectory() as tmp:
        root = pathlib.Path(tmp)
        (root / "CMakeLists.txt").write_text(CMAKE.format(cli_links=cli_links))
        for name, text in {**BASE, **files}.items():
            (root / name).parent.mkdir(parents=True, exist_ok=True)
            (root / name).write_text(text)
        run = subprocess.run([sys.executable, str(script), str(root)], capture_output=True, text=True)
        if (run.returncode != 0) != refused or word not in run.stdout:
            failures += 1
            print(f"FAIL {what}: exit {run.returncode}, expected {'refusal' if refused else 'success'} "
                  f"mentioning {word!r}\n{run.stdout}{run.stderr}")
sys.exit(1 if failures else 0)
