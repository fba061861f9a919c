# Checks the evaluation folder of a scripted examination:
#   parkexam_folder_check.py <results folder> <expected folder name> <tests...>
# Prints one line per finding and "OK" at the end when everything holds:
# the one evaluation folder, its info.txt (CR LF lines), styles/, the page
# with one section per task, and per task the WAV file at 44.1 kHz.
import os
import sys
import wave
from html.parser import HTMLParser

results, name, tests = sys.argv[1], sys.argv[2], sys.argv[3:]
bad = []
entries = sorted(os.listdir(results))
if entries != [name]:
    bad.append('folders %s' % entries)
folder = os.path.join(results, name)
info = open(os.path.join(folder, 'info.txt'), 'rb').read()
lines = info.split(b'\r\n')
if lines[1] != b'% Patient Information' or not lines[4].startswith('Name:                Über Öl '.encode()):
    bad.append('info.txt %r' % lines[:6])
if not os.path.isdir(os.path.join(folder, 'styles')):
    bad.append('no styles')

class Page(HTMLParser):
    def __init__(self):
        super().__init__()
        self.h2 = []
        self.grab = False
        self.sources = []
    def handle_starttag(self, tag, attrs):
        self.grab = tag == 'h2'
        if tag == 'source':
            self.sources.append(dict(attrs)['src'])
    def handle_data(self, data):
        if self.grab:
            self.h2.append(data.strip())
            self.grab = False

page = Page()
page.feed(open(os.path.join(folder, 'parkinson_analysis_main.html'), encoding='utf-8').read())
print('H2', page.h2)
if page.h2 != ['Patient Information', 'Overview of recorded Tests', 'Analysis']:
    bad.append('headings %s' % page.h2)
for t in tests:
    wav_rel = 'analysis/%s/silence/internal_ppfAuxMicIn_0_ch_0.wav' % t
    if wav_rel not in page.sources:
        bad.append('no player for %s' % wav_rel)
    w = wave.open(os.path.join(folder, wav_rel), 'rb')
    print(t, 'rate', w.getframerate(), 'frames', w.getnframes())
    if w.getframerate() != 44100 or w.getnchannels() != 1 or w.getnframes() < 44100 // 2:
        bad.append('wav %s' % t)
print('OK' if not bad else 'BAD ' + '; '.join(bad))
