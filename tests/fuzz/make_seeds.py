#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz harnesses: small valid files of each
format, built field by field from the format descriptions, and a few near
misses. Run from anywhere; the files land in corpus/ beside this script."""

import os
import struct

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")


def put(target, name, data):
    folder = os.path.join(HERE, target)
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode("latin-1")
    with open(os.path.join(folder, name), "wb") as out:
        out.write(data)


def text_field(text, size):
    raw = text.encode("latin-1")[: size - 1]
    return raw + b"\0" * (size - len(raw))


def icon(seed):
    rows = bytes(((r * 7 + c * 13 + seed) & 0xFF) for r in range(32) for c in range(6))
    return struct.pack("<4H", 1, 1, 44, 32) + rows


def header(magic, count):
    return text_field(magic, 10) + struct.pack("<h", count) + b"\0" * 480


def record(name, path, tail, help_text, options, with_icon, seed):
    return (text_field(name, 20) + text_field(path, 40) + text_field(tail, 40) +
            text_field(help_text, 100) + bytes(options) + bytes([1 if with_icon else 0]) +
            (icon(seed) if with_icon else b"\0" * 200))


def legacy_record(name, path, tail, options, with_icon, seed):
    return (text_field(name, 20) + text_field(path, 40) + text_field(tail, 40) + bytes(options) +
            bytes([1 if with_icon else 0]) + (icon(seed) if with_icon else b"\0" * 200))


apps = [("&Edit", "c:\\apps\\edit.exe", "notes.txt", "Edits text", [1, 0x81, ord("B"), 0, 0, 0, 0, 0], True),
        ("Mail", "c:\\apps\\mail.com", "", "", [0, 3, 0, ord("D"), ord("N"), ord("W"), ord("D"), 1], False),
        ("x&y", "d:\\dos\\command.com", "/c dir", "", [0, 0x85, 0, 0, 0, 0, 0, 0], True)]
records = b"".join(record(*app[:5], app[5], i) for i, app in enumerate(apps))
put("list_file", "empty", header("QEL240", 0))
put("list_file", "three", header("QEL240", 3) + records)
put("list_file", "cut_short", header("QEL240", 3) + records[:500])
put("list_file", "old_magic", header("QEL.DATA", 1) + records[:409])

legacy = b"".join(legacy_record(a[0], a[1], a[2], a[4][1:], a[5], i) for i, a in enumerate(apps))
put("legacy_list", "three", header("QEL.DATA", 3) + legacy)
put("legacy_list", "empty", header("QEL.DATA", 0))
put("legacy_list", "count_beyond_file", header("QEL.DATA", 5) + legacy)
put("legacy_list", "already_new", header("QEL240", 1) + records[:409])

fresh = ("OWNER: \r\nTITLE: \r\nCOMPANY: \r\nICONS: a:\\system\\icons\\\r\n"
         "TOPCARD: d:\\_sys\\topcard.pcx\r\n0\r\n0\r\n0\r\n0\r\n0\r\n1\r\n129\r\n0\r\n")
put("settings", "fresh_start", fresh)
put("settings", "owner", "OWNER: Ada Lovelace\r\nTITLE:   12 Engine Row  \r\nCOMPANY: 555-0100\r\n"
    "ICONS: c:\\icons\\\r\nTOPCARD: c:\\pics\\me.pcx\r\n65533\r\n40\r\n1\r\n1\r\n1\r\n0\r\n133\r\n0\r\n")
put("settings", "ends_after_line_7", "OWNER: x\nTITLE: y\nCOMPANY: z\nICONS: a:\\\nTOPCARD: \n30\n-8\n")
put("settings", "ctrl_z", "OWNER: a\r\n\x1aTITLE: b\r\n")


def pcx(width, height, rows):
    stride = (width + 7) // 8
    stride += stride % 2
    head = bytearray(128)
    head[0:4] = bytes([0x0A, 5, 1, 1])
    struct.pack_into("<6H", head, 4, 0, 0, width - 1, height - 1, 72, 72)
    head[16:22] = bytes([0, 0, 0, 255, 255, 255])
    head[65] = 1
    struct.pack_into("<2H", head, 66, stride, 1)
    body = bytearray()
    for row in rows:
        row = row[:stride].ljust(stride, b"\xff")
        for byte in row:
            body += bytes([0xC1, byte]) if byte >= 0xC0 else bytes([byte])
    return bytes(head) + bytes(body)


put("pcx", "small", pcx(16, 4, [b"\x00\xff", b"\x0f\xf0", b"\xaa\x55", b"\xff\x00"]))
put("pcx", "odd_width", pcx(13, 3, [b"\x81\x81", b"\x42\x42", b"\x3c\x3c"]))
wide = bytearray(pcx(16, 2, [b"\x00\x00", b"\x00\x00"]))
wide[128:] = bytes([0xFF, 0x00]) * 2  # a run of 63 zeros, then a short row
put("pcx", "runs", bytes(wide))

put("icon_file", "icon", icon(5))
put("icon_file", "short", icon(9)[:199])
put("icon_file", "wide_header", struct.pack("<4H", 1, 1, 0xFFFF, 0xFFFF) + icon(2)[8:])
put("icon_file", "longer", icon(3) + b"trailing")

put("key_script_line", "tokens", "\n".join([
    "Enter", "Esc", "Space", "Shift+Tab", "Backspace", "Del", "Up", "PgDn", "F1", "Shift+F3",
    "Ctrl+F8", "Alt+F10", "Alt+Q", "Menu", "Zoom", "m", "M", "type:report.txt", "0x1C0D",
    "!snap /tmp/qel.png", "", "# comment"]) + "\n")
put("key_script_line", "bad", "Ctrl+\n!snap relative.png\n0xZZ\ntype:\n")

put("palmtop_ini", "defaults", "machine=200lx\ngraphics=1\nzoom=03\ndisplay_bits=02\nserial_port=0\n"
    "volume=3\ntimeout_ticks=3276\nbattery_type=0\ncharging=0\nmain_raw=46\nbackup_raw=57\n"
    "card_battery_low=0\nac_adapter=0\nsystem_manager=1\nmemory=400000\n")
put("palmtop_ini", "hand_edited", "# my palmtop\nmachine = 100LX\r\nzoom=81\nvolume=9\nmemory=-5\n"
    "graphics=0\ngraphics=1\nunknown=kept\nno equals sign\n")

put("dos_path", "plain", "c:\\apps\nedit.exe")
put("dos_path", "climb", "\nc:\\..\\..\\d\\dos\\command.com")
put("dos_path", "inside_link", "c:\\in\\dos\ncommand.com")
put("dos_path", "outside_link", "c:\\sub\\deeper\n..\\..\\OUT\\secret.txt")
put("dos_path", "case_link", "c:\\\n\\up\\SECRET.TXT")
put("dos_path", "drive_link", "e:\\\nsecret.txt")
put("dos_path", "loop", "c:\\\nloop\\x\\*.*")
put("dos_path", "mask", "d:\\dos\n*.COM")

# The text screen: byte 0 the pieces (bits 0-5, 0 for one piece) and the first
# zoom (bits 6-7), byte 1 the zoom changes (bits 0-3) and a drawing at the
# end (bits 4-7), then what a program writes: the sequences an outside review
# tried, and the inputs that found faults.
ESC = b"\x1b"
review = {
    "csi_17_separators": ESC + b"[" + b";" * 17 + b"m",
    "csi_200_separators": ESC + b"[" + b";" * 200 + b"m",
    "csi_numbered": ESC + b"[" + b";".join(b"%d" % n for n in range(1, 40)) + b"m",
    "csi_sub_parameters": ESC + b"[" + b":".join(b"5" for _ in range(30)) + b"m",
    "csi_long_number": ESC + b"[" + b"9" * 60 + b"A" + ESC + b"[" + b"1" * 25 + b";" + b"2" * 25 + b"H",
    "csi_many_intermediates": ESC + b"[1" + b" " * 40 + b"q" + ESC + b"[?" + b"?" * 40 + b"h",
    "escape_many_intermediates": ESC + b"(" * 60 + b"B",
    "repeat_first": ESC + b"[5b" + b"x" + ESC + b"[99999b",
    "repeat_zero_width": "\u200b".encode() + ESC + b"[9b",
    "sgr_lone_colour": ESC + b"[1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;38m" + ESC + b"[48m",
    "long_osc": ESC + b"]0;" + b"t" * 3000 + b"\x07",
    "long_dcs": ESC + b"P" + b"d" * 3000 + ESC + b"\\",
    "dcs_query": ESC + b"P$qm" + ESC + b"\\" + ESC + b"P$q r" + ESC + b"\\",
    "string_terminator_split": ESC + b"Pq\x01x" + ESC + b"\\",
    "c1_as_characters": "\u0084\u0085\u009b[1m\u009d0;x\u0007".encode(),
    "character_cut_short": b"\xc3\na\xe2\x82" + ESC + b"[m\xf0\x9f\x98",
    "margins_then_zoom": ESC + b"[21;25r" + ESC + b"[1;70s" + ESC + b"[25H" + b"line\n" * 30,
    "text_below_cursor": ESC + b"[24HLine 24\r\nLine 25" + ESC + b"[H" + b"top",
    "queries": (ESC + b"[6n" + ESC + b"[c" + ESC + b"[>c" + ESC + b"[?1$p") * 50,
    "alternate_screen": ESC + b"[?1049h" + ESC + b"[7m" + ESC + b"[2J" + b"x" * 100 + ESC + b"[?1049l",
}
for name, output in review.items():
    # Whole at 80 x 25; and in pieces of 7 at 64 x 18, the zoom changing
    # every 3 pieces, drawn at the end (the ST split falls between pieces).
    put("text_screen", name, b"\x00\x00" + output)
    put("text_screen", name + "_in_pieces", bytes([0x47, 0xF3]) + output)
# Found by the first runs, against a libvterm built with the sanitizers: a
# character cut short (a stack write), a C1 control as a character (the
# cursor off the screen).
put("text_screen", "found_cut_short", b"\xca\xca\xca\x00;\xc1\xc4\xc4\xc4\xc4\xc4\xc4\xc4m")
put("text_screen", "found_c1_character", b"P\x00\x00\x00\xc2\x84")

# FAT images: a boot sector alone counting eight sectors, the same image
# whole, one cut short, and a card with a partition table before its volume.
def boot_sector(sectors, media=0xF8):
    sector = bytearray(512)
    sector[0:3] = b"\xeb\x3c\x90"
    sector[3:11] = b"QEL SEED"
    struct.pack_into("<HBHBHHB", sector, 11, 512, 1, 1, 2, 16, sectors, media)
    sector[510:512] = b"\x55\xaa"
    return bytes(sector)


def partition_table(kind, start, count):
    sector = bytearray(512)
    struct.pack_into("<B3sB3sII", sector, 446, 0x80, b"\0\0\0", kind, b"\0\0\0", start, count)
    sector[510:512] = b"\x55\xaa"
    return bytes(sector)


put("fat_volume", "floppy", boot_sector(8) + b"\0" * 512 * 7)
put("fat_volume", "cut_short", boot_sector(8) + b"\0" * 512 * 3)
put("fat_volume", "card", partition_table(0x06, 2, 8) + b"\0" * 512 + boot_sector(8) + b"\0" * 512 * 7)
put("fat_volume", "not_fat", partition_table(0x83, 2, 8) + b"\0" * 2048)
