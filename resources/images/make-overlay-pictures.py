#!/usr/bin/python3
# Writes the overlays' and the Properties tab's pictures as SVG (paths and basic shapes only, the
# lettering outlined from our embedded typefaces, as JUCE's SVG reader sets no text):
#   overlay-button-normal.svg, overlay-button-highlight.svg   83 x 31  the overlays' button
#   tutorial-prev.svg, tutorial-next.svg                      33 x 33  the tutorial's arrows
#   padlock-closed-light.svg, padlock-closed-dark.svg,
#   padlock-open-dark.svg                                     38 x 31  the Properties tab's lock
#   tutorial-*.svg                                          1000 x 680 the five tutorial slides
# Needs Debian's python3-fonttools; run by hand from this folder when a picture changes.
import math

from fontTools.pens.svgPathPen import SVGPathPen
from fontTools.pens.transformPen import TransformPen
from fontTools.ttLib import TTFont

FONTS = '../fonts/'
SANS = TTFont(FONTS + 'LiberationSans-Regular.ttf')
SANS_BOLD = TTFont(FONTS + 'LiberationSans-Bold.ttf')
ROUND = TTFont(FONTS + 'Quicksand-Bold.ttf')
TAG = TTFont(FONTS + 'Comfortaa-Bold.ttf')

BACKGROUND = '#61626a'   # the tutorial overlay's own colour, so a slide's edges do not show
SLATE = '#778c9c'        # (119,140,156)
NIGHT = '#42505a'        # (66,80,90)
DEEP = '#364149'         # (54,65,73)
LIGHT = '#cad1d7'        # (202,209,215)
VOICES = ['#ffcb2a', '#e8504a', '#4a90e2', '#5fbf6a']
MELODY = '#9ed1a5'


def num(v):
    return ('%.2f' % v).rstrip('0').rstrip('.')


def text_width(font, size, word):
    cmap = font.getBestCmap()
    glyphs = font.getGlyphSet()
    scale = size / font['head'].unitsPerEm
    return sum(glyphs[cmap[ord(c)]].width for c in word) * scale


def outline(font, size, x, baseline, word, fill, anchor='start'):
    glyphs = font.getGlyphSet()
    cmap = font.getBestCmap()
    scale = size / font['head'].unitsPerEm
    if anchor == 'middle':
        x -= text_width(font, size, word) / 2
    elif anchor == 'end':
        x -= text_width(font, size, word)
    pen = SVGPathPen(glyphs, ntos=num)
    for c in word:
        name = cmap[ord(c)]
        glyphs[name].draw(TransformPen(pen, (scale, 0, 0, -scale, x, baseline)))
        x += glyphs[name].width * scale
    commands = pen.getCommands()
    return '<path fill="%s" d="%s"/>' % (fill, commands) if commands else ''


def wrap(font, size, text, width):
    lines, line = [], ''
    for word in text.split():
        trial = (line + ' ' + word).strip()
        if line and text_width(font, size, trial) > width:
            lines.append(line)
            line = word
        else:
            line = trial
    if line:
        lines.append(line)
    return lines


def svg(width, height, body, defs=''):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">\n'
            '%s%s\n</svg>\n' % (width, height, width, height,
                                '  <defs>\n%s  </defs>\n' % defs if defs else '', body))


def write(name, content):
    with open(name, 'w') as f:
        f.write(content)


def rect(x, y, w, h, fill, rx=0, extra=''):
    return '<rect x="%s" y="%s" width="%s" height="%s" rx="%s" fill="%s"%s/>' % (
        num(x), num(y), num(w), num(h), num(rx), fill, extra)


# ---- the overlays' button ------------------------------------------------------------------

def button(face):
    # A soft shadow: a few slightly larger, faint rounded rectangles under the face, dropped 1 px.
    parts = []
    for grow, opacity in ((3, 0.05), (2, 0.08), (1, 0.12)):
        parts.append(rect(3 - grow, 3.5 - grow, 77 + 2 * grow, 25 + 2 * grow, 'black', 5 + grow,
                          ' fill-opacity="%s"' % opacity))
    parts.append(rect(3, 2.5, 77, 25, face, 5))
    return svg(83, 31, '\n'.join('  ' + p for p in parts))


write('overlay-button-normal.svg', button(SLATE))
write('overlay-button-highlight.svg', button(NIGHT))


# ---- the tutorial's arrows -----------------------------------------------------------------

