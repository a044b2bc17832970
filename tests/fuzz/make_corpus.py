#!/usr/bin/env python3
"""Writes the fuzzers' seed corpus: a few valid and nearly valid chunks and files.

Each seed starts with the fuzz input's control byte (bit 0: answer Cancel to the
newer-version question; bits 4..7: the current program), followed by the bytes in
the effect's wire format: big-endian 32-bit words, text in byte order.

Run it from anywhere; it rewrites tests/fuzz/corpus/.
"""
import pathlib
import struct
import zlib

PROGRAM_ID = 0x4566
BANK_ID = 0x4562
DEFAULTS = [1.0, 0.5, 0.0, 0.0, 0.5, 0.5, 0.0, 0.5, 0.0]
SETTING = [0.0, 0.75, 0.625, 0.25, 0.875, 0.125, 0.5, 0.375, 0.0625]


def header(identifier, version=1, dither_off=True, name=b""):
    chunk = bytearray(288)
    struct.pack_into(">II", chunk, 0, identifier, version)
    chunk[8:16] = bytes([0xFD, 0xEC, 0xDB, 0xCA, 0, 0, 1 if dither_off else 0, 1])
    chunk[264:264 + len(name)] = name
    return chunk


def record(name, values):
    return name.ljust(24, b"\0") + struct.pack(">%df" % len(values), *values)


def program_chunk(name, values, **options):
    return bytes(header(PROGRAM_ID, name=name, **options)) + struct.pack(">%df" % len(values), *values)


def bank_chunk(values_per_program, **options):
    records = b"".join(record(b"Bank %d" % (i + 1), (SETTING if i % 2 else DEFAULTS)[:values_per_program])
                       for i in range(16))
    return bytes(header(BANK_ID, name=b"Kelt AS", **options)) + records


def state_envelope(payload, program=0, version=1, contents=0):
    """The plug-in formats' saved state: little-endian magic "EdgS", version, program, size,
    CRC-32 of the program word (and from version 2 the contents word) and the payload; from
    version 2 the contents word (bits 0..7 the kind, 0 a bank, 1 one program; bit 8 the
    bypass); then the payload."""
    program_word = struct.pack("<I", program)
    contents_word = struct.pack("<I", contents) if version >= 2 else b""
    crc = zlib.crc32(payload, zlib.crc32(contents_word, zlib.crc32(program_word)))
    return (b"EdgS" + struct.pack("<I", version) + program_word + struct.pack("<II", len(payload), crc) +
            contents_word + payload)


def control(program=0, cancel=False):
    return bytes([(program << 4) | (1 if cancel else 0)])


SEEDS = {
    "program_chunk": {
        "default": control() + program_chunk(b"Default 1", DEFAULTS),
        "setting_dither_on": control(program=3) + program_chunk(b"Punchy Drums", SETTING, dither_off=False),
        "newer_version_cancel": control(cancel=True) + program_chunk(b"Later", SETTING, version=2),
        "eight_values": control(program=15) + program_chunk(b"Older", SETTING[:8]),
    },
    "bank_chunk": {
        "full": control(program=2) + bank_chunk(9),
        "eight_values": control() + bank_chunk(8, dither_off=False),
        "oversized": control(program=1) + bank_chunk(9) + bytes(4),
    },
    "preset_file": {
        "setting": control() + program_chunk(b"Tight Snare", SETTING),
        "newer_version_ok": control(program=7) + program_chunk(b"Later", DEFAULTS, version=2),
        "newer_version_cancel": control(cancel=True) + program_chunk(b"Later", SETTING, version=2),
        "foreign": control() + bytes(header(BANK_ID)) + struct.pack(">9f", *SETTING),
    },
}

# Saved format state is whole, without the control byte.
SEEDS["state_envelope"] = {
    "bank": state_envelope(bank_chunk(9)),
    "program_15_dither_on": state_envelope(bank_chunk(8, dither_off=False), program=15),
    "newer_format": state_envelope(bank_chunk(9), version=3),
    "bypassed": state_envelope(bank_chunk(9), program=4, version=2, contents=0x100),
    "one_program": state_envelope(program_chunk(b"Punchy Kick", SETTING), version=2, contents=1),
}

# An LV2 property: a type byte (below 0xF0: an atom:Chunk, as saved), then the envelope.
SEEDS["lv2_state"] = {
    "chunk": b"\x00" + state_envelope(bank_chunk(9)),
    "program_15_dither_on": b"\x00" + state_envelope(bank_chunk(8, dither_off=False), program=15),
    "other_type": b"\xff" + state_envelope(bank_chunk(9)),
}

# The first byte is how many bytes the host's stream hands over per call (0 counts as 256),
# the rest the stream's contents: a state, one with more after it, one cut short.
SEEDS["vst3_state"] = {
    "whole": b"\x00" + state_envelope(bank_chunk(9)),
    "trickle_program_15": b"\x07" + state_envelope(bank_chunk(8, dither_off=False), program=15),
    "followed": b"\x40" + state_envelope(bank_chunk(9)) + b"\x01\x02\x03\x04",
    "cut_short": b"\x05" + state_envelope(bank_chunk(9))[:600],
    "bypassed": b"\x09" + state_envelope(bank_chunk(9), version=2, contents=0x100),
    "one_program": b"\x00" + state_envelope(program_chunk(b"Punchy Kick", SETTING), version=2, contents=1),
}

# Settings files are plain text, without the control byte.
SEEDS["settings_text"] = {
    "written": (b"# Plug-in settings\nOverMode=3\nNo Latency Mode=1\n"
                b"PresetPath=/home/user/Presets/Drums \\= Bass\\nTwo\n"
                b"Show Presets Path=0\nBackward Compatibility Mode=1\n"),
    "escapes": b"\\x23Name\\=odd=\\x00\\t\\r\\\\ caf\xc3\xa9\r\nNumber=-2147483648\n",
    "damaged": b"OverMode=two\nNo separator\nBroken=\\q\nCut=\\x4\n=empty name\n" + b"Long=" + b"x" * 4097 + b"\n",
}

root = pathlib.Path(__file__).resolve().parent / "corpus"
for target, seeds in SEEDS.items():
    folder = root / target
    folder.mkdir(parents=True, exist_ok=True)
    for stale in folder.iterdir():
        stale.unlink()
    for name, data in seeds.items():
        (folder / name).write_bytes(data)
