#!/usr/bin/env python3
"""The layering check (scripts/check_layers.py) on small fixture trees.

Each case builds a tree of four folders (base <- low <- mid <- top, with
`side` beside `low`), a map with their layers table and one breach; the
check must fail on that breach, name it, and pass on the tree without it.
The link cases compile the fixture with the C++ compiler (CXX, else c++).

Usage: test_check_layers.py [SOURCE_ROOT]
"""
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(HERE))
CHECK = os.path.join(ROOT, 'scripts', 'check_layers.py')
CXX = os.environ.get('CXX', 'c++')

CMAKE = 'set(ZORVA_SRC_DIRS base low side mid top)\n'
MAP = '''# Map

| folder | includes only |
|---|---|
| `base/` | nothing |
| `low/` | `base/` |
| `side/` | `base/` |
| `mid/` | `low/`, `side/`, `base/` |
| `top/` | `mid/`, `low/`, `side/`, `base/` |
| `app/` | `top/`, `mid/`, `low/`, `side/`, `base/` |

Text after the table.
'''

# A tree that keeps the layers: each folder includes and calls those below.
CLEAN = {
    'base/b.h': '#pragma once\nint baseValue();\n',
    'base/b.cpp': '#include "base/b.h"\nint baseValue() { return 1; }\n',
    'low/l.h': '#pragma once\n#include "base/b.h"\nint lowValue();\n',
    'low/l.cpp': '#include "low/l.h"\n#include <cstdio>\nint lowValue() { return baseValue() + 1; }\n',
    'side/s.h': '#pragma once\nint sideValue();\n',
    'side/s.cpp': '#include <base/b.h>\n#include "side/s.h"\nint sideValue() { return baseValue(); }\n',
    'mid/m.h': '#pragma once\nint midValue();\n',
    'mid/m.cpp': '#include "mid/m.h"\n#include "../low/l.h"\n#include "side/s.h"\n'
                 'int midValue() { return lowValue() + sideValue(); }\n',
    'top/t.h': '#pragma once\nint topValue();\n',
    'top/t.cpp': '#include "top/t.h"\n#include "mid/m.h"\nint topValue() { return midValue(); }\n',
    'app/main.cpp': '#include "top/t.h"\nint main() { return topValue(); }\n',
}


