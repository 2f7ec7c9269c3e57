#!/usr/bin/env python3
"""The "each file on its own" launcher (scripts/compile-alone) gives the answer the file
gives alone, whether or not it puts a precompiled header in front of it.

Usage: compile_alone_test.py <launcher> <compiler> <compiler flags...>
Each case is a small project in a folder of its own (the folder is the build folder the
launcher runs in, so its files are the project's own)."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

LAUNCHER, COMPILER, FLAGS = sys.argv[1], sys.argv[2], sys.argv[3:]
BUILD = tempfile.mkdtemp(prefix="compile-alone-")
FOLDERS = [BUILD]


def tearDownModule():
    for f in FOLDERS:
        shutil.rmtree(f, ignore_errors=True)


def folder():
    FOLDERS.append(tempfile.mkdtemp(prefix="compile-alone-"))
    return FOLDERS[-1]


def check(files, main, build=BUILD, extra=()):
    """Writes the files, runs the launcher on `main` as Ninja does; returns (code, errors,
    whether a precompiled header went in front)."""
    for name, text in files.items():
        path = os.path.join(build, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(text)
    out = os.path.join(build, main + ".o")
    env = dict(os.environ, TRAMONTA_ALONE_TRACE="1", CCACHE_DISABLE="1")
    r = subprocess.run([LAUNCHER, COMPILER, "-I", build] + FLAGS + list(extra)
                       + ["-MD", "-MT", out, "-MF", out + ".d", "-o", out,
                          "-c", os.path.join(build, main)],
                       cwd=build, env=env, capture_output=True, text=True)
    return r.returncode, r.stderr, "in front of" in r.stderr


class CompileAlone(unittest.TestCase):
    def test_a_file_that_compiles_alone_passes_with_the_base_in_front(self):
        code, err, base = check({
            "uno/Uno.h": "#pragma once\n// Uno\n#include <QString>\n#include <QList>\n"
                         "QString uno();\n",
            "uno/Uno.cpp": "/* Uno,\n   the first */\n#include \"Uno.h\"\n"
                           "QString uno() { return QList<QString>{QStringLiteral(\"1\")}.first(); }\n",
        }, "uno/Uno.cpp")
        self.assertEqual(code, 0, err)
        self.assertTrue(base, err)
        self.assertTrue(os.path.exists(os.path.join(BUILD, "uno/Uno.cpp.o")))

    def test_a_missing_include_fails_with_or_without_the_base(self):
        cases = {
            # The base goes in front, and the file still lacks <QDialog>.
            "base in front": ({"a/A.cpp": "#include <QString>\nQDialog *d;\n"}, "a/A.cpp", True),
            # A header of the project's declares something before its first include.
            "code before the first include": (
                {"b/B.h": "#pragma once\nstruct B { int n; };\n#include <QString>\n",
                 "b/B.cpp": "#include \"B.h\"\nQString b();\nQDialog *d;\n"}, "b/B.cpp", False),
            # A header that uses QString and includes it only after.
            "used before its include": (
                {"c/C.h": "#pragma once\nQString c();\n#include <QString>\n",
                 "c/C.cpp": "#include \"C.h\"\n"}, "c/C.cpp", False),
            # A macro set before Qt's headers changes what they declare.
            "macro before the base": (
                {"d/D.cpp": "#define QT_NO_CAST_FROM_ASCII\n#include <QString>\n"
                            "QString d() { return \"d\"; }\n"}, "d/D.cpp", False),
        }
        for name, (files, main, base_expected) in cases.items():
            with self.subTest(name):
                code, err, base = check(files, main)
                self.assertNotEqual(code, 0, err)
                self.assertEqual(base, base_expected, err)
                self.assertFalse(os.path.exists(os.path.join(BUILD, main + ".o")))

    def test_a_project_header_that_takes_a_library_name_keeps_the_base_out(self):
        # Qt's headers include <functional>; in this project that finds the project's own
        # file first, so the base made without the project's folders is not what the file
        # reads alone.
        code, err, base = check({
            "functional": "#error the project's own functional\n",
            "e/E.cpp": "#include <QString>\n",
        }, "e/E.cpp", folder())
        self.assertNotEqual(code, 0, err)
        self.assertFalse(base, err)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
