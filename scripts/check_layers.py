#!/usr/bin/python3
"""Fails when a source file includes a header from a layer above its own.

The layers and their order are written once, in layers.txt at the root of the
tree (see the comments there).  Usage: check_layers.py [ROOT]  (default: the
folder above this script).  Prints one line per violation and exits 1 when
there is any, 0 otherwise.
"""

import fnmatch
import os
import re
import sys

SOURCE_EXTENSIONS = ('.h', '.hpp', '.cpp', '.cc', '.c')
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]')
MIRROR_FOLDERS = ('tests', 'bench')


def read_layers(root):
    """[(index, [pattern components]) ...] from layers.txt."""
    layers = []
    with open(os.path.join(root, 'layers.txt'), encoding='utf-8') as f:
        for line in f:
            text = line.split('#', 1)[0].split()
            if not text:
                continue
            layers.append([pattern.strip('/').split('/') for pattern in text])
    return layers


def layer_of_folder(layers, folder):
    """Index of the layer whose most specific pattern matches the folder
    (a path of components), or None."""
    best = None
    best_score = None
    for index, patterns in enumerate(layers):
        for pattern in patterns:
            if len(pattern) > len(folder):
                continue
            if not all(fnmatch.fnmatchcase(part, p) for part, p in zip(folder, pattern)):
                continue
            score = (len(pattern), sum('*' not in p for p in pattern))
            if best_score is None or score > best_score:
                best, best_score = index, score
    return best


def layer_of_file(layers, path):
    """(layer index or None, checked) for a path relative to the root.  Shared
    test helpers (directly in tests/ or bench/) are not checked."""
    parts = path.split('/')[:-1]
    if parts and parts[0] in MIRROR_FOLDERS:
        parts = parts[1:]
        if not parts:
            return None, False
        if parts[-1].endswith('_noalloc'):
            parts = parts[:-1] + [parts[-1][:-len('_noalloc')]]
    return layer_of_folder(layers, parts), True


def layer_name(layers, index):
    return ' '.join('/'.join(p) for p in layers[index])


def source_files(root):
    for folder, subfolders, files in os.walk(root):
        # Hidden folders and build trees (they hold generated sources).
        subfolders[:] = sorted(d for d in subfolders if not d.startswith('.') and
                               not os.path.exists(os.path.join(folder, d, 'CMakeCache.txt')))
        if folder == root:
            continue
        for name in sorted(files):
            if name.endswith(SOURCE_EXTENSIONS):
                yield os.path.relpath(os.path.join(folder, name), root).replace(os.sep, '/')


def resolve(root, path, header):
    """The tree file an include names (from the root, else next to the
    including file), or None for a header outside the tree."""
    for candidate in (header, os.path.join(os.path.dirname(path), header)):
        candidate = os.path.normpath(candidate).replace(os.sep, '/')
        if not candidate.startswith('../') and os.path.isfile(os.path.join(root, candidate)):
            return candidate
    return None


def check(root):
    layers = read_layers(root)
    problems = []
    for path in source_files(root):
        layer, checked = layer_of_file(layers, path)
        if not checked:
            continue
        if layer is None:
            problems.append('%s: its folder has no layer in layers.txt' % path)
            continue
        with open(os.path.join(root, path), encoding='utf-8', errors='replace') as f:
            for number, line in enumerate(f, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                header = resolve(root, path, match.group(1))
                if header is None:
                    continue
                header_layer, header_checked = layer_of_file(layers, header)
                if not header_checked or header_layer is None or header_layer <= layer:
                    continue
                problems.append('%s:%d: includes %s (layer %s) from below it (layer %s)' %
                                (path, number, header, layer_name(layers, header_layer),
                                 layer_name(layers, layer)))
    return problems


def main(argv):
    root = os.path.abspath(argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(__file__), '..'))
    problems = check(root)
    for problem in problems:
        print(problem)
    if problems:
        print('%d include(s) against the layer order of layers.txt' % len(problems))
        return 1
    print('Every include follows the layer order of layers.txt.')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
