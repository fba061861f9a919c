#!/usr/bin/python3
"""The key-spelling check on small trees of its own: a key that only its
table spells passes; each injected second spelling (in a writer line, a
lookup by key, a hand read, a writer file, a text with blanks inside, a key
pieced together from a stem and variable parts, another module's key after
the section's prefix, a key cut around its index, keys of entries that macros
of the file build, a part's run switch written by hand) fails with a line naming the file, the text and the
declaring table; listed exceptions, declarations (also
through a macro of the file that pieces the key from a stem) and texts that
only look like keys pass."""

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
    TOVIX_PARAM_TEXTS(tGain, ppcFiles, "ImpRes%d", ps->iNumChannels, 256).written("ImpRes %d"),
    TOVIX_PARAM_MATRIX_CUSTOM(tGain, ppiOn, "MixOn%s%dIn%d", ps->n, ps->m, parse, format).written("Mix On %s%d In%d"),
};
'''

# The frame's run switch of a part, read once per part by the part's name.
PART_SWITCHES = '''struct tPartSwitch
{
    T_BOOL bActive;
};
const tTovixAlgCoreParam kPartSwitch[] = {
    TOVIX_PARAM(tPartSwitch, bActive, "Active%p").written("Active %p"),
};
'''

# Keys declared through macros of the file: a count, and positions whose keys
# join a stem to the rest.
DEVICE = '''#define COUNT(field, key) TOVIX_PARAM(tDev, field, key).shape()
const tTovixAlgCoreParam kCounts[] = {
    COUNT(iNumRows, "iNumRows").written("iNum Rows"),
    TOVIX_PARAM_ARRAY(tDev, piSeats, "iNumSeatsInRow%d", ps->iNumRows),
    TOVIX_PARAM_ITEMS(tDev, pbShow, "bShowIn%s%d", ps->n).written("%p bShowIn %s %d%{30}"),
    TOVIX_PARAM_ARRAY(tDev, pfMic, "Microphone%d", ps->n),
};
#undef COUNT
#define POSITIONS(field, stem) \\
    TOVIX_PARAM_ARRAY_MEMBER(tDev, field, fX, stem "%dPosX", ps->n), \\
    TOVIX_PARAM_ARRAY_MEMBER(tDev, field, fY, stem "%dPosY", ps->n)
const tTovixAlgCoreParam kPositions[] = {
    POSITIONS(psMic, "fStdMic"),
};
const tTovixAlgCoreParam kPoles[] = {
    TOVIX_PARAM_ITEMS_AT(tDev, T_FLOAT, "Vowelx%dy%dPole%dReal", ps->n, poleReal).keyParts(poleKey),
};
'''

# Keys of a module read under its owner's prefix, gains keyed by index, and
# entries that macros of the file build without the entry macros (over
# several lines, with stringised arguments).
OWNED = '''const tTovixAlgCoreParam kScales[] = {
    TOVIX_PARAM(tCubic, fMaxInputScale, "MaxInputScale").byDefault(1),
    TOVIX_PARAM(tCubic, bActive, "Active").byDefault(1),
};
const tTovixAlgCoreParam kGains[] = {
    TOVIX_PARAM_ARRAY(tGain, pfGain, "PostprocGainLsp%d", ps->n).written("Postproc Gain Lsp%d  ").powerDb(),
};
#define TOP_CHILD_MATRIX(child, member, key, rows, columns)                                        \\
    TovixAlgCoreParamEntry(                                                                        \\
        tovix_param_detail::make<TOVIX_PARAM_FIELD_TYPE(tTop, child->member), TOVIX_PARAM_MATRIX>( \\
            key, #child "->" #member, TOVIX_PARAM_CHILD_FIELD_FN(tTop, child, member),             \\
            TOVIX_PARAM_COUNT_FN(tTop, rows), TOVIX_PARAM_COUNT_FN(tTop, columns), 0))
#define FDN_PARAM_PACKED(Owner, field, key, rows, columns)                                                      \\
    TovixAlgCoreParamEntry(tovix_param_detail::make<TOVIX_PARAM_FIELD_TYPE(Owner, field), TOVIX_PARAM_PACKED>( \\
        key, #field, TOVIX_PARAM_FIELD_FN(Owner, field), TOVIX_PARAM_COUNT_FN(Owner, rows),                     \\
        TOVIX_PARAM_COUNT_FN(Owner, columns), 0))
