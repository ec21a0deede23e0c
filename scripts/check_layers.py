#!/usr/bin/env python3
"""Checks that the program's folders keep the layers the map states.

Usage: check_layers.py SOURCE_ROOT [--objects DIR]...

The map (docs/ARCHITECTURE.md) holds a table "| folder | includes only |"
naming, for every production folder (those of ZORVA_SRC_DIRS in
CMakeLists.txt, and app/), the folders it may include.  The check walks the
production folders and applies two rules:

  order  every include between folders is one the table allows.  The
         text is read as the compiler reads it: lines joined at a
         backslash-newline, comments taken out (also between "#" and
         "include"), "%:" taken as "#"; every #include and #include_next
         is read, inside #if blocks too.  "quoted" is looked up beside the
         file first, then from the source root, <angle-bracket> from the
         source root (which lies on the include path); a header that does
         not exist names its folder all the same.  An include of a header
         of a folder of the tree that is no production folder (tests/,
         bench/) is a breach, and so is one whose name comes from a macro
         the file does not define as a "header" or <header>.  Every file in
         the production folders is read but for a few known kinds of text
         (.md, .txt, .py, .sh, .cmake);
  link   every routine or variable a folder's objects use (undefined, or a
         weak reference) is defined in the folder itself or in one it may
         include, weak definitions (inline routines, templates, their
         explicit instantiations, routines marked weak) counted with the
         strong ones: a use whose definitions all lie in folders the user
         may not include is reported (a link-time edge upward, without an
         include).  This rule reads the compiled objects (nm) under each
         --objects DIR, whose paths below DIR mirror the source tree
         (CMake's <target>.dir folders).

The table itself must name every production folder and contain no cycle.
Every breaking edge is printed with the file and the include or symbol; the
last line counts them per rule.  The exit status is 1 when any rule is
broken, 2 when the map or the objects cannot be read.
"""
import collections
import os
import re
import subprocess
import sys

DIRECTIVE = re.compile(r'\s*(?:#|%:)\s*(include(?:_next)?|define)\b\s*(.*)$')
QUOTED = re.compile(r'([<"])([^>"]+)[>"]')
NOT_SOURCE = ('.md', '.txt', '.py', '.sh', '.cmake')
LIBRARY_MACRO = re.compile(r'FT_\w+_H')
MAP = os.path.join('docs', 'ARCHITECTURE.md')
TABLE_HEAD = re.compile(r'\|\s*folder\s*\|\s*includes only\s*\|')
FOLDER = re.compile(r'`([A-Za-z0-9_/]+)/`')


def fail(msg):
    print('check_layers: ' + msg)
    sys.exit(2)


def production_folders(root):
    """The folders of ZORVA_SRC_DIRS in CMakeLists.txt, and app/."""
    text = open(os.path.join(root, 'CMakeLists.txt'), encoding='utf-8').read()
    m = re.search(r'set\(\s*ZORVA_SRC_DIRS\s+([^)]*)\)', text)
    if not m:
        fail('ZORVA_SRC_DIRS not found in CMakeLists.txt')
    dirs = m.group(1).split()
    dirs.append('app')
    return dirs


def map_table(root, dirs):
    """{folder: set of folders it may include}, read from the map's table."""
    path = os.path.join(root, MAP)
    if not os.path.exists(path):
        fail(f'{MAP} not found')
    allowed = {}
    in_table = False
    for line in open(path, encoding='utf-8'):
        if not in_table:
            in_table = bool(TABLE_HEAD.match(line.strip()))
            continue
        line = line.strip()
        if not line.startswith('|'):
            break
        cells = [c.strip() for c in line.strip('|').split('|')]
        if len(cells) < 2 or set(cells[0]) <= set('-: '):
            continue
        names = FOLDER.findall(cells[0])
        if len(names) != 1:
            fail(f'{MAP}: row without one folder: {line}')
        allowed[names[0]] = set(FOLDER.findall(cells[1]))
    if not allowed:
        fail(f'{MAP}: no table "| folder | includes only |"')
    for d in dirs:
        if d not in allowed:
            fail(f'{MAP}: the folder {d}/ has no row in the layers table')
    for d, below in allowed.items():
        for b in below:
            if b not in allowed:
                fail(f'{MAP}: {d}/ may include {b}/, which has no row')
    # The table must be an order: no folder may reach itself.
    for start in allowed:
        seen, todo = set(), list(allowed[start])
        while todo:
            b = todo.pop()
            if b == start:
                fail(f'{MAP}: the layers table has a cycle through {start}/')
            if b not in seen:
                seen.add(b)
                todo.extend(allowed[b])
    return allowed


