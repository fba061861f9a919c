#!/usr/bin/python3
"""The key-spelling check on small trees of its own: a key that only its
table spells passes; each injected second spelling (in a writer line, a
lookup by key, a hand read, a writer file) fails with a line naming the file,
the text and the declaring table; listed exceptions and declarations pass."""

import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
CHECKER = os.path.join(HERE, 'check_key_spelling.py')

TABLE = '''const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tGain, bActive, "Active%p").written("Active %p"),
    TOVIX_PARAM(tGain, fGain, "FCCouplFacLspMicInit").written("FC CouplFac LspMicInit").column(36),
    TOVIX_PARAM_ARRAY(tGain, pbChannelActive, "Channel%dActive", ps->iNumChannels).alias("Channel%dOn"),
    TOVIX_PARAM(tGain, iLength, "FilterLength").unit("FilterLength"),
};
'''

WRITER = '''QString write(const tGain* ps)
{
    IniParamWriter w(&kTable, ps, QStringLiteral("Gain"));
    return w.line(&ps->bActive) + w.line(&ps->fGain) + QStringLiteral("% FilterLength of the filter\\r\\n");
}
'''


def make_tree(root, files):
    for rel, text in files.items():
        path = os.path.join(root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, 'w', encoding='utf-8') as f:
            f.write(text)


def run_checker(root):
    result = subprocess.run([sys.executable, CHECKER, root], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                            universal_newlines=True)
    return result.returncode, result.stdout


class KeySpellingCheck(unittest.TestCase):
    def check(self, files):
        with tempfile.TemporaryDirectory() as root:
            make_tree(root, files)
            return run_checker(root)

    def test_keys_spelled_only_in_their_table_pass(self):
        code, output = self.check({'core/common/gain.cpp': TABLE, 'gui/common/gain_ini.cpp': WRITER})
        self.assertEqual(code, 0, output)

    def test_each_second_spelling_fails(self):
        # (file, injected line, text the report must carry)
        cases = [
            ('gui/common/gain.cpp', 'text += QStringLiteral("   FC CouplFac LspMicInit      = ") + v;',
             '"   FC CouplFac LspMicInit      = " repeats the key declared at core/common/gain.cpp:3'),
            ('gui/common/gain.cpp', 'text += prefix + QStringLiteral("Channel%1 Active = ").arg(n);',
             '"Channel%1 Active = " repeats'),
            ('gui/common/gain.cpp', 'v = iniParamValueText(&kTable, "FilterLength", ps);', '"FilterLength" repeats'),
            ('core/common/other.cpp', 'TovixAlgCoreConfigGetInt(pcPrefix, "FilterLength", &i, psList);',
             '"FilterLength" repeats'),
            ('gui/common/gain_algstruct.cpp', 'const char* pc = "Active";', '"Active" repeats'),
            ('io/io_gain.cpp', 'line += QStringLiteral(" bActive = ");', None),  # no such key: passes
        ]
        for rel, line, expected in cases:
            with self.subTest(line=line):
                code, output = self.check({'core/common/gain.cpp': TABLE, 'gui/common/gain_ini.cpp': WRITER,
                                           rel: 'void f()\n{\n    ' + line + '\n}\n'})
                if expected is None:
                    self.assertEqual(code, 0, output)
                else:
                    self.assertEqual(code, 1, output)
                    self.assertIn(rel + ':3: ' if expected.startswith('"') else rel, output)
                    self.assertIn(expected, output)

    def test_listed_exceptions_pass(self):
        code, output = self.check({
            'core/common/gain.cpp': TABLE,
            'gui/common/gain.cpp': 'void f()\n{\n    v = iniParamValueText(&kTable, "FilterLength", ps);\n}\n',
            'scripts/key_spelling_exceptions.txt': 'gui/common/gain.cpp: FilterLength  # a data file key\n'})
        self.assertEqual(code, 0, output)


if __name__ == '__main__':
    unittest.main()