const tTovixAlgCoreParam kMaps[] = {
    TOP_CHILD_MATRIX(psSel, ppiSignalMapping, "SigenhTalkerSigSelRow%dPos%dInMapSignal", ps->n,
                     ps->pn[row])
        .written("Sigenh Talker SigSel Row %d Pos %d InMap Signal"),
    FDN_PARAM_PACKED(tFdn, psMatrix->pfMatrix, "FeedbackMatrixIn%dOut%d", ps->n, ps->n).ownerChecks(),
};
#undef TOP_CHILD_MATRIX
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
        code, output = self.check({'core/common/gain.cpp': TABLE, 'gui/common/gain_ini.cpp': WRITER,
                                   'core/runtime/device.cpp': DEVICE})
        self.assertEqual(code, 0, output)

    def test_keys_with_blanks_inside_or_pieced_together_fail(self):
        # (injected line, text the report must carry, or None: passes)
        cases = [
            ('t += line(QStringLiteral("iNum Rows = ") + QString::number(n));', '"iNum Rows = " repeats'),
            ('const char* pc = "iNum Rows";', '"iNum Rows" repeats the key declared at core/runtime/device.cpp:3'),
            ('t += QStringLiteral("iNum SeatsInRow ") + QString::number(r) + QStringLiteral(" = ") + v;',
             '""iNum SeatsInRow " + ... + " = " + ..." repeats'),
            ('t += line(key + QStringLiteral("PosX = ") + iniFloatText(p.fX));',
             '"... + "PosX = " + ..." repeats the key declared at core/runtime/device.cpp:13'),
            ('t += stem + QString::number(i) + "PosY    = " + v;', '"PosY    = " + ..." repeats'),
            ('t += QStringLiteral("%1PosX = ").arg(stem) + v;', '""%1PosX = " + ..." repeats'),
            ('t += D + " bShowIn " + g + " " + QString::number(c) + " = " + v;', '" bShowIn " + ... + " " + ... + " = " + ..." repeats'),
            ('t += J + vowel + QStringLiteral("Pole%1 Real = ").arg(m) + v;', '"Pole%1 Real = " + ..." repeats'),
            # Texts that only look like keys.
            ('label->setText(tr("Microphone %1").arg(m + 1));', None),
            ('message(name + QStringLiteral(" could not be opened"));', None),
            ('t += QStringLiteral("% --- Number of rows") + kCrLf;', None),
            ('t += key + QStringLiteral(" Rows in the file = ") + v;', None),
        ]
        for line, expected in cases:
            with self.subTest(line=line):
                code, output = self.check({'core/runtime/device.cpp': DEVICE,
                                           'gui/common/device.cpp': 'void f()\n{\n    ' + line + '\n}\n'})
                if expected is None:
                    self.assertEqual(code, 0, output)
                else:
                    self.assertEqual(code, 1, output)
                    self.assertIn('gui/common/device.cpp:3: ', output)
                    self.assertIn(expected, output)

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
            # Keys of text entries and of matrices of the owner's own type.
            ('gui/common/gain.cpp', 'text += P + " ImpRes " + QString::number(i) + " = " + v;',
             '"... + " ImpRes " + ... + " = " + ..." repeats the key declared at core/common/gain.cpp:6'),
            ('gui/common/gain.cpp',
             't += QStringLiteral("Mix On ") + kind + QStringLiteral(" In") + QString::number(j) + QStringLiteral(" = ") + v;',
             'repeats the key declared at core/common/gain.cpp:7'),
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

    def test_part_run_switches_written_by_hand_fail(self):
        # The frame reads each part's switch "Active%p" under the part's name.
        frame = (PART_SWITCHES + 'void init()\n{\n    readSwitch(psConfig, "Preproc", &ps->psPreproc->bActive);\n'
                 '    readSwitch(psConfig, "Postproc", &ps->psPostproc->bActive);\n}\n')
        cases = [
            ('text += line(QStringLiteral("Active Postproc = ") + v);',
             '"Active Postproc = " repeats the key declared at core/speechenh/icc/icc.cpp:11'),
            ('text += line(QStringLiteral("   Active Preproc   = ") + v);', '"   Active Preproc   = " repeats'),
            ('text += line(iccPartSwitchKey(&ps->bActive, "Postproc") + QStringLiteral(" = ") + v);', None),
            ('text += line(QStringLiteral("   Active Postproc Limiter = ") + v);', None),
            ('text += line(QStringLiteral("Active Splitter = ") + v);', None),  # no such part: passes
        ]
        for line, expected in cases:
            with self.subTest(line=line):
                code, output = self.check({'core/speechenh/icc/icc.cpp': frame,
                                           'gui/speechenh/pas/pas_algstruct.cpp': 'void f()\n{\n    ' + line + '\n}\n'})
                if expected is None:
                    self.assertEqual(code, 0, output)
                else:
                    self.assertEqual(code, 1, output)
                    self.assertIn('gui/speechenh/pas/pas_algstruct.cpp:3: ', output)
                    self.assertIn(expected, output)

    def test_keys_after_a_prefix_by_index_and_of_file_macros_fail(self):
        # (injected line, text the report must carry, or None: passes)
        cases = [
            # Another module's key after the section's prefix.
            ('text += I6 + QStringLiteral("Postproc Limiter MaxInputScale         = ") + v;',
             '"Postproc Limiter MaxInputScale         = " repeats the key declared at core/common/owned.cpp:2'),
            # A key cut in two around its index.
            ('text += I6 + QStringLiteral("Postproc Gain Lsp") + QString::number(i) + QStringLiteral("   = ") + v;',
             '"Postproc Gain Lsp" + ... + "   = " + ..." repeats the key declared at core/common/owned.cpp:6'),
            # Keys of entries that macros of the file build.
            ('t += QStringLiteral("Sigenh Talker SigSel Row %1 Pos %2 InMap Signal = ").arg(r).arg(p) + v;',
             'repeats the key declared at core/common/owned.cpp:18'),
            ('t += I + P + QStringLiteral(" FeedbackMatrix In%1 Out%2 = ").arg(p).arg(q) + v;',
             'repeats the key declared at core/common/owned.cpp:21'),
            # A short key is a word of the line, not a key after a prefix;
            # a comment line of the file spells no key.
            ('text += QStringLiteral("      Sigenh EqLsp Active            = ") + v;', None),
            ('text += QStringLiteral("   %      MaxInputScale = 1 : no limiting") + kCrLf;', None),
        ]
        for line, expected in cases:
            with self.subTest(line=line):
                code, output = self.check({'core/common/owned.cpp': OWNED,
                                           'gui/speechenh/breathmask/breathmask.cpp':
                                               'void f()\n{\n    ' + line + '\n}\n'})
                if expected is None:
                    self.assertEqual(code, 0, output)
                else:
                    self.assertEqual(code, 1, output)
                    self.assertIn('gui/speechenh/breathmask/breathmask.cpp:3: ', output)
                    self.assertIn(expected, output)

    def test_writers_pending_for_prefixed_keys_pass_but_are_reported(self):
        files = {'core/common/owned.cpp': OWNED,
                 'gui/common/limiter_ini.cpp':
                     'void f()\n{\n    t += QStringLiteral("Post Limiter MaxInputScale = ") + v;\n}\n',
                 'scripts/key_spelling_prefixed_pending.txt': 'gui/common/limiter_ini.cpp  # not converted yet\n'}
        code, output = self.check(files)
        self.assertEqual(code, 0, output)
        with tempfile.TemporaryDirectory() as root:
            make_tree(root, files)
            result = subprocess.run([sys.executable, CHECKER, '--report', root], stdout=subprocess.PIPE,
                                    stderr=subprocess.STDOUT, universal_newlines=True)
        self.assertEqual(result.returncode, 0, result.stdout)
        self.assertIn('1  gui/common/limiter_ini.cpp', result.stdout)

    def test_listed_exceptions_pass(self):
        code, output = self.check({
            'core/common/gain.cpp': TABLE,
            'gui/common/gain.cpp': 'void f()\n{\n    v = iniParamValueText(&kTable, "FilterLength", ps);\n}\n',
            'scripts/key_spelling_exceptions.txt': 'gui/common/gain.cpp: FilterLength  # a data file key\n'})
        self.assertEqual(code, 0, output)


if __name__ == '__main__':
    unittest.main()
