#!/usr/bin/python3
"""A key is spelled in one place: its parameter table.

Collects every key that a parameter table declares (the key argument of the
TOVIX_PARAM... entry macros, also where a macro of the file wraps them and
pieces the key together from a stem, "fStdMic" "%dPosX", or builds the entry
itself with TovixAlgCoreParamEntry(...); and its written spelling and alias),
then looks through the sources for a second spelling of one of them:

  - in a writer: a text that ends in "=" ("Enabled Echo Cancellation   = ",
    "Channel%1 Active = "), or any text in a writer file (*_ini.cpp,
    *_ini_text.cpp, *_algstruct.cpp, *_sections.cpp);
  - a key handed to a function that looks a key up or pads it
    (iniParamValueText, iniParamFixedText, iniKeyPadding, iniParamKeyText,
    TovixAlgCoreParamTableFind);
  - a hand read of a declared key (TovixAlgCoreConfigGet...);
  - a text with blanks inside that is a key once the reader has removed
    them ("iNum Rows");
  - a writer's text that spells another module's key after its owner's
    prefix ("Postproc Limiter MaxInputScale = ", the cubic limiter's
    "MaxInputScale" under "PostprocLimiter"); writers listed in
    scripts/key_spelling_prefixed_pending.txt are counted in --report only;
  - the run switch of an ICC part, "Active%p" read for each part by name
    (readSwitch(psConfig, "Postproc", ...)): "Active Postproc = " written
    by hand repeats the key "ActivePostproc";
  - a key pieced together from texts and variable parts with "+"
    (stem + "PosX = ", "iNum SeatsInRow " + QString::number(r) + " = ",
    QStringLiteral("%1PosX").arg(stem)) in one of the places above: each
    variable part stands for any text, so "#PosX" is the key "fStdMic%dPosX".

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
ENTRY_MACRO = re.compile(r'\bTOVIX_PARAM(?:_ARRAY|_COLUMN|_MATRIX|_MATRIX_CUSTOM|_CUSTOM|_ARRAY_MEMBER|_PACKED_MEMBER|'
                         r'_CHILD|_CHILD_ARRAY|_ITEMS|_ITEMS_CUSTOM|_ITEMS_AT|_TEXTS|_TEXT_MATRIX)?\s*\(')
# An entry built without the entry macros, as a macro of the file may build
# it ("TovixAlgCoreParamEntry(tovix_param_detail::make<...>(key, ...))").
ENTRY_BUILDER = re.compile(r'\bTovixAlgCoreParamEntry\s*\(')
# A macro of the file that wraps an entry macro: "#define NAME(a, b) ...".
WRAPPER_DEFINE = re.compile(r'^[ \t]*#[ \t]*define[ \t]+(\w+)\(([^)]*)\)((?:[^\n]*\\\n)*[^\n]*)', re.M)
ADJACENT_STRINGS = re.compile(r'"((?:[^"\\\n]|\\.)*)"(?:\s*"((?:[^"\\\n]|\\.)*)")*')
DECLARING_ATTRIBUTE = re.compile(r'\.(written|alsoWritten|alias)\s*\(\s*$')
OTHER_ATTRIBUTE = re.compile(r'\.(unit|describe|comment)\s*\(\s*$')
LOOKUP_CALL = re.compile(r'\b(iniParamValueText|iniParamFixedText|iniKeyPadding|iniParamKeyText|'
                         r'TovixAlgCoreParamTableFind|TovixAlgCoreConfigGet\w*)\s*\([^;]*$')
STRING = re.compile(r'"((?:[^"\\\n]|\\.)*)"')
COMMENT = re.compile(r'//[^\n]*|/\*.*?\*/', re.S)
# The ICC frame reads a part's run switch "Active%p" with the part's name.
PART_SWITCH_READ = re.compile(r'\breadSwitch\s*\(\s*\w+\s*,\s*"(\w+)"')
PART_SWITCH_KEY = 'Active%p'
# Too short or too common to tell a key from a word.
MIN_LENGTH = 4
# A key that a text may spell after its owner's prefix.
MIN_PREFIXED_LENGTH = 8


def normalise(text):
    """The key as the reader sees it: no blanks, no prefix, indices alike."""
    t = re.sub(r'%\{[0-9]+\}', '', text)  # padding inside a written key
    t = t.replace('%p', '')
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


def closing_paren(text, i):
    """Index of the ')' that closes the '(' at i, or -1."""
    depth = 0
    while i < len(text):
        c = text[i]
        if c == '(':
            depth += 1
        elif c == ')':
            depth -= 1
            if depth == 0:
                return i
        elif c == '"':
            j = STRING.match(text, i)
            if j:
                i = j.end() - 1
        i += 1
    return -1


def builds_entry(body):
    """True for a macro body that makes a table entry: through an entry
    macro, or by the entry's own builder."""
    return ENTRY_MACRO.search(body) is not None or ENTRY_BUILDER.search(body) is not None


