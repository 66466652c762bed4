#!/usr/bin/env python3
"""Draws the status tab's eleven pictures as small GIF files (the printer's
state, the logo or cleaning reminder, the ribbon by type) into the folder
given, this one by default. Standard library only; the files are committed,
so the build needs no Python: run this again after changing a drawing."""
import os
import struct
import sys

# 3x5 letters for the few words the pictures carry.
FONT = {
    'A': ['.#.', '#.#', '###', '#.#', '#.#'], 'C': ['.##', '#..', '#..', '#..', '.##'],
    'E': ['###', '#..', '##.', '#..', '###'], 'K': ['#.#', '#.#', '##.', '#.#', '#.#'],
    'L': ['#..', '#..', '#..', '#..', '###'], 'M': ['#.#', '###', '###', '#.#', '#.#'],
    'N': ['#.#', '###', '###', '###', '#.#'], 'O': ['###', '#.#', '#.#', '#.#', '###'],
    'P': ['##.', '#.#', '##.', '#..', '#..'], 'U': ['#.#', '#.#', '#.#', '#.#', '###'],
    'V': ['#.#', '#.#', '#.#', '#.#', '.#.'], 'Y': ['#.#', '#.#', '.#.', '.#.', '.#.'],
    'Z': ['###', '..#', '.#.', '#..', '###'], '7': ['###', '..#', '.#.', '.#.', '.#.'],
    '1': ['.#.', '##.', '.#.', '.#.', '###'], '0': ['###', '#.#', '#.#', '#.#', '###'],
    '-': ['...', '...', '###', '...', '...'], '?': ['##.', '..#', '.#.', '...', '.#.'],
    '!': ['.#.', '.#.', '.#.', '...', '.#.'], ' ': ['...'] * 5,
}

PALETTE = [
    (0xD4, 0xD0, 0xC8),  # 0 the window face behind everything
    (0, 0, 0),           # 1 black
    (255, 255, 255),     # 2 white
    (240, 220, 0),       # 3 yellow
    (220, 0, 140),       # 4 magenta
    (0, 170, 230),       # 5 cyan
    (0, 160, 60),        # 6 green
    (220, 30, 30),       # 7 red
    (140, 140, 140),     # 8 grey
    (120, 60, 200),      # 9 violet (UV)
    (200, 200, 210),     # 10 clear overlay (PO)
    (30, 60, 160),       # 11 dark blue
    (250, 160, 0),       # 12 orange
    (90, 90, 90),        # 13 dark grey
    (170, 220, 255),     # 14 light blue
    (255, 240, 200),     # 15 cream
]


class Canvas:
    def __init__(self, width, height, background=0):
        self.width, self.height = width, height
        self.pixels = [background] * (width * height)

    def box(self, left, top, right, bottom, colour):
        for y in range(max(0, top), min(self.height, bottom)):
            for x in range(max(0, left), min(self.width, right)):
                self.pixels[y * self.width + x] = colour

    def frame(self, left, top, right, bottom, colour):
        self.box(left, top, right, top + 1, colour)
        self.box(left, bottom - 1, right, bottom, colour)
        self.box(left, top, left + 1, bottom, colour)
        self.box(right - 1, top, right, bottom, colour)

    def disc(self, cx, cy, r, colour):
        for y in range(cy - r, cy + r + 1):
            for x in range(cx - r, cx + r + 1):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r and 0 <= x < self.width and 0 <= y < self.height:
                    self.pixels[y * self.width + x] = colour

    def text(self, left, top, words, colour, scale=1):
        x = left
        for ch in words:
            for row, line in enumerate(FONT[ch]):
                for col, mark in enumerate(line):
                    if mark == '#':
                        self.box(x + col * scale, top + row * scale, x + (col + 1) * scale, top + (row + 1) * scale,
                                 colour)
            x += 4 * scale

    def copy(self):
        other = Canvas(self.width, self.height)
        other.pixels = list(self.pixels)
        return other


def text_width(words, scale=1):
    return len(words) * 4 * scale - scale


def lzw(pixels, min_code_size):
    """GIF's variable-length LZW, least significant bit first."""
    clear, end = 1 << min_code_size, (1 << min_code_size) + 1
    table = {(i,): i for i in range(clear)}
    next_code, size = end + 1, min_code_size + 1
    bits, nbits, out = 0, 0, bytearray()

    def emit(code):
        nonlocal bits, nbits
        bits |= code << nbits
        nbits += size
        while nbits >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            nbits -= 8

    emit(clear)
    run = (pixels[0],)
    for p in pixels[1:]:
        candidate = run + (p,)
        if candidate in table:
            run = candidate
            continue
        emit(table[run])
        if next_code < 4096:
            table[candidate] = next_code
            next_code += 1
            if next_code > (1 << size) and size < 12:
                size += 1
        else:
            emit(clear)
            table = {(i,): i for i in range(clear)}
            next_code, size = end + 1, min_code_size + 1
        run = (p,)
    emit(table[run])
    emit(end)
    if nbits:
        out.append(bits & 0xFF)
    return bytes(out)


