#!/usr/bin/env python3
"""Checks that the program's folders keep the layers the map states.

Usage: check_layers.py SOURCE_ROOT [--objects DIR]...

The map (docs/ARCHITECTURE.md) holds a table "| folder | includes only |"
naming, for every production folder (those of ZORVA_SRC_DIRS in
CMakeLists.txt, and app/), the folders it may include.  The check walks the
production folders and applies two rules:

  order  every include between folders is one the table allows.  Every
         include form is read: "quoted" (beside the file first, then from
         the source root) and <angle-bracket> (from the source root, which
         lies on the include path);
  link   every routine or variable a folder's objects use is defined in the
         folder itself or in one it may include: a routine declared below
         and defined above (a link-time edge upward, without an include) is
         reported.  This rule reads the compiled objects (nm) under each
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

INCLUDE = re.compile(r'\s*#\s*include\s*([<"])([^>"]+)[>"]')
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
    for d in dirs:
        base = os.path.join(root, d)
        for dirpath, _, files in os.walk(base):
            for name in sorted(files):
                if name.endswith(('.cpp', '.h', '.hpp', '.cc', '.inc')):
                    yield os.path.relpath(os.path.join(dirpath, name), root).replace(os.sep, '/')


def include_target(root, path, form, inc, dirs):
    """The production folder an include reaches, or None (system headers)."""
    candidates = []
    if form == '"':
        candidates.append(os.path.join(os.path.dirname(path), inc))
    candidates.append(inc)
    for c in candidates:
        norm = os.path.normpath(c).replace(os.sep, '/')
        if os.path.exists(os.path.join(root, norm)):
            return folder_of(norm, dirs)
    # A header that does not exist names its folder all the same.
    return folder_of(os.path.normpath(inc).replace(os.sep, '/'), dirs)


def include_edges(root, dirs):
    """{(from folder, to folder): [file -> include, ...]} for includes between folders."""
    edges = collections.defaultdict(list)
    for path in source_files(root, dirs):
        src = folder_of(path, dirs)
        with open(os.path.join(root, path), encoding='utf-8', errors='replace') as f:
            for line in f:
                m = INCLUDE.match(line)
                if not m:
                    continue
                form, inc = m.group(1), m.group(2)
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


def link_edges(objdirs, dirs):
    """{(from folder, to folder): [file uses symbol (defined in file), ...]}."""
    objs = object_files(objdirs, dirs)
    if not objs:
        fail('no objects under ' + ', '.join(objdirs) + ' (build first)')
    where = {obj: (src, folder) for obj, src, folder in objs}
    paths = [o for o, _, _ in objs]
    defined = {}
    # Strong global definitions only: weak ones (inline routines, templates)
    # come from headers, whose includes the order rule already sees.
    for line in nm_lines(['--defined-only'], paths):
        m = re.match(r'(.*?):\s*[0-9a-fA-F]*\s+([A-Za-z])\s+(\S+)$', line)
        if m and m.group(2) in 'TDBRG':
            defined.setdefault(m.group(3), where[m.group(1)])
    uses = collections.defaultdict(list)
    for line in nm_lines(['-u'], paths):
        m = re.match(r'(.*?):\s+U\s+(\S+)$', line)
        if not m or m.group(2) not in defined:
            continue
        src, folder = where[m.group(1)]
        dsrc, dfolder = defined[m.group(2)]
        if dfolder != folder:
            uses[(folder, dfolder)].append((src, m.group(2), dsrc))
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
        for (a, b), uses in sorted(link_edges(objdirs, dirs).items()):
            if b not in allowed[a]:
                broken['link'].extend(f'link   {a} -> {b}  {e}' for e in uses)

    for rule in broken:
        for line in broken[rule]:
            print(line)
    print('broken: ' + ', '.join(f'{rule} {len(v)}' for rule, v in broken.items()))
    return 1 if any(broken.values()) else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