def macro_spans(text):
    """(start, end) of each entry macro's argument list, and of each entry
    built directly (whose first text is its key), outermost only."""
    spans = []
    for regex in (ENTRY_MACRO, ENTRY_BUILDER):
        for m in regex.finditer(text):
            end = closing_paren(text, m.end() - 1)
            if end >= 0:
                spans.append((m.start(), end))
    spans.sort()
    last_end = -1
    for start, end in spans:
        if start < last_end:
            continue  # inside another one
        last_end = end
        yield start, end


def split_arguments(text):
    """Top-level arguments of an argument list (without its parentheses)."""
    args, depth, start, i = [], 0, 0, 0
    while i < len(text):
        c = text[i]
        if c in '([{':
            depth += 1
        elif c in ')]}':
            depth -= 1
        elif c == ',' and depth == 0:
            args.append(text[start:i].strip())
            start = i + 1
        elif c == '"':
            j = STRING.match(text, i)
            if j:
                i = j.end() - 1
        i += 1
    args.append(text[start:i].strip())
    return args


def wrapped_declarations(text):
    """(position, expansion) of each use of a macro of the file that wraps an
    entry macro, its parameters replaced by the use's arguments; and
    (position, None) of each text among the use's arguments."""
    wrappers = {}
    for m in WRAPPER_DEFINE.finditer(text):
        body = m.group(3).replace('\\\n', ' ')
        if builds_entry(body):
            params = [p.strip() for p in m.group(2).split(',')]
            wrappers[m.group(1)] = (params, body, m.start(), m.end())
    for name, (params, body, def_start, def_end) in wrappers.items():
        for use in re.finditer(r'\b%s\s*\(' % re.escape(name), text):
            if def_start <= use.start() < def_end:
                continue
            end = closing_paren(text, use.end() - 1)
            if end < 0:
                continue
            args = split_arguments(text[use.end():end])
            if len(args) != len(params):
                continue
            values = dict(zip(params, args))
            for s in STRING.finditer(text, use.end(), end):
                yield s.start(), None
            # Parameters in the body's code, never inside its texts.
            pieces = []
            last = 0
            for s in STRING.finditer(body):
                pieces.append(re.sub(r'\b\w+\b', lambda w: values.get(w.group(0), w.group(0)), body[last:s.start()]))
                pieces.append(s.group(0))
                last = s.end()
            pieces.append(re.sub(r'\b\w+\b', lambda w: values.get(w.group(0), w.group(0)), body[last:]))
            yield use.start(), ''.join(pieces)


def entry_keys(text):
    """(offset, key) of each entry macro in text: its first text, with the
    texts right after it joined on ("fStdMic" "%dPosX")."""
    for start, end in macro_spans(text):
        s = ADJACENT_STRINGS.search(text, start, end)
        if s is None:
            continue
        yield s.start(), ''.join(STRING.findall(s.group(0)))


