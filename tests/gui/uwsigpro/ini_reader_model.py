#!/usr/bin/python3
"""Independent model of the INI reader, for the writer tests.

Rules: a line ends at LF (a CR before it is dropped); '%' ends the line's
text wherever it stands, also inside quotes; a line without '=' is ignored;
the key is the text before the first '=' without blanks and tabs; in the
value, blanks and tabs are dropped outside quotes, a double quote opens and
closes a run kept as it stands (the quotes themselves are not kept), and ';'
outside quotes ends the value; the first definition of a key wins.

  ini_reader_model.py FILE   prints "key<TAB>value" per key, in file order
"""

import sys


def read_pairs(data):
    pairs = {}
    order = []
    for raw in data.split('\n'):
        line = raw[:-1] if raw.endswith('\r') else raw
        cut = line.find('%')
        if cut >= 0:
            line = line[:cut]
        eq = line.find('=')
        if eq < 0:
            continue
        key = ''.join(ch for ch in line[:eq] if ch not in ' \t')
        value = []
        quoted = False
        for ch in line[eq + 1:]:
            if quoted:
                if ch == '"':
                    quoted = False
                else:
                    value.append(ch)
            elif ch == '"':
                quoted = True
            elif ch == ';':
                break
            elif ch not in ' \t':
                value.append(ch)
        if key == 'Include' or key in pairs:
            continue
        pairs[key] = ''.join(value)
        order.append(key)
    return [(k, pairs[k]) for k in order]


def main():
    with open(sys.argv[1], 'r', encoding='utf-8', newline='') as f:
        data = f.read()
    out = []
    for key, value in read_pairs(data):
        out.append(key + '\t' + value)
    sys.stdout.write('\n'.join(out) + ('\n' if out else ''))


if __name__ == '__main__':
    main()
