#!/usr/bin/env python3
"""Helpers of make-demo-media.sh:
  make-demo-media.py wmf OUT        writes the demo's WMF picture: a placeable Windows metafile
                                    drawn record by record, a vector picture of our own making
  make-demo-media.py orient JPEG N  gives a JPEG an EXIF block whose orientation tag is N
"""
import struct
import sys

WIDTH, HEIGHT = 1600, 900  # logical units, shown 960 pixels wide


class Metafile:
    def __init__(self):
        self.records = []
        self.objects = 0

    def record(self, function, *params):
        body = b"".join(struct.pack("<H", p & 0xFFFF) for p in params)
        self.records.append(struct.pack("<IH", 3 + len(params), function) + body)

    @staticmethod
    def colorref(r, g, b):
        value = r | g << 8 | b << 16
        return [value & 0xFFFF, value >> 16]

    def brush(self, r, g, b):
        self.record(0x02FC, 0, *self.colorref(r, g, b), 0)  # CreateBrushIndirect: solid
        self.record(0x012D, self.objects)  # SelectObject
        self.objects += 1

    def pen(self, r, g, b, width):
        self.record(0x02FA, 0, width, 0, *self.colorref(r, g, b))  # CreatePenIndirect: solid
        self.record(0x012D, self.objects)
        self.objects += 1

    def rectangle(self, left, top, right, bottom):
        self.record(0x041B, bottom, right, top, left)

    def ellipse(self, left, top, right, bottom):
        self.record(0x0418, bottom, right, top, left)

    def polygon(self, points):
        self.record(0x0324, len(points), *[c for p in points for c in p])

    def write(self, path):
        self.record(0x0000)  # end of file
        body = b"".join(self.records)
        words = (18 + len(body)) // 2
        max_record = max(len(r) for r in self.records) // 2
        header = struct.pack("<HHHIHIH", 1, 9, 0x0300, words, self.objects, max_record, 0)
        units_per_inch = WIDTH * 96 // 960
        placeable = struct.pack("<IHhhhhHI", 0x9AC6CDD7, 0, 0, 0, WIDTH, HEIGHT,
                                units_per_inch, 0)
        checksum = 0
        for (word,) in struct.iter_unpack("<H", placeable[:20]):
            checksum ^= word
        with open(path, "wb") as f:
            f.write(placeable + struct.pack("<H", checksum) + header + body)


def write_house(path):
    m = Metafile()
    m.record(0x020B, 0, 0)  # SetWindowOrg
    m.record(0x020C, HEIGHT, WIDTH)  # SetWindowExt
    m.pen(40, 40, 60, 6)
    m.brush(120, 180, 240)
    m.rectangle(0, 0, WIDTH, HEIGHT * 2 // 3)  # sky
    m.brush(250, 210, 60)
    m.ellipse(1220, 90, 1420, 290)  # sun
    m.brush(90, 160, 70)
    m.polygon([(0, 560), (400, 430), (800, 540), (1200, 420), (1600, 520), (1600, 900),
               (0, 900)])  # hills
    m.brush(230, 220, 200)
    m.rectangle(560, 500, 960, 760)  # house
    m.brush(170, 60, 50)
    m.polygon([(530, 510), (760, 340), (990, 510)])  # roof
    m.brush(110, 70, 40)
    m.rectangle(720, 620, 800, 760)  # door
    m.brush(180, 220, 250)
    m.rectangle(600, 560, 680, 620)  # windows
    m.rectangle(840, 560, 920, 620)
    m.write(path)


def orient_jpeg(path, orientation):
    """Puts an APP1 "Exif" segment, IFD0 holding only the orientation, after the SOI."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:2] == b"\xff\xd8", "not a JPEG"
    tiff = b"II*\x00" + struct.pack("<I", 8)
    tiff += struct.pack("<H", 1) + struct.pack("<HHIHH", 0x0112, 3, 1, orientation, 0)
    tiff += struct.pack("<I", 0)
    exif = b"Exif\x00\x00" + tiff
    segment = b"\xff\xe1" + struct.pack(">H", len(exif) + 2) + exif
    with open(path, "wb") as f:
        f.write(data[:2] + segment + data[2:])


if __name__ == "__main__":
    if sys.argv[1] == "wmf":
        write_house(sys.argv[2])
    elif sys.argv[1] == "orient":
        orient_jpeg(sys.argv[2], int(sys.argv[3]))