def declared_keys(files_text):
    """Normalised key -> list of (file, line, spelling) that declare it."""
    keys = {}
    declaring_places = set()
    for path, text in files_text.items():
        # The bodies of macros that wrap entry macros declare nothing by
        # themselves (their uses do) and repeat nothing.
        bodies = [(m.start(), m.end()) for m in WRAPPER_DEFINE.finditer(text) if builds_entry(m.group(3))]
        for start, end in bodies:
            for s in STRING.finditer(text, start, end):
                declaring_places.add((path, s.start()))
        for offset, key in entry_keys(text):
            declaring_places.add((path, offset))
            if any(start <= offset < end for start, end in bodies):
                continue
            n = normalise(key)
            if n:
                keys.setdefault(n, []).append((path, text.count('\n', 0, offset) + 1, key))
        for position, expansion in wrapped_declarations(text):
            if expansion is None:
                declaring_places.add((path, position))  # a text of the use
                continue
            for _, key in entry_keys(expansion):
                n = normalise(key)
                if n:
                    keys.setdefault(n, []).append((path, text.count('\n', 0, position) + 1, key))
        if PART_SWITCH_KEY in text:
            for m in PART_SWITCH_READ.finditer(text):
                key = 'Active' + m.group(1)
                keys.setdefault(normalise(key), []).append((path, text.count('\n', 0, m.start()) + 1, key))
        for s in STRING.finditer(text):
            before = text[max(0, s.start() - 40):s.start()]
            if DECLARING_ATTRIBUTE.search(before):
                declaring_places.add((path, s.start()))
    return keys, declaring_places


def listed_lines(root, name):
    """The lines of scripts/<name> without their "# reason" and blank ones."""
    path = os.path.join(root, 'scripts', name)
    if not os.path.exists(path):
        return
    with open(path, encoding='utf-8') as f:
        for line in f:
            line = line.split('#', 1)[0].strip()
            if line:
                yield line


def load_exceptions(root):
    exceptions = set()
    for line in listed_lines(root, 'key_spelling_exceptions.txt'):
        file_part, _, text = line.partition(': ')
        exceptions.add((file_part.strip(), text.strip()))
    return exceptions


TOKEN = re.compile(r'"(?:[^"\\\n]|\\.)*"|[A-Za-z_]\w*|\d[\w.]*|\+=|\+\+|<<|->|::|==|!=|<=|>=|&&|\|\||\S')
# Calls that make a text of a literal ("QStringLiteral("PosX = ")").
TEXT_WRAPPERS = {'QStringLiteral', 'QLatin1String', 'QString', 'QByteArray', 'std::string', 'tr',
                 'QString::fromLatin1', 'QString::fromUtf8', 'QByteArrayLiteral'}
# Tokens after which an operand of a new expression starts.
CHAIN_STARTS = {'(', ',', '=', '+=', 'return', '<<', '{', ';', '?', ':', '[', '!', '}'}
# Tokens that end an operand.
OPERAND_ENDS = {'+', ',', ';', ')', ']', '}', '<<', '?', ':', '=', '+=', '==', '!=', '<', '>', '<=', '>=', '&&',
                '||', '{', '-', '*', '/', '|', '&'}


def tokens_of(text):
    return [(m.group(0), m.start(), m.end()) for m in TOKEN.finditer(text)]


def skip_balanced(tokens, i):
    """Index after the bracket that closes the one at tokens[i]."""
    pairs = {'(': ')', '[': ']', '{': '}'}
    opening = tokens[i][0]
    closing = pairs[opening]
    depth = 0
    while i < len(tokens):
        if tokens[i][0] == opening:
            depth += 1
        elif tokens[i][0] == closing:
            depth -= 1
            if depth == 0:
                return i + 1
        i += 1
    return i


def parse_operand(tokens, i):
    """(end, literal or None) of the operand that starts at tokens[i]: a text
    (adjacent literals, maybe wrapped in QStringLiteral(...) and followed by
    .arg(...)), or anything else (None), or (i, None) when none starts."""
    n = len(tokens)
    if i >= n:
        return i, None
    t = tokens[i][0]
    name = t
    j = i
    # A qualified name: std::string, QString::fromLatin1
    while j + 2 < n and tokens[j + 1][0] == '::' and re.match(r'\w', tokens[j + 2][0]):
        name += '::' + tokens[j + 2][0]
        j += 2
    literal = None
    if t.startswith('"'):
        k = i
        parts = []
        while k < n and tokens[k][0].startswith('"'):
            parts.append(tokens[k][0][1:-1])
            k += 1
        literal, end = ''.join(parts), k
    elif name in TEXT_WRAPPERS and j + 2 < n and tokens[j + 1][0] == '(' and tokens[j + 2][0].startswith('"'):
        k = j + 2
        parts = []
        while k < n and tokens[k][0].startswith('"'):
            parts.append(tokens[k][0][1:-1])
            k += 1
        if k < n and tokens[k][0] == ')':
            literal, end = ''.join(parts), k + 1
        else:
            end = skip_balanced(tokens, j + 1)
            return end, None
    elif re.match(r'\w', t) or t in ('(', '*', '&', '!'):
        end = j + 1
    else:
        return i, None
    # Member access, calls and subscripts that follow (.arg(...) keeps a text
    # a text).
    while end < n:
        u = tokens[end][0]
        if u in ('(', '['):
            if literal is not None:
                literal = None
            end = skip_balanced(tokens, end)
        elif u in ('.', '->', '::') and end + 1 < n and re.match(r'\w', tokens[end + 1][0]):
            if literal is not None and not (u == '.' and tokens[end + 1][0] == 'arg'):
                literal = None
            end += 2
            if literal is not None and end < n and tokens[end][0] == '(':
                end = skip_balanced(tokens, end)
        else:
            break
    return end, literal


