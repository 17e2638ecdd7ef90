#!/usr/bin/env python3
"""Reads an ISO 9660 + Joliet image with the reference readers and compares it with its sources.

Usage: iso_reference.py IMAGE EXPECTED LABEL WORKDIR

EXPECTED holds one line per entry of the image, tab-separated:
    D <tab> /joliet/path <tab> plain
    F <tab> /joliet/path <tab> plain <tab> source path
"plain" is 1 when the name keeps its source name unchanged in the Joliet tree (it is then compared
with genisoimage's image of the same sources), 0 otherwise. The root entries are given as
"R <tab> source path <tab> /joliet/path" lines.

Checks, each reported on its own line ("ok ..." or "FAIL ..."), exit 1 on any failure:
  isoinfo -d (Joliet level 3, volume id), isoinfo -l and -J -l, xorriso -find, 7z x, iso-info -l,
  pycdlib (both trees walked, every file extracted and compared byte for byte), genisoimage -J
  (the same sources: the plain names and the file sizes must match name by name).
"""
import io
import os
import re
import subprocess
import sys

import pycdlib

image, expected_path, label, work = sys.argv[1:5]
env = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8")
failures = 0


def report(ok, what, detail=""):
    global failures
    if not ok:
        failures += 1
    print(("ok   " if ok else "FAIL ") + what + (": " + detail if detail and not ok else ""))


def run(args):
    return subprocess.run(args, env=env, capture_output=True).stdout


folders, files, roots = set(["/"]), {}, []
plain = set()
for line in open(expected_path, encoding="utf-8"):
    parts = line.rstrip("\n").split("\t")
    if parts[0] == "R":
        roots.append((parts[1], parts[2]))
    elif parts[0] == "D":
        folders.add(parts[1])
    else:
        files[parts[1]] = parts[3]
    if parts[0] != "R" and parts[2] == "1":
        plain.add(parts[1])
expected = folders | set(files)


def same_set(what, got):
    got = set(got)
    report(got == expected, what, "missing %s, extra %s" % (sorted(expected - got)[:5], sorted(got - expected)[:5]))


def source_bytes(path):
    with open(path, "rb") as f:
        return f.read()


# isoinfo -d
info = run(["isoinfo", "-d", "-i", image]).decode("latin-1")
report("Joliet with UCS level 3 found" in info, "isoinfo -d reports Joliet level 3")
want_id = re.sub(r"[^A-Z0-9_ ]", "", label.upper())[:32].rstrip()
got_id = re.search(r"^Volume id: (.*)$", info, re.M)
report(got_id is not None and got_id.group(1).rstrip() == want_id, "isoinfo -d volume id",
       repr(got_id.group(1) if got_id else None) + " != " + repr(want_id))


def isoinfo_paths(args, encoding):
    out = run(["isoinfo"] + args + ["-l", "-i", image]).decode(encoding)
    paths, current = ["/"], None
    for line in out.splitlines():
        m = re.match(r"^Directory listing of (.*)$", line)
        if m:
            current = m.group(1)
            continue
        m = re.match(r"^[d-]\S+\s.*\]  (.*) $", line)
        if m and current is not None and m.group(1) not in (".", ".."):
            paths.append(current + m.group(1))
    return paths


# isoinfo -J -l: names outside Latin-1 cannot be shown by isoinfo; any one character stands for them.
listed = set(isoinfo_paths(["-J", "-j", "iso8859-1"], "latin-1"))
unmatched = []
for p in expected:
    if p in listed:
        listed.discard(p)
        continue
    pattern = re.compile("".join(re.escape(c) if ord(c) < 256 else "." for c in p))
    hit = next((q for q in listed if pattern.fullmatch(q)), None)
    if hit is None:
        unmatched.append(p)
    else:
        listed.discard(hit)
report(not unmatched and not listed, "isoinfo -J -l lists the Joliet tree",
       "missing %s, extra %s" % (unmatched[:5], sorted(listed)[:5]))

# xorriso -find (Joliet names: no Rock Ridge in the image)
out = run(["xorriso", "-abort_on", "FATAL", "-indev", image, "-find", "/"]).decode("utf-8", "replace")
found = []
for line in out.splitlines():
    m = re.match(r"^'(.*)'$", line)
    if m:
        found.append(m.group(1).replace("'\"'\"'", "'"))
same_set("xorriso -find lists the Joliet tree", found)

