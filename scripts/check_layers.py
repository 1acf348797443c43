#!/usr/bin/env python3
"""Checks the project's library layering against CMake's own link graph.

Reads the graph that every configure writes (cmake/layers.cmake) and fails when
  - the libraries' links form a cycle,
  - a library links one of a higher band of docs/layers.md (platform code never
    links subsystem code, a subsystem never one listed above it),
  - a source (or a header it pulls in) includes a header of a library that its
    target does not link, directly or through the libraries it links.

  check_layers.py --graph build/zu_link_graph.tsv --source . --layers docs/layers.md

Exit status 0 when the layering holds, 1 with one line per fault otherwise.
"""

import argparse
import os
import re
import sys
from collections import defaultdict

LIBRARY_TYPES = {"STATIC_LIBRARY", "SHARED_LIBRARY", "MODULE_LIBRARY", "OBJECT_LIBRARY", "INTERFACE_LIBRARY"}
CODE_SUFFIXES = (".c", ".cc", ".cpp", ".cxx", ".h", ".hh", ".hpp", ".hxx", ".inc")
TEST_SEGMENTS = {"tests", "bench", "fuzz"}
INCLUDE_LINE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
GENEX_WRAPPED = re.compile(r"^\$<(?:LINK_ONLY|BUILD_INTERFACE|BUILD_LOCAL_INTERFACE):(.*)>$")


class Target:
    def __init__(self, name, kind, folder, links, includes, sources):
        self.name = name
        self.kind = kind
        self.folder = folder
        self.links = links
        self.includes = includes
        self.sources = sources

    @property
    def is_library(self):
        return self.kind in LIBRARY_TYPES


def split_list(text):
    """A CMake list, with generator-expression wrappers removed and other expressions dropped."""
    items = []
    for item in text.split(";") if text else []:
        item = item.strip()
        match = GENEX_WRAPPED.match(item)
        if match:
            item = match.group(1)
        if not item or item.startswith("::@") or "$<" in item:
            continue
        items.append(item)
    return items


def read_graph(path):
    targets = {}
    with open(path, encoding="utf-8") as graph:
        for line in graph:
            fields = line.rstrip("\n").split("\t")
            if len(fields) != 7:
                continue
            name, kind, folder, links, includes, interface_includes, sources = fields
            folder = os.path.normpath(folder)
            resolved = [s if os.path.isabs(s) else os.path.join(folder, s) for s in split_list(sources)]
            targets[name] = Target(
                name,
                kind,
                folder,
                list(dict.fromkeys(split_list(links))),
                (split_list(includes), split_list(interface_includes)),
                [os.path.normpath(s) for s in resolved],
            )
    return targets


def read_bands(path):
    """Folder prefix -> band number, from the table rows of docs/layers.md: | 3 | `core/` | ..."""
    bands = {}
    row = re.compile(r"^\|\s*(\d+)\s*\|(.*?)\|")
    with open(path, encoding="utf-8") as layers:
        for line in layers:
            match = row.match(line)
            if not match:
                continue
            for folder in re.findall(r"`([^`]+)/`", match.group(2)):
                bands[folder.strip("/")] = int(match.group(1))
    return bands


BUILD_ROOTS = []  # build folders inside the source folder: their files count as outside it


def relative(path, root):
    """The path inside the source folder, or None outside it (or in a build folder)."""
    if any(path == b or path.startswith(b + os.sep) for b in BUILD_ROOTS):
        return None
    rel = os.path.relpath(path, root)
    return None if rel.startswith("..") else rel


def in_test_folder(folder):
    return bool(TEST_SEGMENTS & set(folder.split(os.sep)))


def library_folder(target, root):
    """Where a library's code lives: the common folder of its sources in the tree, else where it is made."""
    own = [relative(s, root) for s in target.sources]
    own = [os.path.dirname(s) for s in own if s is not None]
    if own:
        return os.path.commonpath(own) if len(own) > 1 else own[0]
    return relative(target.folder, root) or ""