def text_chains(text):
    """Expressions that join texts and other parts with "+": (start offset,
    parts), each part a text or None (a variable part)."""
    tokens = tokens_of(text)
    n = len(tokens)
    for i in range(n):
        if i > 0 and tokens[i - 1][0] not in CHAIN_STARTS:
            continue
        parts = []
        positions = []
        k = i
        while True:
            end, literal = parse_operand(tokens, k)
            if end == k:
                break
            parts.append(literal)
            positions.extend(tokens[x][1] for x in range(k, end) if tokens[x][0].startswith('"'))
            if end < n and tokens[end][0] == '+':
                k = end + 1
                continue
            break
        if len(parts) >= 2 and any(p is not None for p in parts) and any(p is None for p in parts):
            yield tokens[i][1], parts, positions


WILDCARD = '\x00'


def words_inside(literal):
    """True for a text of two words or more besides its indices ("iNum Rows",
    not "Microphone %1", which names a thing on a page)."""
    return ' ' in literal.strip() and len(re.sub(r'%[0-9]+|%[a-z]', '', literal).split()) >= 2


def chain_pattern(parts):
    """The key a chain spells (up to a text with "="), a variable part as
    WILDCARD; whether it is a writer's line (it had the "=")."""
    pieces = []
    for p in parts:
        if p is None:
            pieces.append(WILDCARD)
            continue
        if '=' in p.replace('==', ''):
            pieces.append(normalise(p.split('=', 1)[0]))
            return ''.join(pieces), True
        pieces.append(normalise(p))
    return ''.join(pieces), False


def matching_key(pattern, keys, cache={}):
    """A declared key the pattern with its variable parts (and indices) as any
    text spells, or None."""
    if pattern in cache:
        return cache[pattern]
    found = None
    literal = re.sub(r'[#%s]+' % WILDCARD, ' ', pattern).split()
    if sum(len(x) for x in literal) >= MIN_LENGTH:
        # A variable part may also be the owner's prefix, which the declared
        # key does not hold: it may stand for nothing.
        regex = re.compile(''.join('.*' if c in ('#', WILDCARD) else re.escape(c) for c in pattern))
        longest = max(literal, key=len)
        for key in keys:
            if longest in key and regex.fullmatch(key):
                found = key
                break
    cache[pattern] = found
    return found


def prefixed_key(literal, keys):
    """The declared key that a writer's text spells after its owner's prefix,
    or None: "Postproc Limiter MaxInputScale = " spells "MaxInputScale" of a
    table read under the prefix "PostprocLimiter" (the key after whole words
    of the prefix).  Only keys whose prefix goes in front count ("Active%p"
    takes it behind), and only keys long enough not to be a word of the
    file's own ("Active", "Window").  Comment lines of the file ("% ...")
    spell no key."""
    text = re.sub(r'\\[rnt]', ' ', literal).split('=', 1)[0]
    if text.strip().startswith('%'):
        return None
    words = text.split()
    for k in range(1, len(words)):
        n = normalise(' '.join(words[k:]))
        if len(n) < MIN_PREFIXED_LENGTH or n not in keys:
            continue
        if any(spelling.startswith('%p') or '%p' not in spelling for _, _, spelling in keys[n]):
            return n
    return None


