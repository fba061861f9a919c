#!/usr/bin/python3
"""Fails when a source file includes a header from a layer above its own, or
reaches into a sealed layer where it may not.

The layers and their order are written once, in layers.txt at the root of the
tree (see the comments there).  A line may end in marks in brackets:
[sealed] (its folders include none of each other's headers, and the layers
above include none of theirs, except in tests and benchmarks) and
[opens-sealed] (the layer may include headers of sealed layers below it).
Usage: check_layers.py [ROOT]  (default: the folder above this script).
Prints one line per violation and exits 1 when there is any, 0 otherwise.
"""

import fnmatch
import os
import re
import sys

SOURCE_EXTENSIONS = ('.h', '.hpp', '.cpp', '.cc', '.c')
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]')
MIRROR_FOLDERS = ('tests', 'bench')


MARKS = ('sealed', 'opens-sealed')


class Layer(object):
    def __init__(self, patterns, marks):
        self.patterns = patterns  # [[component, ...], ...]
        self.marks = marks        # set of MARKS


def read_layers(root):
    """[Layer, ...] from layers.txt, bottom-up."""
    layers = []
    with open(os.path.join(root, 'layers.txt'), encoding='utf-8') as f:
        for number, line in enumerate(f, 1):
            words = line.split('#', 1)[0].split()
            if not words:
                continue
            patterns = [w.strip('/').split('/') for w in words if not w.startswith('[')]
            marks = set(w.strip('[]') for w in words if w.startswith('['))
            unknown = marks - set(MARKS)
            if unknown:
                raise ValueError('layers.txt:%d: unknown mark %s' % (number, ', '.join(sorted(unknown))))
            layers.append(Layer(patterns, marks))
    return layers


def layer_of_folder(layers, folder):
    """(index of the layer whose most specific pattern matches the folder (a
    path of components), the folder's part the pattern matched), or
    (None, None)."""
    best = None
    best_score = None
    best_unit = None
    for index, layer in enumerate(layers):
        for pattern in layer.patterns:
            if len(pattern) > len(folder):
                continue
            if not all(fnmatch.fnmatchcase(part, p) for part, p in zip(folder, pattern)):
                continue
            score = (len(pattern), sum('*' not in p for p in pattern))
            if best_score is None or score > best_score:
                best, best_score, best_unit = index, score, tuple(folder[:len(pattern)])
    return best, best_unit


class Place(object):
    """Where a file sits: its layer (or None), the folder its layer's pattern
    matched (one family of a sealed line), whether it is checked at all, and
    whether it is a test or benchmark."""
    def __init__(self, layer, unit, checked, mirror):
        self.layer = layer
        self.unit = unit
        self.checked = checked
        self.mirror = mirror


def place_of_file(layers, path):
    """The Place of a path relative to the root.  Shared test helpers
    (directly in tests/ or bench/) are not checked."""
    parts = path.split('/')[:-1]
    mirror = bool(parts) and parts[0] in MIRROR_FOLDERS
    if mirror:
        parts = parts[1:]
        if not parts:
            return Place(None, None, False, True)
        if parts[-1].endswith('_noalloc'):
            parts = parts[:-1] + [parts[-1][:-len('_noalloc')]]
    layer, unit = layer_of_folder(layers, parts)
    return Place(layer, unit, True, mirror)


def layer_of_file(layers, path):
    """(layer index or None, checked) for a path relative to the root."""
    place = place_of_file(layers, path)
    return place.layer, place.checked


def layer_name(layers, index):
    return ' '.join('/'.join(p) for p in layers[index].patterns)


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


def include_problem(layers, path, number, place, header, target):
    """The report line for one include, or None when it is allowed."""
    if target.layer > place.layer:
        return '%s:%d: includes %s (layer %s) from below it (layer %s)' % (
            path, number, header, layer_name(layers, target.layer), layer_name(layers, place.layer))
    if 'sealed' not in layers[target.layer].marks:
        return None
    if target.layer == place.layer and target.unit != place.unit:
        return '%s:%d: includes %s of %s, another folder of the sealed layer %s' % (
            path, number, header, '/'.join(target.unit), layer_name(layers, target.layer))
    if target.layer < place.layer and not place.mirror and 'opens-sealed' not in layers[place.layer].marks:
        return '%s:%d: includes %s of the sealed layer %s from the layer %s above it' % (
            path, number, header, layer_name(layers, target.layer), layer_name(layers, place.layer))
    return None


def check(root):
    layers = read_layers(root)
    problems = []
    for path in source_files(root):
        place = place_of_file(layers, path)
        if not place.checked:
            continue
        if place.layer is None:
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
                target = place_of_file(layers, header)
                if not target.checked or target.layer is None:
                    continue
                problem = include_problem(layers, path, number, place, header, target)
                if problem:
                    problems.append(problem)
    return problems


def main(argv):
    root = os.path.abspath(argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(__file__), '..'))
    try:
        problems = check(root)
    except ValueError as error:
        print(error)
        return 1
    for problem in problems:
        print(problem)
    if problems:
        print('%d include(s) against the layer order of layers.txt' % len(problems))
        return 1
    print('Every include follows the layer order of layers.txt.')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
