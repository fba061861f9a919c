#!/usr/bin/python3
"""A key is spelled in one place: its parameter table.

Collects every key that a parameter table declares (the key argument of the
TOVIX_PARAM... entry macros, and its written spelling and alias), then looks
through the sources for a second spelling of one of them:

  - in a writer: a text that ends in "=" ("Enabled Echo Cancellation   = ",
    "Channel%1 Active = "), or any text in a writer file (*_ini.cpp,
    *_ini_text.cpp, *_algstruct.cpp, *_sections.cpp);
  - a key handed to a function that looks a key up or pads it
    (iniParamValueText, iniParamFixedText, iniKeyPadding, iniParamKeyText,
    TovixAlgCoreParamTableFind);
  - a hand read of a declared key (TovixAlgCoreConfigGet...).

Texts are compared without blanks, a trailing "=", the prefix and with every
index ("%d", "%1") alike.  Writers name what they write by its address
(IniParamWriter), so none of them needs the key.

  check_key_spelling.py [ROOT]            fails (status 1) listing each repeat
  check_key_spelling.py --report [ROOT]   counts per file, status 0

Exceptions are listed in scripts/key_spelling_exceptions.txt, one per line:
"<file>: <text>  # reason".
"""

import os
import re
import sys

SOURCE_FOLDERS = ['core', 'io', 'app', 'ini', 'gui', 'plotter', 'connections', 'exo']
WRITER_FILE = re.compile(r'(_ini|_ini_text|_algstruct|_sections)\.cpp$')
ENTRY_MACRO = re.compile(r'\bTOVIX_PARAM(?:_ARRAY|_COLUMN|_MATRIX|_CUSTOM|_ARRAY_MEMBER|_PACKED_MEMBER|_CHILD|_CHILD_ARRAY)?\s*\(')
DECLARING_ATTRIBUTE = re.compile(r'\.(written|alsoWritten|alias)\s*\(\s*$')
OTHER_ATTRIBUTE = re.compile(r'\.(unit|describe|comment)\s*\(\s*$')
LOOKUP_CALL = re.compile(r'\b(iniParamValueText|iniParamFixedText|iniKeyPadding|iniParamKeyText|'
                         r'TovixAlgCoreParamTableFind|TovixAlgCoreConfigGet\w*)\s*\([^;]*$')
STRING = re.compile(r'"((?:[^"\\\n]|\\.)*)"')
COMMENT = re.compile(r'//[^\n]*|/\*.*?\*/', re.S)
# Too short or too common to tell a key from a word.
MIN_LENGTH = 4


def normalise(text):
    """The key as the reader sees it: no blanks, no prefix, indices alike."""
    t = text.replace('%p', '')
    t = re.sub(r'%[0-9]+|%d|%[0-9]*[a-z]', '#', t)
    t = re.sub(r'\\[rnt]', '', t)
    t = t.replace(' ', '').strip()
    t = t.rstrip('=').strip()
    return t


def strip_comments(text):
    # Keep line numbers: replace each comment by as many line breaks.
    return COMMENT.sub(lambda m: '\n' * m.group(0).count('\n'), text)


def source_files(root):
    for folder in SOURCE_FOLDERS:
        base = os.path.join(root, folder)
        for dirpath, dirnames, filenames in os.walk(base):
            dirnames[:] = sorted(d for d in dirnames if not d.startswith('.'))
            for name in sorted(filenames):
                if name.endswith(('.cpp', '.h')):
                    yield os.path.join(dirpath, name)


def macro_spans(text):
    """(start, end) of each entry macro's argument list."""
    for m in ENTRY_MACRO.finditer(text):
        depth = 0
        i = m.end() - 1
        while i < len(text):
            c = text[i]
            if c == '(':
                depth += 1
            elif c == ')':
                depth -= 1
                if depth == 0:
                    yield m.start(), i
                    break
            elif c == '"':
                j = STRING.match(text, i)
                if j:
                    i = j.end() - 1
            i += 1


def declared_keys(files_text):
    """Normalised key -> list of (file, line, spelling) that declare it."""
    keys = {}
    declaring_places = set()
    for path, text in files_text.items():
        for start, end in macro_spans(text):
            s = STRING.search(text, start, end)
            if s is None:
                continue
            declaring_places.add((path, s.start()))
            n = normalise(s.group(1))
            if n:
                keys.setdefault(n, []).append((path, text.count('\n', 0, s.start()) + 1, s.group(1)))
        for s in STRING.finditer(text):
            before = text[max(0, s.start() - 40):s.start()]
            if DECLARING_ATTRIBUTE.search(before):
                declaring_places.add((path, s.start()))
    return keys, declaring_places


def load_exceptions(root):
    exceptions = set()
    path = os.path.join(root, 'scripts', 'key_spelling_exceptions.txt')
    if os.path.exists(path):
        with open(path, encoding='utf-8') as f:
            for line in f:
                line = line.split('#', 1)[0].strip()
                if not line:
                    continue
                file_part, _, text = line.partition(': ')
                exceptions.add((file_part.strip(), text.strip()))
    return exceptions


def find_repeats(root):
    files_text = {}
    for path in source_files(root):
        with open(path, encoding='utf-8', errors='replace') as f:
            files_text[path] = strip_comments(f.read())
    keys, declaring = declared_keys(files_text)
    exceptions = load_exceptions(root)
    repeats = []
    for path, text in files_text.items():
        rel = os.path.relpath(path, root)
        writer_file = WRITER_FILE.search(path) is not None
        for s in STRING.finditer(text):
            if (path, s.start()) in declaring:
                continue
            literal = s.group(1)
            n = normalise(literal)
            if len(n) < MIN_LENGTH or n not in keys:
                continue
            before = text[max(0, s.start() - 200):s.start()]
            line_start = text.rfind('\n', 0, s.start()) + 1
            if OTHER_ATTRIBUTE.search(before) or DECLARING_ATTRIBUTE.search(before):
                continue
            # Inside an entry macro: a declaration of another table.
            if ENTRY_MACRO.search(text[line_start:s.start()]):
                continue
            ends_with_equals = literal.rstrip().endswith('=')
            in_lookup = LOOKUP_CALL.search(text[line_start:s.start()]) is not None
            if not (ends_with_equals or in_lookup or writer_file):
                continue
            if (rel, literal) in exceptions or (rel, literal.strip()) in exceptions:
                continue
            line = text.count('\n', 0, s.start()) + 1
            declared = keys[n][0]
            repeats.append((rel, line, literal, os.path.relpath(declared[0], root), declared[1]))
    return repeats


def main(argv):
    report = '--report' in argv
    args = [a for a in argv[1:] if not a.startswith('--')]
    root = os.path.abspath(args[0] if args else os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
    repeats = find_repeats(root)
    if report:
        counts = {}
        for r in repeats:
            counts[r[0]] = counts.get(r[0], 0) + 1
        for path, n in sorted(counts.items(), key=lambda kv: -kv[1]):
            print('%5d  %s' % (n, path))
        print('%d repeated key spellings in %d files' % (len(repeats), len(counts)))
        return 0
    for rel, line, literal, declared_file, declared_line in repeats:
        print('%s:%d: "%s" repeats the key declared at %s:%d' % (rel, line, literal, declared_file, declared_line))
    if repeats:
        print('%d repeated key spellings: name the value by its address (IniParamWriter) instead' % len(repeats))
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