def load_pending(root):
    """Writers that still spell keys of other owners' tables after their
    prefix by hand (the prefix rule counts them in --report only)."""
    return set(listed_lines(root, 'key_spelling_prefixed_pending.txt'))


def find_repeats(root, report_all=False):
    files_text = {}
    for path in source_files(root):
        with open(path, encoding='utf-8', errors='replace') as f:
            files_text[path] = strip_comments(f.read())
    keys, declaring = declared_keys(files_text)
    exceptions = load_exceptions(root)
    pending = load_pending(root)
    repeats = []
    for path, text in files_text.items():
        rel = os.path.relpath(path, root)
        reported = set()
        writer_file = WRITER_FILE.search(path) is not None
        for s in STRING.finditer(text):
            if (path, s.start()) in declaring:
                continue
            literal = s.group(1)
            n = normalise(literal)
            if len(n) < MIN_LENGTH:
                continue
            before = text[max(0, s.start() - 200):s.start()]
            line_start = text.rfind('\n', 0, s.start()) + 1
            ends_with_equals = literal.rstrip().endswith('=')
            in_lookup = LOOKUP_CALL.search(text[line_start:s.start()]) is not None
            if n not in keys:
                # The key of another owner's table after this owner's prefix.
                if not (ends_with_equals or in_lookup or writer_file):
                    continue
                n = prefixed_key(literal, keys)
                if n is None:
                    continue
            if OTHER_ATTRIBUTE.search(before) or DECLARING_ATTRIBUTE.search(before):
                continue
            # Inside an entry macro: a declaration of another table.
            if ENTRY_MACRO.search(text[line_start:s.start()]):
                continue
            if not (ends_with_equals or in_lookup or writer_file):
                continue
            if (rel, literal) in exceptions or (rel, literal.strip()) in exceptions:
                continue
            line = text.count('\n', 0, s.start()) + 1
            if n != normalise(literal) and rel in pending and not report_all:
                continue  # a prefixed key of a writer not converted yet
            declared = keys[n][0]
            repeats.append((rel, line, literal, os.path.relpath(declared[0], root), declared[1]))
            reported.add((rel, line))
        # A text with blanks inside that the reader makes a key of.
        for s in STRING.finditer(text):
            literal = s.group(1)
            if (path, s.start()) in declaring or not words_inside(literal):
                continue
            n = normalise(literal)
            line = text.count('\n', 0, s.start()) + 1
            if len(n) < MIN_LENGTH or n not in keys or (rel, line) in reported:
                continue
            line_start = text.rfind('\n', 0, s.start()) + 1
            before = text[max(0, s.start() - 200):s.start()]
            if OTHER_ATTRIBUTE.search(before) or DECLARING_ATTRIBUTE.search(before) or \
                    ENTRY_MACRO.search(text[line_start:s.start()]):
                continue
            if (rel, literal) in exceptions or (rel, literal.strip()) in exceptions:
                continue
            declared = keys[n][0]
            repeats.append((rel, line, literal, os.path.relpath(declared[0], root), declared[1]))
            reported.add((rel, line))
        # Keys pieced together from texts and variable parts.
        for start, parts, positions in text_chains(text):
            line = text.count('\n', 0, start) + 1
            if (rel, line) in reported or any((path, p) in declaring for p in positions):
                continue
            pattern, writer_line = chain_pattern(parts)
            line_start = text.rfind('\n', 0, start) + 1
            in_lookup = LOOKUP_CALL.search(text[line_start:start]) is not None
            blanks_inside = any(p is not None and words_inside(p) for p in parts)
            if not (writer_line or in_lookup or writer_file or blanks_inside):
                continue
            key = matching_key(pattern, keys)
            if key is None:
                continue
            texts = [p for p in parts if p is not None]
            if any((rel, t) in exceptions or (rel, t.strip()) in exceptions for t in texts):
                continue
            shown = ' + '.join('"%s"' % p if p is not None else '...' for p in parts)
            declared = keys[key][0]
            repeats.append((rel, line, shown, os.path.relpath(declared[0], root), declared[1]))
            reported.add((rel, line))
    return repeats


def main(argv):
    report = '--report' in argv
    args = [a for a in argv[1:] if not a.startswith('--')]
    root = os.path.abspath(args[0] if args else os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
    repeats = find_repeats(root, report)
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
