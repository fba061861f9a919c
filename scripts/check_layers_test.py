#!/usr/bin/python3
"""The layer check on a temporary copy of the tree: the copy as it is passes,
and each injected upward include, include between two families, include of
a family from the program's top (or a folder without a layer) fails with a
line naming the file and the header."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
CHECKER = os.path.join(HERE, 'check_layers.py')


def copy_tree(destination):
    """The sources and layers.txt, without build trees or version control."""
    def ignore(folder, names):
        return [n for n in names if n.startswith('.') or
                os.path.exists(os.path.join(folder, n, 'CMakeCache.txt'))]
    shutil.copytree(ROOT, destination, ignore=ignore)


def run_checker(root):
    result = subprocess.run([sys.executable, CHECKER, root], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                            universal_newlines=True)
    return result.returncode, result.stdout


class LayerCheck(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.temp = tempfile.TemporaryDirectory()
        cls.tree = os.path.join(cls.temp.name, 'tree')
        copy_tree(cls.tree)

    @classmethod
    def tearDownClass(cls):
        cls.temp.cleanup()

    def test_copy_as_it_is_passes(self):
        code, output = run_checker(self.tree)
        self.assertEqual(code, 0, output)

    def test_injected_include_is_judged_by_the_layer_order(self):
        # (file, injected include, fails, text the report must carry)
        cases = [
            ('core/runtime/memman.cpp', 'core/top/algcore.h', True,
             'core/runtime/memman.cpp:1: includes core/top/algcore.h'),
            ('core/runtime/memman.cpp', 'core/pal/pal_nd.h', True, 'includes core/pal/pal_nd.h'),
            ('core/common/biquad.h', 'plotter/plot_signal.h', True, 'includes plotter/plot_signal.h'),
            ('app/widgets/tovix_widget.cpp', 'app/main/gui_settings.h', True, 'includes app/main/gui_settings.h'),
            ('plotter/plotter_file.cpp', 'io/io_manager.h', True, 'includes io/io_manager.h'),
            ('tests/core/runtime/memman_test.cpp', 'core/top/algcore.h', True, 'includes core/top/algcore.h'),
            ('tests/core/top_noalloc/algcore_noalloc_test.cpp', 'io/io_manager.h', True,
             'includes io/io_manager.h'),
            ('io/io_manager.cpp', 'plotter/plotter_settings.h', False, ''),
            ('app/main/splash.cpp', 'core/runtime/types.h', False, ''),
            ('core/top/algcore.cpp', 'core/common/biquad.h', False, ''),
            # The widget kit and the shared GUI layers sit below the families.
            ('app/widgets/tovix_widget.cpp', 'gui/common/devparams.h', True, 'includes gui/common/devparams.h'),
            ('gui/common/devparams.cpp', 'gui/mixer/mixer_tab.h', True, 'includes gui/mixer/mixer_tab.h'),
            ('gui/io/io_manager_gui.cpp', 'gui/measrec/measrec_tab.h', True, 'includes gui/measrec/measrec_tab.h'),
            ('gui/mixer/mixer_tab.cpp', 'gui/common/devparams.h', False, ''),
            # A family includes no other family, only its own folders.
            ('gui/mixer/mixer_tab.cpp', 'gui/audioenh/audioenh_tab.h', True,
             'gui/mixer/mixer_tab.cpp:1: includes gui/audioenh/audioenh_tab.h of gui/audioenh, another folder of the '
             'sealed layer gui/*'),
            ('tests/gui/mixer/mixer_tab_test.cpp', 'gui/hwtest/hwtest_tab.h', True,
             'includes gui/hwtest/hwtest_tab.h of gui/hwtest'),
            ('gui/speechenh/icc/icc_tab.cpp', 'gui/speechenh/speechenh_tab.h', False, ''),
            # The program's top reaches the families only through their rows;
            # gui/io is no family.
            ('app/ini/algstruct.cpp', 'gui/mixer/mixer_algstruct.h', True,
             'app/ini/algstruct.cpp:1: includes gui/mixer/mixer_algstruct.h of the sealed layer gui/* from the layer '
             'app/ini above it'),
            ('app/window/gui_pc.cpp', 'gui/speechenh/speechenh_tab.h', True,
             'includes gui/speechenh/speechenh_tab.h of the sealed layer gui/*'),
            ('app/window/gui_pc.cpp', 'gui/io/io_manager_gui.h', False, ''),
            # Tests of the top may look at a family's real tab; fuzz targets
            # read through a family's reader.
            ('tests/app/window/gui_pc_test.cpp', 'gui/mixer/mixer_tab.h', False, ''),
            ('fuzz/mixer_ini_fuzz.cpp', 'gui/mixer/mixer_algstruct.h', False, ''),
        ]
        for path, header, fails, text in cases:
            with self.subTest(path=path, header=header):
                full = os.path.join(self.tree, path)
                with open(full, encoding='utf-8') as f:
                    original = f.read()
                try:
                    with open(full, 'w', encoding='utf-8') as f:
                        f.write('#include "%s"\n%s' % (header, original))
                    code, output = run_checker(self.tree)
                finally:
                    with open(full, 'w', encoding='utf-8') as f:
                        f.write(original)
                self.assertEqual(code, 1 if fails else 0, output)
                self.assertIn(text, output)

    def test_unknown_mark_fails(self):
        path = os.path.join(self.tree, 'layers.txt')
        with open(path, encoding='utf-8') as f:
            original = f.read()
        try:
            with open(path, 'w', encoding='utf-8') as f:
                f.write(original.replace('gui/* [sealed]', 'gui/* [seeled]'))
            code, output = run_checker(self.tree)
        finally:
            with open(path, 'w', encoding='utf-8') as f:
                f.write(original)
        self.assertNotEqual(code, 0, output)
        self.assertIn('unknown mark seeled', output)

    def test_folder_without_a_layer_fails(self):
        folder = os.path.join(self.tree, 'newlayer')
        os.makedirs(folder)
        try:
            with open(os.path.join(folder, 'thing.cpp'), 'w', encoding='utf-8') as f:
                f.write('#include "core/runtime/types.h"\n')
            code, output = run_checker(self.tree)
        finally:
            shutil.rmtree(folder)
        self.assertEqual(code, 1, output)
        self.assertIn('newlayer/thing.cpp: its folder has no layer in layers.txt', output)


if __name__ == '__main__':
    unittest.main()
