#!/usr/bin/env python3
"""Tests of scripts/check_layers.py: the project as configured passes, and each kind of fault planted in a copy
of the project (or in a small scratch project) makes the check fail with a line that names it.

  check_layers_test.py --graph build/zu_link_graph.tsv --source .
"""

import argparse
import contextlib
import io
import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import check_layers  # noqa: E402

ARGS = None
LAYERS = """| band | folder | libraries | uses |
|---|---|---|---|
| 1 | `platform/` | | |
| 3 | `core/` | | |
| 5 | `ui/` | | |
"""


def run_check(graph, source, layers):
    """The check's exit status and its printed lines."""
    out, err = io.StringIO(), io.StringIO()
    check_layers.BUILD_ROOTS.clear()
    with contextlib.redirect_stdout(out), contextlib.redirect_stderr(err):
        status = check_layers.main(["--graph", graph, "--source", source, "--layers", layers])
    return status, out.getvalue() + err.getvalue()


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as out:
        out.write(text)


class ScratchProject(unittest.TestCase):
    """Three libraries: zu_tasks (platform/tasks), zu_engine on it (platform/engine), zu_core on the engine."""

    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="check-layers-")
        self.addCleanup(shutil.rmtree, self.root)
        self.files = {
            "platform/tasks/task.h": "#pragma once\n",
            "platform/tasks/task.cpp": '#include "tasks/task.h"\n',
            "platform/engine/engine.h": '#pragma once\n#include "tasks/task.h"\n',
            "platform/engine/engine.cpp": '#include "engine/engine.h"\n#include <vector>\n',
            "core/logger.h": '#pragma once\n#include "engine/engine.h"\n',
            "core/logger.cpp": '#include "core/logger.h"\n#include "tasks/task.h"\n',
            "core/tests/helper.h": '#include "core/logger.h"\n',
            "core/tests/logger_test.cpp": '#include "helper.h"\n',
            "ui/widget.cpp": '#include "core/logger.h"\n',
        }
        self.links = {"zu_tasks": [], "zu_engine": ["zu_tasks"], "zu_core": ["zu_engine"], "zu_ui": ["zu_core"],
                      "core_test": ["zu_core"]}
        self.layers = os.path.join(self.root, "layers.md")
        write(self.layers, LAYERS)

    def check(self):
        for name, text in self.files.items():
            write(os.path.join(self.root, name), text)
        platform = os.path.join(self.root, "platform")
        rows = [
            ("zu_tasks", "STATIC_LIBRARY", "platform/tasks", platform, ["task.cpp"]),
            ("zu_engine", "STATIC_LIBRARY", "platform/engine", platform, ["engine.cpp"]),
            ("zu_core", "STATIC_LIBRARY", "core", self.root, ["logger.cpp"]),
            ("zu_ui", "STATIC_LIBRARY", "ui", self.root, ["widget.cpp"]),
            ("core_test", "EXECUTABLE", "core/tests", "", ["logger_test.cpp"]),
        ]
        graph = os.path.join(self.root, "build", "zu_link_graph.tsv")
        lines = []
        for name, kind, folder, include, sources in rows:
            lines.append("\t".join([name, kind, os.path.join(self.root, folder), ";".join(self.links[name]),
                                    include, include, ";".join(sources)]))
        write(graph, "\n".join(lines) + "\n")
        return run_check(graph, self.root, self.layers)

    def test_a_clean_project_passes_with_transitive_includes(self):
        status, output = self.check()
        self.assertEqual(status, 0, output)

    def test_an_upward_include_fails(self):
        self.files["platform/engine/engine.cpp"] += '#include "core/logger.h"\n'
        status, output = self.check()
        self.assertEqual(status, 1, output)
        self.assertIn('platform/engine/engine.cpp (target zu_engine) includes "core/logger.h" of zu_core, which '
                      "zu_engine does not link", output)

    def test_an_upward_include_in_a_header_fails(self):
        self.files["platform/tasks/task.h"] += '#include "engine/engine.h"\n'
        status, output = self.check()
        self.assertEqual(status, 1, output)
        self.assertIn('platform/tasks/task.h (target zu_tasks) includes "engine/engine.h" of zu_engine', output)

    def test_a_test_helper_counts_as_part_of_its_test(self):
        self.files["core/tests/helper.h"] += '#include "ui/widget.h"\n'
        self.files["ui/widget.h"] = "#pragma once\n"
        status, output = self.check()
        self.assertEqual(status, 1, output)
        self.assertIn('core/tests/helper.h (target core_test) includes "ui/widget.h" of zu_ui', output)

    def test_a_cycle_fails(self):
        self.links["zu_engine"].append("zu_core")
        status, output = self.check()
        self.assertEqual(status, 1, output)
        self.assertIn("cycle among the libraries: zu_core <-> zu_engine", output)

    def test_a_link_to_a_higher_band_fails(self):
        self.links["zu_engine"].append("zu_ui")
        self.links["zu_ui"] = []
        self.files["ui/widget.cpp"] = ""
        status, output = self.check()
        self.assertEqual(status, 1, output)
        self.assertIn("zu_engine (platform/engine) links zu_ui (ui), which lies above it", output)


