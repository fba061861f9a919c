#!/usr/bin/env python3
"""Draws the six lamp pictures of the magnetometer feedback pages (48 x 48
pixels, RGBA; the pages scale them to their lamp width):

    gui_pc_connections_qzfm_orange_led.png           flag off
    gui_pc_connections_qzfm_green_led.png            flag on
    gui_pc_connections_qzfm_green_power_led_off.png  line closed (dark ring)
    gui_pc_connections_qzfm_green_power_led_on.png   line open (lit ring)
    gui_pc_connections_qzfm_slave_sensor.png         slave sensor (one small head)
    gui_pc_connections_qzfm_master_sensor.png        master sensor (head with a crown)

Run it from anywhere: /usr/bin/python3 resources/images/make_opm_lamps.py
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from make_logos import Canvas  # noqa: E402

SIZE = 48
C = SIZE / 2.0


def lamp(fill, rim):
    c = Canvas(SIZE, SIZE)
    c.disc(C, C, 18.0, rim)
    c.disc(C, C, 15.0, fill)
    # A highlight up left.
    c.disc(C - 5.0, C - 6.0, 4.5, tuple(min(255, v + 90) for v in fill))
    return c


def power(lit):
    c = Canvas(SIZE, SIZE)
    colour = (40, 200, 70) if lit else (40, 80, 50)
    c.disc(C, C, 19.0, (30, 30, 30))
    c.disc(C, C, 16.0, (70, 70, 70) if not lit else (20, 60, 30))
    # The power symbol: an open ring and a bar.
    c.ring(C, C + 1.0, 9.0, 3.5, colour)
    c.box(C - 4.5, 6.0, C + 4.5, 16.0, (70, 70, 70) if not lit else (20, 60, 30))
    c.stroke([(C, 8.0), (C, 20.0)], 3.5, colour)
    return c


def sensor(master):
    c = Canvas(SIZE, SIZE)
    body = (43, 49, 129) if master else (120, 120, 130)
    c.box(10.0, 26.0, 38.0, 44.0, body, radius=6.0)
    c.disc(C, 18.0, 8.0, body)
    if master:
        crown = (230, 180, 30)
        c.stroke([(14.0, 10.0), (18.0, 3.0), (C, 8.0), (30.0, 3.0), (34.0, 10.0)], 3.0, crown)
    return c


def main():
    pictures = {
        "gui_pc_connections_qzfm_orange_led.png": lamp((240, 140, 20), (150, 70, 0)),
        "gui_pc_connections_qzfm_green_led.png": lamp((40, 190, 60), (0, 90, 20)),
        "gui_pc_connections_qzfm_green_power_led_off.png": power(False),
        "gui_pc_connections_qzfm_green_power_led_on.png": power(True),
        "gui_pc_connections_qzfm_slave_sensor.png": sensor(False),
        "gui_pc_connections_qzfm_master_sensor.png": sensor(True),
    }
    for name, canvas in pictures.items():
        canvas.save(os.path.join(HERE, name))


if __name__ == "__main__":
    main()
