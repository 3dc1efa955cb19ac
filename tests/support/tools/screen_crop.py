"""A rectangle of a screenshot, for the scripts that read colours and ink off the screen.

It reads the image through ImageMagick's convert, as a binary PPM."""
import subprocess


def read_crop(image, x, y, w, h):
    """The rectangle's width, height and pixels: a list of (r, g, b), row by row."""
    ppm = subprocess.run(["convert", image, "-crop", f"{w}x{h}+{x}+{y}", "+repage", "ppm:-"],
                         check=True, capture_output=True).stdout
    # P6 header: magic, width, height, maxval, each separated by whitespace.
    fields = ppm.split(maxsplit=4)
    width, height = int(fields[1]), int(fields[2])
    data = fields[4]
    return width, height, [tuple(data[i:i + 3]) for i in range(0, width * height * 3, 3)]


def parse_colour(text):
    """#rrggbb as (r, g, b)."""
    return tuple(int(text[i:i + 2], 16) for i in (1, 3, 5))