def arrow(pointing_right):
    tip, back = (21, 13) if pointing_right else (12, 20)
    chevron = 'M%d 10 L%d 16.5 L%d 23' % (back, tip, back)
    return svg(33, 33, '\n'.join([
        '  <circle cx="16.5" cy="17.5" r="15" fill="black" fill-opacity="0.15"/>',
        '  <circle cx="16.5" cy="16.5" r="15" fill="%s"/>' % SLATE,
        '  <circle cx="16.5" cy="16.5" r="14.5" fill="none" stroke="%s" stroke-width="1"/>' % DEEP,
        '  <path d="%s" fill="none" stroke="white" stroke-width="3" stroke-linecap="round" stroke-linejoin="round"/>'
        % chevron]))


write('tutorial-prev.svg', arrow(False))
write('tutorial-next.svg', arrow(True))


# ---- the padlocks ----------------------------------------------------------------------------

def padlock(face, metal, open_shackle):
    parts = [rect(1, 2, 36, 28, 'black', 6, ' fill-opacity="0.12"'),
             rect(1, 1, 36, 28, face, 6),
             rect(1.5, 1.5, 35, 27, 'none', 5.5, ' stroke="%s" stroke-width="1"' % DEEP)]
    if open_shackle:
        # Swung open to the left: one leg still in the body, the other free.
        parts.append('<path d="M8 14 V8.5 A5 5 0 0 1 18 8.5 V10" fill="none" stroke="%s" stroke-width="2.4" '
                     'stroke-linecap="round"/>' % metal)
    else:
        parts.append('<path d="M14 15 V10 A5 5 0 0 1 24 10 V15" fill="none" stroke="%s" stroke-width="2.4"/>' % metal)
    parts.append(rect(11.5, 14, 15, 11, metal, 2))
    parts.append('<circle cx="19" cy="18.5" r="1.8" fill="%s"/>' % face)
    parts.append(rect(18.3, 19, 1.4, 3.5, face))
    return svg(38, 31, '\n'.join('  ' + p for p in parts))


write('padlock-closed-light.svg', padlock(LIGHT, NIGHT, False))
write('padlock-closed-dark.svg', padlock(NIGHT, LIGHT, False))
write('padlock-open-dark.svg', padlock(NIGHT, LIGHT, True))


# ---- the tutorial slides ---------------------------------------------------------------------

def slide(name, title, paragraphs, drawing):
    parts = [rect(0, 0, 1000, 680, BACKGROUND)]
    parts.append(outline(ROUND, 44, 60, 92, title, 'white'))
    parts.append(rect(60, 110, 120, 4, VOICES[0], 2))
    y = 160
    for p in paragraphs:
        for line in wrap(SANS, 19, p, 330):
            parts.append(outline(SANS, 19, 60, y, line, '#e6e9ec'))
            y += 27
        y += 16
    parts.extend(drawing)
    write(name, svg(1000, 680, '\n'.join('  ' + p for p in parts if p)))


def panel(x, y, w, h):
    return [rect(x + 4, y + 6, w, h, 'black', 10, ' fill-opacity="0.25"'),
            rect(x, y, w, h, '#2b2c31', 10),
            rect(x + 0.5, y + 0.5, w - 1, h - 1, 'none', 10, ' stroke="%s" stroke-width="1"' % DEEP)]


def grid(x, y, w, h, rows, step):
    out = []
    for r in range(rows + 1):
        out.append('<path d="M%s %s H%s" stroke="#3a3b42" stroke-width="1"/>' % (num(x), num(y + r * step), num(x + w)))
    return out


def note(x, y, w, colour, h=12):
    return rect(x, y, w, h, colour, 3)


def callout(x, y, number, label):
    return ['<circle cx="%d" cy="%d" r="15" fill="%s"/>' % (x, y, VOICES[0]),
            outline(SANS_BOLD, 18, x, y + 6.5, number, '#1c1d22', 'middle'),
            outline(SANS, 17, x + 24, y + 6, label, 'white')]


