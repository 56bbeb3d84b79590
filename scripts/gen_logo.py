#!/usr/bin/env python3
"""Draws the logo of the connection page into Resources/Images/Logo.bmp: our own simple drawing of a
gas stream (three waves) on a blue plate. Run it after changing the drawing and commit the picture.
"""
import math

from gen_images import OUT, write_bmp

WIDTH, HEIGHT = 160, 64
PLATE = (0, 84, 150)
EDGE = (0, 52, 100)
WAVES = [(235, 245, 255), (140, 200, 240), (80, 160, 220)]


def logo():
    pixels = []
    for y in range(HEIGHT):
        row = []
        for x in range(WIDTH):
            edge = x < 2 or y < 2 or x >= WIDTH - 2 or y >= HEIGHT - 2
            colour = EDGE if edge else PLATE
            for i, wave in enumerate(WAVES):
                centre = HEIGHT / 2 + (i - 1) * 12 + 6 * math.sin((x + i * 9) / 14.0)
                if abs(y - centre) < 2.2 and 8 <= x < WIDTH - 8:
                    colour = wave
                    break
            row.append(colour)
        pixels.append(row)
    return pixels


if __name__ == "__main__":
    OUT.mkdir(parents=True, exist_ok=True)
    write_bmp(OUT / "Logo.bmp", logo())
