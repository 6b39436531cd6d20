#!/usr/bin/python3
# Prints an SVG path of a word set in one of our embedded typefaces, so that the pictures'
# lettering is plain outlines (JUCE's SVG reader does not set text in a given face).
# Needs Debian's python3-fonttools; only run by hand when a picture's word changes.
#
#   word-outline.py FONT.ttf SIZE CENTRE_X BASELINE_Y WORD
import sys

from fontTools.pens.svgPathPen import SVGPathPen
from fontTools.pens.transformPen import TransformPen
from fontTools.ttLib import TTFont


def main():
    font_file, size, centre_x, baseline, word = sys.argv[1], float(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4]), sys.argv[5]
    font = TTFont(font_file)
    glyphs = font.getGlyphSet()
    cmap = font.getBestCmap()
    scale = size / font["head"].unitsPerEm
    names = [cmap[ord(c)] for c in word]
    width = sum(glyphs[n].width for n in names) * scale
    x = centre_x - width / 2
    pen = SVGPathPen(glyphs, ntos=lambda v: ("%.2f" % v).rstrip("0").rstrip("."))
    for n in names:
        glyphs[n].draw(TransformPen(pen, (scale, 0, 0, -scale, x, baseline)))
        x += glyphs[n].width * scale
    print(pen.getCommands())


if __name__ == "__main__":
    main()