def overview():
    d = panel(440, 70, 500, 470)
    d.append(rect(440, 70, 500, 56, '#0c0c0e', 10))
    d.append(rect(440, 110, 500, 16, '#0c0c0e'))
    d.append(rect(615, 82, 150, 34, '#f5c232', 8))
    d.append(outline(TAG, 15, 690, 104, 'Harmonize', '#1c1d22', 'middle'))
    for i in range(5):
        d.append(rect(460 + 26 * i, 90, 16, 16, SLATE, 3))
    d.extend(grid(460, 150, 300, 300, 12, 25))
    melody = [(470, 300, 60), (535, 275, 40), (580, 250, 70), (655, 275, 35), (695, 300, 55)]
    for x, y, w in melody:
        d.append(note(x, y, w, MELODY))
    for v, shift in ((0, -75), (1, -50), (2, 50)):
        for x, y, w in melody:
            d.append(note(x, y + shift, w, VOICES[v + 1] if v else VOICES[0]))
    d.append(rect(780, 150, 140, 300, '#3f4048', 6))
    for i, colour in enumerate(VOICES):
        d.append(rect(798 + 28 * i, 230, 14, 190, '#2b2c31', 4))
        d.append(rect(798 + 28 * i, 330 - 20 * i, 14, 90 + 20 * i, colour, 4))
    d.append(outline(TAG, 14, 850, 185, 'Mixer', 'white', 'middle'))
    d.extend(callout(470, 580, '1', 'Import'))
    d.extend(callout(600, 580, '2', 'Check key'))
    d.extend(callout(760, 580, '3', 'Harmonize'))
    d.extend(callout(470, 625, '4', 'Edit and mix the voices'))
    return d


def advanced_edit():
    d = panel(440, 90, 500, 440)
    d.extend(grid(460, 110, 460, 400, 16, 25))
    d.append(note(520, 285, 340, MELODY, 30))
    d.append('<path d="M520 300 C600 280 680 318 760 296 S840 302 860 300" fill="none" stroke="#2b6b3a" stroke-width="3"/>')
    handles = [(520, 300), (860, 300), (690, 270), (690, 330), (560, 285), (820, 285), (600, 315), (780, 315)]
    for hx, hy in handles:
        d.append(rect(hx - 6, hy - 6, 12, 12, 'white', 2, ' stroke="%s" stroke-width="1.5"' % DEEP))
    d.append('<path d="M690 258 V170 M680 182 L690 170 L700 182" fill="none" stroke="%s" stroke-width="3" '
             'stroke-linecap="round" stroke-linejoin="round"/>' % VOICES[0])
    d.append(outline(SANS, 16, 710, 190, 'pitch', VOICES[0]))
    d.append('<path d="M520 345 V420 M860 345 V420 M520 410 H860 M532 400 L520 410 L532 420 M848 400 L860 410 L848 420" '
             'fill="none" stroke="%s" stroke-width="2.5" stroke-linecap="round" stroke-linejoin="round"/>' % SLATE)
    d.append(outline(SANS, 16, 690, 445, 'start, end and fades', SLATE, 'middle'))
    return d


def vibrato_edit():
    d = panel(440, 90, 500, 440)
    d.extend(grid(460, 110, 460, 400, 16, 25))
    d.append(note(500, 300, 380, MELODY, 24))
    wave = 'M500 312'
    for i in range(1, 381):
        depth = 6 + 22 * i / 380.0
        wave += ' L%s %s' % (num(500 + i), num(312 - depth * math.sin(i / 380.0 * 2 * math.pi * 7)))
    d.append('<path d="%s" fill="none" stroke="%s" stroke-width="3" stroke-linejoin="round"/>' % (wave, VOICES[2]))
    for hx, hy in ((520, 300), (860, 282), (690, 230)):
        d.append(rect(hx - 6, hy - 6, 12, 12, 'white', 2, ' stroke="%s" stroke-width="1.5"' % DEEP))
    d.append(outline(SANS, 16, 520, 270, 'depth at the start', SLATE, 'middle'))
    d.append(outline(SANS, 16, 850, 252, 'depth at the end', SLATE, 'middle'))
    d.append(outline(SANS, 16, 690, 210, 'rate', VOICES[0], 'middle'))
    d.append('<path d="M640 230 H740 M650 222 L640 230 L650 238 M730 222 L740 230 L730 238" fill="none" stroke="%s" '
             'stroke-width="2.5" stroke-linecap="round" stroke-linejoin="round"/>' % VOICES[0])
    return d