class TheProject(unittest.TestCase):
    """The project's own graph and sources."""

    def setUp(self):
        self.source = os.path.abspath(ARGS.source)
        self.layers = os.path.join(self.source, "docs", "layers.md")
        with open(ARGS.graph, encoding="utf-8") as graph:
            self.graph = graph.read()

    def copy(self):
        """A copy of the source folders the graph names, and the graph pointed at it."""
        root = tempfile.mkdtemp(prefix="check-layers-project-")
        self.addCleanup(shutil.rmtree, root)
        build = os.path.dirname(os.path.abspath(ARGS.graph))
        ignore = shutil.ignore_patterns(".git", os.path.basename(build), "build*")
        for entry in os.listdir(self.source):
            path = os.path.join(self.source, entry)
            # Build folders (build, build-san, ...) stay behind: copying one fills the disk.
            if os.path.isdir(path) and entry != ".git" and not entry.startswith("build") and \
                    os.path.abspath(path) != build:
                shutil.copytree(path, os.path.join(root, entry), ignore=ignore, symlinks=True)
        graph = os.path.join(root, "build", "zu_link_graph.tsv")
        write(graph, self.graph.replace(self.source + "/", root + "/"))
        return root, graph

    def test_the_project_passes(self):
        status, output = run_check(ARGS.graph, self.source, self.layers)
        self.assertEqual(status, 0, output)

    def test_a_planted_upward_include_in_the_engine_fails(self):
        root, graph = self.copy()
        header = os.path.join(root, "platform", "engine", "object.h")
        with open(header, "a", encoding="utf-8") as out:
            out.write('\n#include "core/zu_logger.h"\n')
        status, output = run_check(graph, root, os.path.join(root, "docs", "layers.md"))
        self.assertEqual(status, 1, output)
        self.assertIn('platform/engine/object.h (target zu_engine) includes "core/zu_logger.h" of zu_core', output)

    def test_the_old_cycles_would_fail(self):
        for library, back in (("zu_core", "zu_ui"), ("zu_script", "zu_launch")):
            with self.subTest(library=library):
                lines = []
                for line in self.graph.splitlines():
                    fields = line.split("\t")
                    if fields[0] == library:
                        fields[3] += ";" + back
                    lines.append("\t".join(fields))
                folder = tempfile.mkdtemp(prefix="check-layers-graph-")
                self.addCleanup(shutil.rmtree, folder)
                graph = os.path.join(folder, "zu_link_graph.tsv")
                write(graph, "\n".join(lines) + "\n")
                status, output = run_check(graph, self.source, self.layers)
                self.assertEqual(status, 1, output)
                self.assertIn("cycle among the libraries: " + " <-> ".join(sorted([library, back])), output)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--graph", required=True)
    parser.add_argument("--source", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