def band_of(target, root, bands, top):
    folder = library_folder(target, root)
    if in_test_folder(folder):
        return top, folder
    best = None
    for prefix, band in bands.items():
        if folder == prefix or folder.startswith(prefix + os.sep):
            if best is None or len(prefix) > len(best[0]):
                best = (prefix, band)
    return (best[1] if best else None), folder


def closure(name, targets, cache):
    """Every project target a target links, directly or through the ones it links."""
    if name in cache:
        return cache[name]
    cache[name] = set()  # cycles are reported elsewhere
    seen = set()
    for link in targets[name].links:
        if link in targets and targets[link].is_library:
            seen.add(link)
            seen |= closure(link, targets, cache)
    cache[name] = seen
    return seen


def find_cycles(targets):
    """Strongly connected components of more than one library, or a library linking itself (Tarjan)."""
    libraries = [t for t in targets.values() if t.is_library]
    index, low, stack, on_stack, cycles = {}, {}, [], set(), []
    counter = [0]

    def visit(name):
        index[name] = low[name] = counter[0]
        counter[0] += 1
        stack.append(name)
        on_stack.add(name)
        for link in targets[name].links:
            if link not in targets or not targets[link].is_library:
                continue
            if link not in index:
                visit(link)
                low[name] = min(low[name], low[link])
            elif link in on_stack:
                low[name] = min(low[name], index[link])
        if low[name] == index[name]:
            component = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                component.append(member)
                if member == name:
                    break
            if len(component) > 1 or name in targets[name].links:
                cycles.append(sorted(component))

    sys.setrecursionlimit(10000)
    for library in libraries:
        if library.name not in index:
            visit(library.name)
    return cycles


def header_owners(targets, root):
    """Header file -> the library it belongs to.

    A header belongs to the library that lists it or compiles the source of the same name beside it; otherwise
    to the library with the most sources in its folder. A library of a test folder owns only the first kind: the
    other headers there are the tests' own helpers."""
    owners, by_stem, by_folder = {}, {}, defaultdict(lambda: defaultdict(int))
    for target in targets.values():
        if not target.is_library:
            continue
        for source in target.sources:
            rel = relative(source, root)
            if rel is None:
                continue
            if source.endswith((".h", ".hh", ".hpp", ".hxx", ".inc")):
                owners[source] = target.name
            by_stem.setdefault(os.path.splitext(source)[0], target.name)
            if not in_test_folder(os.path.dirname(rel)):
                by_folder[os.path.dirname(source)][target.name] += 1

    def owner(header):
        if header in owners:
            return owners[header]
        stem_owner = by_stem.get(os.path.splitext(header)[0])
        if stem_owner:
            return stem_owner
        counts = by_folder.get(os.path.dirname(header))
        if counts:
            return max(sorted(counts), key=lambda name: counts[name])
        return None

    return owner


def include_roots(target, targets, cache, root):
    roots = list(target.includes[0])
    for link in sorted(closure(target.name, targets, cache)):
        roots += targets[link].includes[1]
    roots += target.includes[1]
    return [os.path.normpath(r) for r in dict.fromkeys(roots)]


def resolve(include, quoted, including_file, roots):
    candidates = ([os.path.dirname(including_file)] if quoted else []) + roots
    for folder in candidates:
        path = os.path.normpath(os.path.join(folder, include))
        if os.path.isfile(path):
            return path
    return None


