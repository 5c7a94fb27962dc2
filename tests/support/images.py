"""Screen images: decoding PPM (from ImageMagick) and finding colours in them."""

import subprocess


class Image:
    """An RGB image held in memory (8 bits per sample)."""

    def __init__(self, width, height, data):
        self.width, self.height, self.data = width, height, data

    @classmethod
    def from_ppm(cls, blob):
        tokens, pos = [], 0
        while len(tokens) < 4:  # magic, width, height, maxval; '#' starts a comment up to the end of the line
            while blob[pos:pos + 1].isspace():
                pos += 1
            if blob[pos:pos + 1] == b"#":
                pos = blob.index(b"\n", pos)
                continue
            end = pos
            while not blob[end:end + 1].isspace():
                end += 1
            tokens.append(blob[pos:end])
            pos = end
        if tokens[0] != b"P6":
            raise ValueError(f"not a binary PPM: {tokens[0]!r}")
        width, height, maxval = (int(t) for t in tokens[1:])
        data = blob[pos + 1:]
        if maxval > 255:
            data = data[0::2][:width * height * 3]  # big-endian 16-bit samples: the high byte is enough
        elif maxval != 255:
            data = bytes(v * 255 // maxval for v in data)
        if len(data) < width * height * 3:
            raise ValueError("truncated PPM")
        return cls(width, height, data)

    @classmethod
    def load(cls, path):
        """Reads any image ImageMagick understands (PNG from screenshot())."""
        blob = subprocess.run(["/usr/bin/convert", str(path), "-depth", "8", "ppm:-"], capture_output=True,
                              check=True, timeout=30).stdout
        return cls.from_ppm(blob)

    def pixel(self, x, y):
        if not (0 <= x < self.width and 0 <= y < self.height):
            raise IndexError(f"pixel ({x}, {y}) outside {self.width}x{self.height}")
        i = (y * self.width + x) * 3
        return tuple(self.data[i:i + 3])

    def crop(self, x, y, w, h):
        rows = [self.data[((y + r) * self.width + x) * 3:((y + r) * self.width + x + w) * 3] for r in range(h)]
        return Image(w, h, b"".join(rows))

    def find(self, rgb, rect=None):
        """Bounding box (x, y, w, h) of the pixels of exactly this colour inside rect (default: everywhere), or
        None when there is none."""
        x0, y0, w, h = rect or (0, 0, self.width, self.height)
        pattern = bytes(rgb)
        left = top = right = bottom = None
        for y in range(y0, y0 + h):
            row = self.data[(y * self.width + x0) * 3:(y * self.width + x0 + w) * 3]
            i = row.find(pattern)
            while i >= 0 and i % 3:  # a match across two pixels
                i = row.find(pattern, i + 1)
            if i < 0:
                continue
            j = row.rfind(pattern)
            while j % 3:
                j = row.rfind(pattern, 0, j + 2)
            left = min(left, i // 3) if left is not None else i // 3
            right = max(right, j // 3) if right is not None else j // 3
            top = y if top is None else top
            bottom = y
        if left is None:
            return None
        return x0 + left, top, right - left + 1, bottom - top + 1


def close(rgb, expected, tolerance=12):
    return all(abs(a - b) <= tolerance for a, b in zip(rgb, expected))


def pixel(path, x, y):
    """(r, g, b) of one pixel of an image file."""
    return Image.load(path).pixel(x, y)