# 7z x
dest = os.path.join(work, "7z")
subprocess.run(["7z", "x", "-y", "-o" + dest, image], env=env, capture_output=True)
got, bad = ["/"], []
for base, dirs, names in os.walk(dest):
    rel = "/" + os.path.relpath(base, dest).replace(os.sep, "/")
    rel = "/" if rel == "/." else rel
    for d in dirs:
        got.append(rel.rstrip("/") + "/" + d)
    for n in names:
        p = rel.rstrip("/") + "/" + n
        got.append(p)
        if p in files and source_bytes(os.path.join(base, n)) != source_bytes(files[p]):
            bad.append(p)
same_set("7z x extracts the Joliet tree", got)
report(not bad, "7z x: every file equals its source", str(bad[:5]))

# iso-info -l (libcdio; Joliet names)
out = run(["iso-info", "--no-header", "-i", image, "-l"]).decode("utf-8", "replace")
got, current = ["/"], None
for line in out.splitlines():
    m = re.match(r"^(/.*):$", line)
    if m:
        current = m.group(1)
        continue
    m = re.match(r"^\s+[d-] \[LSN\s+\d+\]\s+\d+ \S+ +\d+ \d+ [\d:]+  (.*)$", line)
    if m and current is not None and m.group(1) not in (".", ".."):
        got.append(current.rstrip("/") + "/" + m.group(1))
same_set("iso-info -l lists the Joliet tree", got)

# pycdlib: both trees, every file extracted.
iso = pycdlib.PyCdlib()
iso.open(image)


def extract(**path):
    buf = io.BytesIO()
    iso.get_file_from_iso_fp(buf, **path)
    return buf.getvalue()


got, bad, by_extent = [], [], {}
for base, dirs, names in iso.walk(joliet_path="/"):
    got.append(base)
    for n in names:
        p = base.rstrip("/") + "/" + n
        got.append(p)
        data = extract(joliet_path=p)
        rec = iso.get_record(joliet_path=p)
        by_extent[(rec.extent_location(), rec.get_data_length())] = data
        if p not in files or data != source_bytes(files[p]):
            bad.append(p)
same_set("pycdlib walks the Joliet tree", got)
report(not bad, "pycdlib: every Joliet file equals its source", str(bad[:5]))

primary_file = re.compile(r"^[A-Z0-9_]{1,8}(\.[A-Z0-9_]{1,3})?;1$")
primary_dir = re.compile(r"^[A-Z0-9_]{1,8}(\.[A-Z0-9_]{1,3})?$")
count, bad, names_bad, clashes = 0, [], [], []
for base, dirs, names in iso.walk(iso_path="/"):
    shown = [n.split(";")[0] for n in names] + list(dirs)
    if len(shown) != len(set(shown)):
        clashes.append(base)
    names_bad += [base + "/" + d for d in dirs if not primary_dir.match(d)]
    names_bad += [base + "/" + n for n in names if not primary_file.match(n)]
    for n in names:
        p = base.rstrip("/") + "/" + n
        count += 1
        rec = iso.get_record(iso_path=p)
        if extract(iso_path=p) != by_extent.get((rec.extent_location(), rec.get_data_length())):
            bad.append(p)
report(count == len(files), "pycdlib: the primary tree has every file", "%d != %d" % (count, len(files)))
report(not names_bad, "primary names are 8.3 d-characters", str(names_bad[:5]))
report(not clashes, "primary names are distinct in each folder", str(clashes[:5]))
report(not bad, "pycdlib: every primary file equals its Joliet twin", str(bad[:5]))
iso.close()

# genisoimage -J on the same sources: the reference for the names that stay as they are.
reference = os.path.join(work, "reference.iso")
grafts = []
for source, shown in roots:
    grafts.append(shown + ("/" if os.path.isdir(source) else "") + "=" + source)
subprocess.run(["genisoimage", "-quiet", "-J", "-joliet-long", "-D", "-o", reference, "-graft-points"] + grafts,
               env=env, capture_output=True, check=True)
ref = pycdlib.PyCdlib()
ref.open(reference)
ref_sizes = {}
for base, dirs, names in ref.walk(joliet_path="/"):
    ref_sizes[base] = None
    for n in names:
        p = base.rstrip("/") + "/" + n
        ref_sizes[p] = ref.get_record(joliet_path=p).get_data_length()
ref.close()
ours = {p: (None if p in folders else os.path.getsize(files[p])) for p in expected}
missing = sorted(p for p in plain if p not in ref_sizes)
differ = sorted(p for p in plain if p in ref_sizes and ref_sizes[p] != ours[p])
report(not missing and not differ, "genisoimage -J has the same plain names and sizes",
       "missing %s, sizes %s" % (missing[:5], differ[:5]))
report(len(ref_sizes) == len(expected), "genisoimage -J has as many entries", "%d != %d" % (len(ref_sizes), len(expected)))

sys.exit(1 if failures else 0)
