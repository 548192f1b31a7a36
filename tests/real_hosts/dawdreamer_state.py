"""Vemlor's state as DawDreamer saves it: the component's stream and the patch identity record."""
import re
import struct
import tempfile


def identity(state: bytes):
    """The patch identity record at the end of the plug-in's state: kind, index, modified, name."""
    for p in range(len(state) - 24, 4, -1):
        one, count = struct.unpack_from("<ii", state, p - 4)
        if one != 1 or count != 3:
            continue
        kind, index, modified, length = struct.unpack_from("<iiii", state, p + 4)
        end = p + 20 + length
        if 0 <= kind <= 2 and modified in (0, 1) and 0 <= length and end + 4 == len(state):
            return kind, index, modified, state[p + 20:end].decode("utf-8", "replace")
    return None


JUCE_BASE64 = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"


def juce_base64(text: bytes) -> bytes:
    """JUCE's MemoryBlock text form: the byte count, '.', then 6 bits a character, low bits first."""
    size, _, body = text.partition(b".")
    value = 0
    for k, c in enumerate(body.decode()):
        value |= JUCE_BASE64.index(c) << (6 * k)
    return value.to_bytes((6 * len(body) + 7) // 8, "little")[: int(size)]


def component_state(p) -> bytes:
    # The host saves the component's stream in its own XML.
    with tempfile.NamedTemporaryFile(suffix=".state") as f:
        p.save_state(f.name)
        data = open(f.name, "rb").read()
    m = re.search(rb"<IComponent>([^<]+)</IComponent>", data)
    return juce_base64(m.group(1).strip()) if m else b""
