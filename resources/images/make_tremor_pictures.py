#!/usr/bin/env python3
"""Draws the pictures of the tremor task window into images/tremor/:

    rest_position.png        forearm resting on the thigh, hand relaxed
    hold_position.png        arms stretched forward, held level
    holdweight_position.png  arms stretched forward with a weight in the hand
    start_button.png, pause_button.png, stop_button.png, exit_button.png
                             the round buttons of the window (110 x 110)

Run it from anywhere: /usr/bin/python3 resources/images/make_tremor_pictures.py
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from make_logos import Canvas  # noqa: E402

OUT = os.path.join(HERE, "tremor")
SKIN = (222, 176, 140)
SHIRT = (40, 90, 160)
LEG = (60, 60, 70)
CHAIR = (150, 110, 70)
WEIGHT = (90, 90, 90)
W, H = 480, 360


def seated(c):
    """A person seen from the side, sitting on a chair."""
    c.box(150, 220, 300, 236, CHAIR, 4)          # seat
    c.box(146, 100, 160, 330, CHAIR, 4)          # back rest
    c.stroke([(180, 225), (300, 225)], 34, LEG)  # thigh
    c.stroke([(300, 225), (305, 330)], 30, LEG)  # shin
    c.stroke([(185, 222), (185, 110)], 46, SHIRT)  # trunk
    c.disc(190, 75, 30, SKIN)                    # head


def rest(c):
    seated(c)
    c.stroke([(190, 120), (215, 205)], 20, SHIRT)  # upper arm down
    c.stroke([(215, 205), (290, 208)], 16, SKIN)   # forearm on the thigh
    c.disc(298, 207, 11, SKIN)


def hold(c, weight=False):
    seated(c)
    c.stroke([(190, 125), (300, 128)], 20, SHIRT)  # arm stretched forward
    c.stroke([(300, 128), (370, 130)], 16, SKIN)
    c.disc(380, 130, 12, SKIN)
    if weight:
        c.box(372, 140, 392, 176, WEIGHT, 3)
        c.box(366, 170, 398, 186, WEIGHT, 3)


def button(symbol, colour):
    c = Canvas(110, 110)
    c.disc(55, 55, 52, (30, 30, 30))
    c.disc(55, 55, 47, colour)
    white = (255, 255, 255)
    if symbol == "start":
        c.stroke([(42, 32), (42, 78), (80, 55), (42, 32)], 8, white)
    elif symbol == "pause":
        c.box(36, 32, 50, 78, white, 2)
        c.box(60, 32, 74, 78, white, 2)
    elif symbol == "stop":
        c.box(34, 34, 76, 76, white, 4)
    else:  # exit: a cross
        c.stroke([(36, 36), (74, 74)], 10, white)
        c.stroke([(74, 36), (36, 74)], 10, white)
    return c


def picture(draw):
    c = Canvas(W, H)
    c.box(0, 0, W, H, (245, 245, 240))
    draw(c)
    return c


def main():
    os.makedirs(OUT, exist_ok=True)
    picture(rest).save(os.path.join(OUT, "rest_position.png"))
    picture(hold).save(os.path.join(OUT, "hold_position.png"))
    picture(lambda c: hold(c, True)).save(os.path.join(OUT, "holdweight_position.png"))
    for name, colour in (("start", (40, 150, 60)), ("pause", (220, 160, 30)), ("stop", (200, 40, 40)),
                         ("exit", (90, 90, 110))):
        button(name, colour).save(os.path.join(OUT, name + "_button.png"))


if __name__ == "__main__":
    main()