def folder_of(path, dirs):
    """The production folder a path lies in (longest match), or None."""
    for d in sorted(dirs, key=len, reverse=True):
        if path.startswith(d + '/'):
            return d
    return None


def source_files(root, dirs):
    """Every file of the production folders but known kinds of text."""
    for d in dirs:
        base = os.path.join(root, d)
        for dirpath, _, files in os.walk(base):
            for name in sorted(files):
                if not name.endswith(NOT_SOURCE):
                    yield os.path.relpath(os.path.join(dirpath, name), root).replace(os.sep, '/')


def logical_lines(text):
    """The lines of TEXT as the compiler's directives see them: joined at a
    backslash-newline, comments replaced by a blank (string and character
    literals kept)."""
    text = text.replace('\\\r\n', '').replace('\\\n', '')
    out, i, n = [], 0, len(text)
    while i < n:
        c = text[i]
        if c == '/' and text.startswith('//', i):
            j = text.find('\n', i)
            i = n if j < 0 else j
        elif c == '/' and text.startswith('/*', i):
            j = text.find('*/', i + 2)
            # one blank, as the compiler has it before it reads directives
            # (a comment over several lines joins them)
            out.append(' ')
            i = n if j < 0 else j + 2
        elif c in '"\'' and not (c == "'" and i > 0 and text[i - 1].isalnum()):
            j = i + 1
            while j < n and text[j] != c and text[j] != '\n':
                j += 2 if text[j] == '\\' else 1
            out.append(text[i:j + 1])
            i = j + 1
        else:
            out.append(c)
            i += 1
    return ''.join(out).split('\n')


def defines_of(lines):
    """{name: replacement} of the object-like #defines in LINES."""
    defines = {}
    for line in lines:
        m = DIRECTIVE.match(line)
        if m and m.group(1) == 'define':
            d = re.match(r'([A-Za-z_]\w*)\s+(.*)$', m.group(2).strip())
            if d:
                defines[d.group(1)] = d.group(2).strip()
    return defines


def includes(text, tree_defines):
    """[(form, header)] of the file's includes.  A name from a macro is
    read through the file's #defines, then those of the tree's files; form
    '?' for one the tree does not define as a header, but for FreeType's
    header macros (FT_..._H, from <ft2build.h>), which reach no folder."""
    lines = logical_lines(text)
    defines = dict(tree_defines)
    defines.update(defines_of(lines))
    found = []
    for line in lines:
        m = DIRECTIVE.match(line)
        if not m or m.group(1) == 'define':
            continue
        rest = m.group(2).strip()
        seen = set()
        while re.fullmatch(r'[A-Za-z_]\w*', rest) and rest in defines and rest not in seen:
            seen.add(rest)
            rest = defines[rest]
        q = QUOTED.match(rest)
        if q:
            found.append((q.group(1), q.group(2)))
        elif not LIBRARY_MACRO.fullmatch(rest):
            found.append(('?', rest))
    return found


_OUTSIDE = {}


def outside_folders(root, dirs):
    """The top folders of the tree that hold no production folder."""
    if root not in _OUTSIDE:
        _OUTSIDE[root] = {e for e in os.listdir(root) if os.path.isdir(os.path.join(root, e))
                          and not e.startswith('.')
                          and not any(d == e or d.startswith(e + '/') for d in dirs)}
    return _OUTSIDE[root]


def include_target(root, path, form, inc, dirs):
    """The folder of the tree an include reaches: a production folder, or
    the top folder of the tree (tests, bench) that is none; None for a
    header outside the tree (system and library headers)."""
    outside = outside_folders(root, dirs)

    def folder(norm):
        f = folder_of(norm, dirs)
        if f:
            return f
        top = norm.split('/', 1)[0]
        return top if '/' in norm and top in outside else None

    candidates = []
    if form == '"':
        candidates.append(os.path.join(os.path.dirname(path), inc))
    candidates.append(inc)
    for c in candidates:
        norm = os.path.normpath(c).replace(os.sep, '/')
        if os.path.exists(os.path.join(root, norm)):
            return folder(norm)
    # A header that does not exist names its folder all the same.
    return folder(os.path.normpath(inc).replace(os.sep, '/'))


def include_edges(root, dirs):
    """{(from folder, to folder): [file -> include, ...]} for includes between
    folders; to folder '?' for an include through a macro not read."""
    edges = collections.defaultdict(list)
    texts = {}
    for path in source_files(root, dirs):
        with open(os.path.join(root, path), encoding='utf-8', errors='replace') as f:
            texts[path] = f.read()
    tree_defines = {}
    for text in texts.values():
        tree_defines.update(defines_of(logical_lines(text)))
    for path, text in texts.items():
        src = folder_of(path, dirs)
        for form, inc in includes(text, tree_defines):
            if form == '?':
                edges[(src, '?')].append(f'{path} -> {inc} (a macro the check cannot read)')
                continue
            tgt = include_target(root, path, form, inc, dirs)
            if tgt and tgt != src:
                shown = f'"{inc}"' if form == '"' else f'<{inc}>'
                edges[(src, tgt)].append(f'{path} -> {shown}')
    return edges