def includes_of(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as source:
            for line in source:
                match = INCLUDE_LINE.match(line)
                if match:
                    yield match.group(2), match.group(1) == '"'
    except OSError:
        return


def project_roots(targets, root):
    """Every include folder of any target inside the source folder."""
    roots = []
    for target in targets.values():
        for folder in target.includes[0] + target.includes[1]:
            folder = os.path.normpath(folder)
            if relative(folder, root) is not None:
                roots.append(folder)
    return list(dict.fromkeys(roots))


def check_includes(targets, root, owner, cache):
    faults = []
    everywhere = project_roots(targets, root)
    for target in sorted(targets.values(), key=lambda t: t.name):
        linked = closure(target.name, targets, cache) | {target.name}
        # A header found only through another target's include folders is still a project header: it compiles
        # wherever that folder is on the path, which is how upward includes go unnoticed by the compiler.
        roots = include_roots(target, targets, cache, root)
        roots += [r for r in everywhere if r not in roots]
        files = [s for s in target.sources if s.endswith(CODE_SUFFIXES) and relative(s, root) is not None]
        if target.is_library:
            files += sorted(h for h in owned_headers(target, root, owner) if h not in files)
        seen = set(files)
        while files:
            path = files.pop(0)
            for include, quoted in includes_of(path):
                header = resolve(include, quoted, path, roots)
                if header is None or relative(header, root) is None:
                    continue  # a system, third-party or generated header
                holder = owner(header)
                if holder is None:
                    if header not in seen:  # a header of no library (a test's helper): part of the target
                        seen.add(header)
                        files.append(header)
                    continue
                if holder not in linked:
                    faults.append(
                        f"{relative(path, root)} (target {target.name}) includes \"{include}\" of "
                        f"{holder}, which {target.name} does not link"
                    )
    return faults


def owned_headers(target, root, owner):
    """The headers in the folders of a library's sources that belong to it."""
    folders = {os.path.dirname(s) for s in target.sources if relative(s, root) is not None}
    headers = []
    for folder in sorted(folders):
        try:
            names = sorted(os.listdir(folder))
        except OSError:
            continue
        for name in names:
            path = os.path.join(folder, name)
            if name.endswith((".h", ".hh", ".hpp", ".hxx", ".inc")) and owner(path) == target.name:
                headers.append(path)
    return headers


def check_bands(targets, root, bands):
    faults, notes = [], []
    top = max(bands.values(), default=0) + 1
    placed = {}
    for target in targets.values():
        if target.is_library:
            placed[target.name] = band_of(target, root, bands, top)
    for name, (band, folder) in sorted(placed.items()):
        if band is None:
            notes.append(f"note: {name} ({folder or '.'}) is in no band of the layers page; only cycles and "
                         "includes are checked for it")
            continue
        for link in targets[name].links:
            if link not in placed or placed[link][0] is None:
                continue
            if placed[link][0] > band:
                faults.append(f"{name} ({folder}) links {link} ({placed[link][1]}), which lies above it")
    return faults, notes


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--graph", required=True, help="the graph cmake/layers.cmake writes")
    parser.add_argument("--source", required=True, help="the project's source folder")
    parser.add_argument("--layers", required=True, help="the page that lists the bands (docs/layers.md)")
    args = parser.parse_args(argv)

    root = os.path.normpath(os.path.abspath(args.source))
    BUILD_ROOTS.append(os.path.dirname(os.path.abspath(args.graph)))
    targets = read_graph(args.graph)
    if not any(t.is_library for t in targets.values()):
        print(f"check_layers: no libraries in {args.graph}", file=sys.stderr)
        return 1
    bands = read_bands(args.layers)
    if not bands:
        print(f"check_layers: no bands in {args.layers}", file=sys.stderr)
        return 1

    faults = [f"cycle among the libraries: {' <-> '.join(c)}" for c in find_cycles(targets)]
    band_faults, notes = check_bands(targets, root, bands)
    faults += band_faults
    cache = {}
    faults += check_includes(targets, root, header_owners(targets, root), cache)
    for note in notes:
        print(note)
    for fault in faults:
        print(f"layering: {fault}", file=sys.stderr)
    libraries = sum(1 for t in targets.values() if t.is_library)
    if faults:
        print(f"check_layers: {len(faults)} fault(s) in {libraries} libraries", file=sys.stderr)
        return 1
    print(f"check_layers: {libraries} libraries, no cycle, every link and include goes down")
    return 0


if __name__ == "__main__":
    sys.exit(main())
