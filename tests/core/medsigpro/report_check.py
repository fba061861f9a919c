# Checks a cardio report folder tree: every SVG figure parses as XML
# (xml.dom.minidom), every href and src of every page resolves to an existing
# file (relative to the page), and no page links or loads anything from the
# network.  The page frame's two optional resources are not counted: the
# print icon (the button removes itself without it) and the local copy of
# the formula renderer (an installation may provide it; the report has no
# formulas).  Prints: figures, pages, links, unresolved links, network links.
import os
import re
import sys
import xml.dom.minidom

OPTIONAL = ("pics/print.png", "MathJax/MathJax.js")
root = sys.argv[1]
figures = pages = links = unresolved = network = 0
for folder, _, files in os.walk(root):
    for name in files:
        path = os.path.join(folder, name)
        if name.endswith(".svg"):
            xml.dom.minidom.parse(path)
            figures += 1
        elif name.endswith(".html"):
            pages += 1
            text = open(path, encoding="latin-1").read()
            for target in re.findall(r'(?:href|src)="([^"]*)"', text):
                links += 1
                if re.match(r"[a-zA-Z]+:", target):
                    network += 1 if target.startswith(("http:", "https:", "//")) else 0
                    continue
                target = target.split("?")[0].split("#")[0]
                if target.endswith(OPTIONAL):
                    continue
                if target and not os.path.exists(os.path.join(folder, target)):
                    unresolved += 1
                    print("unresolved:", path, target, file=sys.stderr)
print(figures, pages, links, unresolved, network)