def gif(frames, delays_cs):
    """frames: canvases of one size; delays in hundredths of a second."""
    width, height = frames[0].width, frames[0].height
    data = bytearray(b'GIF89a')
    data += struct.pack('<HHBBB', width, height, 0xF3, 0, 0)  # global table of 16 colours
    for r, g, b in PALETTE:
        data += bytes((r, g, b))
    if len(frames) > 1:
        data += b'\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00'  # loop for ever
    for canvas, delay in zip(frames, delays_cs):
        data += b'\x21\xF9\x04' + struct.pack('<BHBB', 0x04, delay, 0, 0)
        data += b'\x2C' + struct.pack('<HHHHB', 0, 0, width, height, 0)
        data += bytes((4,))
        body = lzw(canvas.pixels, 4)
        for i in range(0, len(body), 255):
            chunk = body[i:i + 255]
            data += bytes((len(chunk),)) + chunk
        data += b'\x00'
    data += b'\x3B'
    return bytes(data)


def card(canvas, left, top, colour=15):
    canvas.box(left, top, left + 30, top + 19, colour)
    canvas.frame(left, top, left + 30, top + 19, 13)
    canvas.box(left + 3, top + 4, left + 11, top + 12, 14)  # the photo
    canvas.box(left + 14, top + 5, left + 27, top + 6, 13)  # text lines
    canvas.box(left + 14, top + 9, left + 24, top + 10, 13)


def printer(canvas):
    canvas.box(4, 14, 44, 36, 8)
    canvas.frame(4, 14, 44, 36, 13)
    canvas.box(8, 22, 40, 25, 1)  # the card slot


def logo():
    c = Canvas(120, 30)
    c.box(0, 2, 120, 28, 11)
    c.text(8, 7, 'ZK-710', 2, scale=3)
    c.box(84, 8, 112, 22, 15)
    c.frame(84, 8, 112, 22, 2)
    c.box(84, 11, 112, 14, 1)  # a magnetic stripe
    return [c], [0]


def cleaning():
    frames = []
    for step in range(4):
        c = Canvas(120, 30)
        c.box(0, 2, 120, 28, 12)
        c.text(6, 9, 'CLEAN', 1, scale=3)
        x = 80 + step * 6
        c.box(x, 6, x + 8, 24, 2)  # the cleaning card passing
        c.frame(x, 6, x + 8, 24, 13)
        frames.append(c)
    return frames, [40] * 4


def ready():
    c = Canvas(48, 48)
    printer(c)
    c.disc(36, 18, 3, 6)  # the lamp lit green
    return [c], [0]


def run():
    frames = []
    for step in range(6):
        c = Canvas(48, 48)
        printer(c)
        c.disc(36, 18, 3, 6 if step % 2 == 0 else 8)
        x = -20 + step * 10
        card(c, x, 26)
        frames.append(c)
    return frames, [20] * 6


def error():
    frames = []
    for lit in (True, False):
        c = Canvas(48, 48)
        printer(c)
        if lit:
            c.disc(24, 12, 10, 7)
            c.text(23, 6, '!', 2, scale=2)
        frames.append(c)
    return frames, [50, 30]


def ribbon(panels, label):
    c = Canvas(64, 24)
    width = 56 // len(panels)
    for i, colour in enumerate(panels):
        c.box(4 + i * width, 2, 4 + (i + 1) * width, 14, colour)
    c.frame(3, 1, 5 + len(panels) * width, 15, 13)
    c.text((64 - text_width(label)) // 2, 17, label, 1)
    return [c], [0]


def unknown_ribbon():
    c = Canvas(64, 24)
    c.box(4, 2, 60, 14, 8)
    c.frame(3, 1, 61, 15, 13)
    c.text(26, 3, '?', 2, scale=2)
    c.text((64 - text_width('?')) // 2, 17, '?', 1)
    return [c], [0]


PICTURES = {
    'LOGO': logo, 'CLEANING': cleaning, 'READY': ready, 'RUN': run, 'ERROR': error,
    'YMCK': lambda: ribbon([3, 4, 5, 1], 'YMCK'),
    'YMCKPO': lambda: ribbon([3, 4, 5, 1, 10], 'YMCKPO'),
    'K': lambda: ribbon([1], 'K'),
    'YMCKK': lambda: ribbon([3, 4, 5, 1, 1], 'YMCKK'),
    'YMCKUV': lambda: ribbon([3, 4, 5, 1, 9], 'YMCKUV'),
    'INKUNK': unknown_ribbon,
}


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    for name, draw in PICTURES.items():
        frames, delays = draw()
        with open(os.path.join(folder, name + '.gif'), 'wb') as f:
            f.write(gif(frames, delays))


if __name__ == '__main__':
    main()
