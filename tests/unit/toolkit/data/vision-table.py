#!/usr/bin/env python3
"""Writes vision.tsv: screen colours as people with each colour-vision deficiency see them.

Dichromacies use the severity 1.0 matrices of Machado, Oliveira and Fernandes (2009), "A
Physiologically-based Model for Simulation of Color Vision Deficiency", IEEE TVCG 15(6), as the
paper's supplementary table publishes them; achromatopsia keeps only the luminance (ITU-R BT.709
weights). Both work on linear-light sRGB: decode, transform, clamp to 0..1, encode, round to 8 bits
(an exact half up). Plain Python, no packages:  python3 vision-table.py > vision.tsv
"""
import math

MATRICES = {
    "protanopia": [[0.152286, 1.052583, -0.204868],
                   [0.114503, 0.786281, 0.099216],
                   [-0.003882, -0.048116, 1.051998]],
    "deuteranopia": [[0.367322, 0.860646, -0.227968],
                     [0.280085, 0.672501, 0.047413],
                     [-0.011820, 0.042940, 0.968881]],
    "tritanopia": [[1.255528, -0.076749, -0.178779],
                   [-0.078411, 0.930809, 0.147602],
                   [0.004733, 0.691367, 0.303900]],
}
LUMINANCE = [0.2126, 0.7152, 0.0722]


def decode(c):
    c /= 255
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


def encode(v):
    v = min(max(v, 0.0), 1.0)
    e = 12.92 * v if v <= 0.0031308 else 1.055 * v ** (1 / 2.4) - 0.055
    x = e * 255
    f = math.floor(x)
    return f + 1 if x - f >= 0.5 else f


def simulate(rgb, kind):
    lin = [decode(c) for c in rgb]
    if kind == "achromatopsia":
        y = sum(w * c for w, c in zip(LUMINANCE, lin))
        return [encode(y)] * 3
    m = MATRICES[kind]
    return [encode(sum(m[i][j] * lin[j] for j in range(3))) for i in range(3)]


COLOURS = [0x000000, 0xFFFFFF, 0x808080, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF, 0xFF00FF,
           0xFF8000, 0x1E90FF, 0x228B22, 0xDC143C, 0x8A2BE2, 0x7FFF00, 0x40E0D0, 0xA52A2A, 0xF5DEB3,
           0x123456, 0x0A0B0C, 0x050000, 0x000005, 0x336699, 0xC0FFEE, 0x767676, 0xFFA07A]

print("# colour vision: colour, kind, seen (RRGGBB); Machado, Oliveira and Fernandes 2009, severity 1.0")
for kind in ["protanopia", "deuteranopia", "tritanopia", "achromatopsia"]:
    for c in COLOURS:
        seen = simulate([(c >> 16) & 255, (c >> 8) & 255, c & 255], kind)
        print("%06X\t%s\t%02X%02X%02X" % (c, kind, *seen))