class LayerCheck(unittest.TestCase):
    def tree(self, files, compile_objects=False, map_text=MAP):
        """Writes CLEAN updated with FILES (None deletes); returns the check's (code, output)."""
        tmp = tempfile.TemporaryDirectory()
        self.addCleanup(tmp.cleanup)
        root = os.path.join(tmp.name, 'src')
        content = dict(CLEAN)
        content.update(files)
        content['CMakeLists.txt'] = CMAKE
        if map_text is not None:
            content['docs/ARCHITECTURE.md'] = map_text
        for rel, text in content.items():
            if text is None:
                continue
            path = os.path.join(root, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, 'w', encoding='utf-8') as f:
                f.write(text)
        args = [sys.executable, CHECK, root]
        if compile_objects:
            objdir = os.path.join(tmp.name, 'obj')
            for rel, text in content.items():
                if text is None or not rel.endswith('.cpp'):
                    continue
                obj = os.path.join(objdir, rel + '.o')
                os.makedirs(os.path.dirname(obj), exist_ok=True)
                subprocess.run([CXX, '-std=c++17', '-c', '-I', root, os.path.join(root, rel), '-o', obj],
                               check=True)
            args += ['--objects', objdir]
        r = subprocess.run(args, capture_output=True, text=True)
        return r.returncode, r.stdout + r.stderr

    def test_clean_tree_passes(self):
        code, out = self.tree({}, compile_objects=True)
        self.assertEqual(code, 0, out)
        self.assertIn('broken: order 0, link 0', out)

    def test_includes_against_the_order_fail_in_every_form(self):
        # (file, its text, the include the check must name)
        cases = [
            ('low/up.cpp', '#include <top/t.h>\nint up() { return topValue(); }\n', 'low/up.cpp -> <top/t.h>'),
            ('low/up.cpp', '#  include "mid/m.h"\n', 'low/up.cpp -> "mid/m.h"'),
            ('low/up.cpp', '#include "../mid/m.h"\n', 'low/up.cpp -> "../mid/m.h"'),
            ('base/up.h', '#pragma once\n#include <low/l.h>\n', 'base/up.h -> <low/l.h>'),
            # beside each other: neither may include the other
            ('side/x.cpp', '#include "low/l.h"\n', 'side/x.cpp -> "low/l.h"'),
            ('low/x.cpp', '#include <side/s.h>\n', 'low/x.cpp -> <side/s.h>'),
            # a header that does not exist still names its folder
            ('mid/x.cpp', '#include <top/gone.h>\n', 'mid/x.cpp -> <top/gone.h>'),
            # the name from a macro of the file or of another file of the tree
            ('low/up.cpp', '#define UP_HEADER "top/t.h"\n#include UP_HEADER\n', 'low/up.cpp -> "top/t.h"'),
            ('low/up.cpp', '#include "low/l.h"\n#include MID_HEADER\n', 'low/up.cpp -> <mid/m.h>'),
            # a macro the check cannot read is refused
            ('low/up.cpp', '#include SOME_HEADER\n', 'low/up.cpp -> SOME_HEADER (a macro the check cannot read)'),
            # the digraph, comments between # and include, lines split
            ('low/up.cpp', '%:include "top/t.h"\n', 'low/up.cpp -> "top/t.h"'),
            ('low/up.cpp', '  %: include <top/t.h>\n', 'low/up.cpp -> <top/t.h>'),
            ('low/up.cpp', '#/* a comment */include "top/t.h"\n', 'low/up.cpp -> "top/t.h"'),
            ('low/up.cpp', '/* a comment\n over lines */ # /* and\n another */ include "top/t.h"\n',
             'low/up.cpp -> "top/t.h"'),
            ('low/up.cpp', '#include \\\n"top/t.h"\n', 'low/up.cpp -> "top/t.h"'),
            ('low/up.cpp', '#inc\\\nlude <top/t.h>\n', 'low/up.cpp -> <top/t.h>'),
            ('low/up.cpp', '#include_next <top/t.h>\n', 'low/up.cpp -> <top/t.h>'),
            # a header of the tests or the benchmarks, from a production folder
            ('base/x.cpp', '#include "tests/fix.h"\n', 'base/x.cpp -> "tests/fix.h"'),
            ('base/x.cpp', '#include "../bench/b.h"\n', 'base/x.cpp -> "../bench/b.h"'),
            ('base/x.cpp', '#include <tests/gone.h>\n', 'base/x.cpp -> <tests/gone.h>'),
            # headers of any ending, or none
            ('base/up.hh', '#pragma once\n#include "top/t.h"\n', 'base/up.hh -> "top/t.h"'),
            ('base/up', '#include <top/t.h>\n', 'base/up -> <top/t.h>'),
            ('base/up.ipp', '#include <top/t.h>\n', 'base/up.ipp -> <top/t.h>'),
        ]
        around = {'tests/fix.h': '#pragma once\n', 'bench/b.h': '#pragma once\n',
                  'mid/names.h': '#pragma once\n#define MID_HEADER <mid/m.h>\n'}
        for rel, text, named in cases:
            with self.subTest(file=rel, include=named):
                code, out = self.tree({rel: text, **around})
                self.assertEqual(code, 1, out)
                self.assertIn(named, out)
                self.assertIn('broken: order 1, link 0', out)

    def test_system_headers_and_comments_are_not_edges(self):
        code, out = self.tree({'base/x.cpp': '#include <vector>\n#include <sys/stat.h>\n'
                                             '// #include "top/t.h"\n'
                                             '/* #include "top/t.h"\n#include "mid/m.h" */\n'
                                             '// a comment going on \\\n#include "top/t.h"\n'
                                             'const char* s = "#include \\"top/t.h\\"";\n'
                                             '#include <ft2build.h>\n#include FT_FREETYPE_H\n',
                               'base/notes.md': '#include "top/t.h"\n'})
        self.assertEqual(code, 0, out)

    def test_routine_defined_above_and_called_below_fails(self):
        # Declared in low/, called in low/, defined in top/: no include points up.
        files = {
            'low/hook.h': '#pragma once\nbool lowHook();\n',
            'low/user.cpp': '#include "low/hook.h"\nint lowUser() { return lowHook() ? 1 : 2; }\n',
            'top/hookdef.cpp': '#include "low/hook.h"\nbool lowHook() { return true; }\n',
        }
        code, out = self.tree(files, compile_objects=True)
        self.assertEqual(code, 1, out)
        self.assertIn('link   low -> top  low/user.cpp uses lowHook() (defined in top/hookdef.cpp)', out)
        self.assertIn('broken: order 0, link 1', out)
        # A variable declared below and defined above is the same breach.
        files = {
            'base/state.h': '#pragma once\nextern int gState;\n',
            'base/reader.cpp': '#include "base/state.h"\nint readState() { return gState; }\n',
            'mid/state.cpp': '#include "base/state.h"\nint gState = 3;\n',
        }
        code, out = self.tree(files, compile_objects=True)
        self.assertEqual(code, 1, out)
        self.assertIn('base/reader.cpp uses gState (defined in mid/state.cpp)', out)
        # A weak definition above, or an explicit instantiation above of a
        # template declared below, is the same breach.
        files = {
            'low/hook.h': '#pragma once\nbool lowHook();\n',
            'low/user.cpp': '#include "low/hook.h"\nint lowUser() { return lowHook() ? 1 : 2; }\n',
            'top/hookdef.cpp': '#include "low/hook.h"\n__attribute__((weak)) bool lowHook() { return true; }\n',
        }
        code, out = self.tree(files, compile_objects=True)
        self.assertEqual(code, 1, out)
        self.assertIn('link   low -> top  low/user.cpp uses lowHook() (defined in top/hookdef.cpp)', out)
        files = {
            'low/twice.h': '#pragma once\ntemplate <class T> T lowTwice(T t);\n'
                           'extern template int lowTwice<int>(int);\n',
            'low/user.cpp': '#include "low/twice.h"\nint lowUser() { return lowTwice(3); }\n',
            'top/inst.cpp': '#include "low/twice.h"\ntemplate <class T> T lowTwice(T t) { return t + t; }\n'
                            'template int lowTwice<int>(int);\n',
        }
        code, out = self.tree(files, compile_objects=True)
        self.assertEqual(code, 1, out)
        self.assertIn('low/user.cpp uses int lowTwice<int>(int) (defined in top/inst.cpp)', out)
        self.assertIn('broken: order 0, link 1', out)
        # An inline routine of a header below, emitted in objects above and
        # below, passes.
        files = {
            'low/inl.h': '#pragma once\ninline int __attribute__((noinline)) lowInl(int x) { return x + 1; }\n',
            'low/inluse.cpp': '#include "low/inl.h"\nint lowInlUse() { return lowInl(1); }\n',
            'top/inluse.cpp': '#include "low/inl.h"\nint topInlUse() { return lowInl(2); }\n',
        }
        code, out = self.tree(files, compile_objects=True)
        self.assertEqual(code, 0, out)
        # The same routine installed through a setter below passes.
        files = {
            'low/hook.h': '#pragma once\nvoid setLowHook(bool (*h)());\nbool lowAsk();\n',
            'low/hook.cpp': '#include "low/hook.h"\nstatic bool (*g)() = nullptr;\n'
                            'void setLowHook(bool (*h)()) { g = h; }\nbool lowAsk() { return g && g(); }\n',
            'top/hookdef.cpp': '#include "low/hook.h"\nstatic bool answer() { return true; }\n'
                               'void installTop() { setLowHook(answer); }\n',
        }
        code, out = self.tree(files, compile_objects=True)
        self.assertEqual(code, 0, out)

    def test_a_map_that_cannot_be_read_stops_the_check(self):
        cases = [
            (None, 'docs/ARCHITECTURE.md not found'),
            ('# Map\nno table\n', 'no table'),
            (MAP.replace("| `side/` | `base/` |\n", ''), 'side/ has no row'),
            (MAP.replace("| `base/` | nothing |", "| `base/` | `top/` |"), 'cycle'),
        ]
        for text, said in cases:
            with self.subTest(said=said):
                code, out = self.tree({}, map_text=text)
                self.assertEqual(code, 2, out)
                self.assertIn(said, out)

    def test_objects_missing_stop_the_check(self):
        tmp = tempfile.TemporaryDirectory()
        self.addCleanup(tmp.cleanup)
        code, out = self.tree({})
        self.assertEqual(code, 0, out)
        r = subprocess.run([sys.executable, CHECK, ROOT, '--objects', tmp.name], capture_output=True,
                           text=True)
        self.assertEqual(r.returncode, 2, r.stdout)
        self.assertIn('no objects', r.stdout)


if __name__ == '__main__':
    unittest.main(argv=sys.argv[:1])
