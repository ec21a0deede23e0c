#!/usr/bin/env python3
"""Checks that the includes between the program's folders keep the layers.

Usage: check_layers.py SOURCE_ROOT

Walks the production folders (those the library is built from, listed in
ZORVA_SRC_DIRS of CMakeLists.txt, and app/), collects the `#include "..."`
edges between folders and applies two rules:

  cycle  no cycle between folders: every edge of a strongly connected set
         of two or more folders is reported;
  top    no file of spectra/, physics/ or fitting/ includes a header of the
         shell's top (shell/).

Every breaking edge is printed with the file and the include; the last line
counts them per rule. The exit status is 1 when any rule is broken.
"""
import collections
import os
import re
import sys

# Folders below the shell's top that must never include it.
LOWER = ('spectra', 'physics', 'fitting')
TOP = 'shell'

INCLUDE = re.compile(r'\s*#\s*include\s+"([^"]+)"')


def production_folders(root):
    """The folders of ZORVA_SRC_DIRS in CMakeLists.txt, and app/."""
    text = open(os.path.join(root, 'CMakeLists.txt'), encoding='utf-8').read()
    m = re.search(r'set\(\s*ZORVA_SRC_DIRS\s+([^)]*)\)', text)
    if not m:
        sys.exit('check_layers: ZORVA_SRC_DIRS not found in CMakeLists.txt')
    dirs = m.group(1).split()
    dirs.append('app')
    return dirs


def folder_of(path, dirs):
    """The production folder a path lies in (longest match), or None."""
    for d in sorted(dirs, key=len, reverse=True):
        if path.startswith(d + '/'):
            return d
    return None


def collect_edges(root, dirs):
    """{(from folder, to folder): [file -> include, ...]} for edges between folders."""
    edges = collections.defaultdict(list)
    for d in dirs:
        base = os.path.join(root, d)
        for dirpath, _, files in os.walk(base):
            for name in sorted(files):
                if not name.endswith(('.cpp', '.h')):
                    continue
                path = os.path.relpath(os.path.join(dirpath, name), root).replace(os.sep, '/')
                src = folder_of(path, dirs)
                with open(os.path.join(root, path), encoding='utf-8', errors='replace') as f:
                    for line in f:
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        inc = m.group(1)
                        beside = os.path.normpath(os.path.join(os.path.dirname(path), inc)).replace(os.sep, '/')
                        tgt = folder_of(beside, dirs) if os.path.exists(os.path.join(root, beside)) \
                            else folder_of(inc, dirs)
                        if tgt and tgt != src:
                            edges[(src, tgt)].append(f'{path} -> {inc}')
    return edges


def cyclic_sets(nodes, graph):
    """Strongly connected sets of two or more folders (Tarjan)."""
    index, low, stack, on_stack, result = {}, {}, [], set(), []
    counter = [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        for w in sorted(graph[v]):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            comp = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                comp.append(w)
                if w == v:
                    break
            if len(comp) > 1:
                result.append(set(comp))

    for v in sorted(nodes):
        if v not in index:
            visit(v)
    return result


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    root = sys.argv[1]
    dirs = production_folders(root)
    edges = collect_edges(root, dirs)
    graph = collections.defaultdict(set)
    for (a, b) in edges:
        graph[a].add(b)

    print('folder edges (includes):')
    for (a, b), incs in sorted(edges.items()):
        print(f'  {a} -> {b}: {len(incs)}')

    broken = {'cycle': [], 'top': []}
    for comp in cyclic_sets(dirs, graph):
        print('cycle between folders: ' + ', '.join(sorted(comp)))
        # The pairs with the fewest includes first: usually the ones to mend.
        inside = sorted(((a, b) for (a, b) in edges if a in comp and b in comp),
                        key=lambda ab: (len(edges[ab]), ab))
        for (a, b) in inside:
            print(f'  in the cycle: {a} -> {b}: {len(edges[(a, b)])}')
        for (a, b) in inside:
            broken['cycle'].extend(f'cycle  {a} -> {b}  {e}' for e in edges[(a, b)])
    for low in LOWER:
        broken['top'].extend(f'top    {e}' for e in edges.get((low, TOP), []))

    for rule in broken:
        for line in broken[rule]:
            print(line)
    print('broken: ' + ', '.join(f'{rule} {len(v)}' for rule, v in broken.items()))
    return 1 if any(broken.values()) else 0


if __name__ == '__main__':
    sys.exit(main())
