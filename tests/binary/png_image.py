"""Reads PNG files: their chunks as stored, and 8-bit RGBA pixels."""

import struct
import zlib
from collections import namedtuple

SIGNATURE = b"\x89PNG\r\n\x1a\n"

Chunk = namedtuple("Chunk", "kind data crc_ok")
Header = namedtuple(
    "Header", "width height bit_depth colour_type compression filter interlace")


class PngError(Exception):
    """The data is not a readable PNG."""


def read_chunks(data):
    """Every chunk in order, with whether its CRC matches."""
    if not data.startswith(SIGNATURE):
        raise PngError("no PNG signature (starts {})".format(data[:8].hex()))
    chunks = []
    position = len(SIGNATURE)
    while position < len(data):
        if position + 12 > len(data):
            raise PngError("truncated chunk at offset {}".format(position))
        (length,) = struct.unpack_from(">I", data, position)
        kind = data[position + 4:position + 8]
        body = data[position + 8:position + 8 + length]
        if len(body) != length or position + 12 + length > len(data):
            raise PngError("chunk {!r} runs past the end".format(kind))
        (crc,) = struct.unpack_from(">I", data, position + 8 + length)
        chunks.append(Chunk(kind.decode("latin-1"), body,
                            zlib.crc32(kind + body) & 0xFFFFFFFF == crc))
        position += 12 + length
    return chunks


def read_header(chunk):
    """The IHDR chunk's fields."""
    if len(chunk.data) != 13:
        raise PngError("IHDR holds {} bytes, not 13".format(len(chunk.data)))
    return Header(*struct.unpack(">IIBBBBB", chunk.data))


def _paeth(left, up, up_left):
    estimate = left + up - up_left
    distances = (abs(estimate - left), abs(estimate - up),
                 abs(estimate - up_left))
    if distances[0] <= distances[1] and distances[0] <= distances[2]:
        return left
    return up if distances[1] <= distances[2] else up_left


def decode_rgba(data):
    """Rows of RGBA bytes of a non-interlaced 8-bit RGBA PNG."""
    chunks = read_chunks(data)
    header = read_header(chunks[0])
    if (header.bit_depth, header.colour_type, header.interlace) != (8, 6, 0):
        raise PngError("not 8-bit non-interlaced RGBA: {}".format(header))
    try:
        raw = zlib.decompress(
            b"".join(c.data for c in chunks if c.kind == "IDAT"))
    except zlib.error as error:
        raise PngError("image data does not inflate: {}".format(error))
    stride = header.width * 4
    if len(raw) != header.height * (stride + 1):
        raise PngError("image data holds {} bytes, expected {}".format(
            len(raw), header.height * (stride + 1)))
    rows = []
    previous = bytes(stride)
    for row in range(header.height):
        start = row * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            left = line[i - 4] if i >= 4 else 0
            up = previous[i]
            up_left = previous[i - 4] if i >= 4 else 0
            predictor = {0: 0, 1: left, 2: up, 3: (left + up) // 2,
                         4: _paeth(left, up, up_left)}.get(kind)
            if predictor is None:
                raise PngError("row {} has filter type {}".format(row, kind))
            line[i] = (line[i] + predictor) & 0xFF
        rows.append(bytes(line))
        previous = line
    return rows
