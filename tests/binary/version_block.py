"""Reads a VS_VERSIONINFO resource node by node, exactly as stored.

Every node is: length, value length, type (16 bits each), a null-terminated
UTF-16 key, padding to 32 bits, the value, padding to 32 bits, children.
Nothing is normalised, so order, lengths and terminators stay checkable.
"""

import struct
from collections import namedtuple

TYPE_BINARY = 0
TYPE_TEXT = 1

# offset: where the node starts; value: raw bytes of the value.
Node = namedtuple("Node", "offset length value_length type key value children")


class VersionBlockError(Exception):
    """The block's layout is broken (lengths out of bounds, no terminator)."""


def _align4(offset):
    return (offset + 3) & ~3


def _read_key(data, offset, end):
    """The null-terminated UTF-16 key at offset, and the offset after it."""
    position = offset
    while position + 1 < end:
        if data[position:position + 2] == b"\0\0":
            return (data[offset:position].decode("utf-16-le", "replace"),
                    position + 2)
        position += 2
    raise VersionBlockError(
        "key at offset {:#x} has no null terminator".format(offset))


def parse_node(data, offset=0, end=None):
    """The node at offset and all nodes beneath it."""
    end = len(data) if end is None else end
    if offset + 6 > end:
        raise VersionBlockError(
            "node header at offset {:#x} runs past {:#x}".format(offset, end))
    length, value_length, node_type = struct.unpack_from("<HHH", data, offset)
    node_end = offset + length
    if length < 6 or node_end > end:
        raise VersionBlockError(
            "node at offset {:#x} claims length {} past its parent's end "
            "{:#x}".format(offset, length, end))
    key, position = _read_key(data, offset + 6, node_end)
    position = _align4(position)
    # Text values count UTF-16 characters, binary ones bytes.
    value_size = value_length * 2 if node_type == TYPE_TEXT else value_length
    if position + value_size > node_end:
        raise VersionBlockError(
            "value of {!r} ({} bytes) runs past its node's end".format(
                key, value_size))
    value = data[position:position + value_size]
    position = _align4(position + value_size)
    children = []
    while position < node_end:
        child = parse_node(data, position, node_end)
        children.append(child)
        position = _align4(child.offset + child.length)
    return Node(offset, length, value_length, node_type, key, value, children)