def object_files(objdirs, dirs):
    """[(object path, source path, folder)] of the objects under each DIR."""
    found = []
    for od in objdirs:
        for dirpath, _, files in os.walk(od):
            for name in sorted(files):
                if not name.endswith('.o'):
                    continue
                obj = os.path.join(dirpath, name)
                src = os.path.relpath(obj, od).replace(os.sep, '/')[:-2]
                folder = folder_of(src, dirs)
                if folder:
                    found.append((obj, src, folder))
    return found


def nm_lines(args, objs):
    """nm's lines "object: value type name" over every object (in batches)."""
    out = []
    for i in range(0, len(objs), 200):
        r = subprocess.run(['nm', '-A', *args, *objs[i:i + 200]], capture_output=True, text=True)
        if r.returncode != 0:
            fail('nm failed: ' + r.stderr.strip())
        out.extend(r.stdout.splitlines())
    return out


def demangle(names):
    try:
        r = subprocess.run(['c++filt'], input='\n'.join(names), capture_output=True, text=True)
        back = r.stdout.splitlines()
        if r.returncode == 0 and len(back) == len(names):
            return dict(zip(names, back))
    except OSError:
        pass
    return {n: n for n in names}


def link_edges(objdirs, dirs, allowed):
    """{(from folder, to folder): [file uses symbol (defined in file), ...]}:
    for each use, a definition in the user's folder or one it may include
    if there is one, else the first definition found."""
    objs = object_files(objdirs, dirs)
    if not objs:
        fail('no objects under ' + ', '.join(objdirs) + ' (build first)')
    where = {obj: (src, folder) for obj, src, folder in objs}
    paths = [o for o, _, _ in objs]
    defined = collections.defaultdict(list)
    # Every global definition, weak ones too (inline routines, templates and
    # their explicit instantiations, routines marked weak): a weak definition
    # above that a folder below uses is a link edge upward like a strong one.
    for line in nm_lines(['--defined-only'], paths):
        m = re.match(r'(.*?):\s*[0-9a-fA-F]*\s+([A-Za-z])\s+(\S+)$', line)
        if m and m.group(2) in 'TDBRGSCWVui':
            defined[m.group(3)].append(where[m.group(1)])
    uses = collections.defaultdict(list)
    for line in nm_lines(['-u'], paths):
        m = re.match(r'(.*?):\s+([Uwv])\s+(\S+)$', line)
        if not m or m.group(3) not in defined:
            continue
        src, folder = where[m.group(1)]
        defs = defined[m.group(3)]
        if any(f == folder for _, f in defs):
            continue
        ok = [d for d in defs if d[1] in allowed.get(folder, ())]
        dsrc, dfolder = (ok or defs)[0]
        uses[(folder, dfolder)].append((src, m.group(3), dsrc))
    names = demangle(sorted({s for v in uses.values() for _, s, _ in v}))
    return {k: [f'{src} uses {names[s]} (defined in {dsrc})' for src, s, dsrc in sorted(v)]
            for k, v in uses.items()}


def main(argv):
    args = argv[1:]
    objdirs = []
    while '--objects' in args:
        i = args.index('--objects')
        if i + 1 >= len(args):
            fail('--objects needs a folder')
        objdirs.append(args[i + 1])
        del args[i:i + 2]
    if len(args) != 1:
        print(__doc__)
        return 2
    root = args[0]
    dirs = production_folders(root)
    allowed = map_table(root, dirs)
    edges = include_edges(root, dirs)

    print('folder edges (includes):')
    for (a, b), incs in sorted(edges.items()):
        print(f'  {a} -> {b}: {len(incs)}')

    broken = {'order': [], 'link': []}
    for (a, b), incs in sorted(edges.items()):
        if b not in allowed[a]:
            broken['order'].extend(f'order  {a} -> {b}  {e}' for e in incs)
    if objdirs:
        for (a, b), uses in sorted(link_edges(objdirs, dirs, allowed).items()):
            if b not in allowed[a]:
                broken['link'].extend(f'link   {a} -> {b}  {e}' for e in uses)

    for rule in broken:
        for line in broken[rule]:
            print(line)
    print('broken: ' + ', '.join(f'{rule} {len(v)}' for rule, v in broken.items()))
    return 1 if any(broken.values()) else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