def harmonization():
    d = panel(440, 90, 500, 440)
    d.append(rect(460, 110, 460, 40, '#3f4048', 6))
    chords = ['C', 'Am', 'F', 'G']
    for i, c in enumerate(chords):
        d.append(outline(TAG, 18, 517 + 115 * i, 137, c, 'white', 'middle'))
        if i:
            d.append('<path d="M%d 116 V144" stroke="%s" stroke-width="1"/>' % (460 + 115 * i, SLATE))
    d.extend(grid(460, 170, 460, 340, 17, 20))
    rows = {'m': [330, 350, 370, 330], 0: [290, 310, 330, 290], 1: [250, 270, 290, 270], 2: [410, 430, 450, 430]}
    for key, ys in rows.items():
        colour = MELODY if key == 'm' else [VOICES[0], VOICES[1], VOICES[2]][key]
        for i, yy in enumerate(ys):
            d.append(note(470 + 115 * i, yy, 95, colour))
    d.append(rect(470, 480, 14, 14, MELODY, 3))
    d.append(outline(SANS, 15, 492, 492, 'melody', 'white'))
    for i, label in enumerate(['voice 1', 'voice 2', 'voice 3']):
        d.append(rect(580 + 110 * i, 480, 14, 14, VOICES[i], 3))
        d.append(outline(SANS, 15, 602 + 110 * i, 492, label, 'white'))
    return d


def snapshots():
    d = panel(440, 90, 500, 440)
    names = ['Back to Arrangement', 'Snapshot 1', 'Snapshot 2', 'Snapshot 3', '']
    d.append(rect(470, 120, 180, 180, SLATE, 4))
    for i, n in enumerate(names):
        y = 120 + 36 * i
        if i == 2:
            d.append(rect(470.5, y + 0.5, 179, 35, NIGHT, 4))
        if i < 4:
            d.append('<path d="M470 %d H650" stroke="%s" stroke-width="1"/>' % (y + 36, DEEP))
        if n:
            d.append(outline(SANS, 14, 480, y + 23, n, 'white' if i == 2 else NIGHT))
        else:
            d.append(outline(SANS_BOLD, 22, 560, y + 27, '+', NIGHT, 'middle'))
    # A keyboard of two octaves; the snapshot is dragged onto one key.
    kx, ky = 470, 360
    whites = 14
    for i in range(whites):
        d.append(rect(kx + 30 * i, ky, 29, 120, '#f5f5dc' if i != 9 else VOICES[0], 2))
    for i in range(whites - 1):
        if i % 7 in (2, 6):
            continue
        d.append(rect(kx + 30 * i + 20, ky, 18, 72, '#111111', 2))
    d.append('<path d="M650 210 C760 230 760 300 755 350" fill="none" stroke="%s" stroke-width="3" '
             'stroke-dasharray="8 6" stroke-linecap="round"/>' % VOICES[0])
    d.append('<path d="M745 338 L755 352 L765 338" fill="none" stroke="%s" stroke-width="3" stroke-linecap="round" '
             'stroke-linejoin="round"/>' % VOICES[0])
    d.append(outline(SANS, 16, 770, 260, 'drag onto a key', VOICES[0]))
    return d


slide('tutorial-overview.svg', 'Overview', [
    'Import a sung or played melody, audio or MIDI, with the open button or by dropping a file on the window.',
    'Check the key and scale the analysis found, then press Harmonize.',
    'Up to four voices are written for you. Edit them in the arranger, the piano roll or the score view.',
    'Balance and shape every voice in the Mixer and Voice Control tabs.',
], overview())

slide('tutorial-advanced-edit.svg', 'Advanced Edit', [
    'Double-click a note to enter advanced edit mode.',
    'Handles appear around the note: drag them to change its pitch, volume, fades and the transitions into and out of it.',
    'Hold ALT while dragging the pitch to fine tune.',
    'Double-click the background to leave the mode.',
], advanced_edit())

slide('tutorial-vibrato-edit.svg', 'Vibrato Edit', [
    'Switch on vibrato editing in the toolbar to give a note an artificial vibrato.',
    'Drag the handles to set its rate and how deep it swings at the start and at the end of the note.',
    'The Drift control keeps as much of the natural vibrato of the recording as you like.',
], vibrato_edit())

slide('tutorial-harmonization.svg', 'Harmonization', [
    'Select notes, or nothing for the whole melody, and press Harmonize.',
    'Choose the mode, the scale and the range of the voices in the Harmony Settings tab.',
    'Change a chord in the chord bar above the piano roll and the voices follow it at once.',
], harmonization())

slide('tutorial-snapshots.svg', 'Snapshots', [
    'A snapshot keeps a selection together with its own mix.',
    'Create one with the add row of the Snapshots tab and recall it with a click.',
    'Drag a snapshot onto the keyboard to trigger it from a MIDI note while MIDI trigger mode is on.',
], snapshots())
