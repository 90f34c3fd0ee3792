"""Test oracle over mutagen, an independent ID3v2 reader and writer.

id3v2_mutagen.py read FILE
    prints "version<TAB>N", then one line per frame of the ID3v2 tag, in the tag's order:
    "ID<TAB>text" for text frames (values joined by "/"), "COMM<TAB>lang<TAB>desc<TAB>text",
    "TXXX<TAB>desc<TAB>text", "USLT<TAB>lang<TAB>desc<TAB>text",
    "APIC<TAB>mime<TAB>desc<TAB>size<TAB>sha1", "PRIV<TAB>owner<TAB>size<TAB>sha1"; texts in
    UTF-8. Frames of a 2.2 tag keep their 2.2 ids (a picture its 3-letter format as mime), but
    for COMM, TXXX, USLT and APIC.
id3v2_mutagen.py write FILE VERSION ENCODING FRAME=VALUE...
    replaces the ID3v2 tag of FILE by one of VERSION (3 or 4) with text ENCODING (0 Latin-1,
    1 UTF-16 with a byte-order mark, 2 UTF-16 big-endian and 3 UTF-8 in version 4; mutagen
    stores those two as UTF-16 in version 3) and no padding.
    "COMM=text" and "COMM:desc=text" are comments in English, "TXXX:desc=text" a user text,
    "APIC=N" a PNG picture of N bytes numbered 0 to 255 over and over.
"""
import hashlib
import sys

from mutagen.id3 import APIC, COMM, ID3, PRIV, TXXX, USLT, Frames, ID3NoHeaderError


def read(name):
    try:
        tag = ID3(name, translate=False)
    except ID3NoHeaderError:
        print("version\t0")
        return
    print("version\t%d" % tag.version[1])
    for frame in tag.values():
        if isinstance(frame, COMM):
            print("COMM\t%s\t%s\t%s" % (frame.lang, frame.desc, "/".join(frame.text)))
        elif isinstance(frame, TXXX):
            print("TXXX\t%s\t%s" % (frame.desc, "/".join(frame.text)))
        elif isinstance(frame, USLT):
            print("USLT\t%s\t%s\t%s" % (frame.lang, frame.desc, frame.text))
        elif isinstance(frame, APIC):
            print("APIC\t%s\t%s\t%d\t%s" % (frame.mime, frame.desc, len(frame.data),
                                            hashlib.sha1(frame.data).hexdigest()))
        elif isinstance(frame, PRIV):
            print("PRIV\t%s\t%d\t%s" % (frame.owner, len(frame.data),
                                         hashlib.sha1(frame.data).hexdigest()))
        else:
            print("%s\t%s" % (frame.FrameID, "/".join(str(t) for t in frame.text)))


def write(name, version, encoding, items):
    tag = ID3()
    for item in items:
        key, value = item.split("=", 1)
        frame_id, _, desc = key.partition(":")
        if frame_id == "COMM":
            tag.add(COMM(encoding=encoding, lang="eng", desc=desc, text=[value]))
        elif frame_id == "TXXX":
            tag.add(TXXX(encoding=encoding, desc=desc, text=[value]))
        elif frame_id == "APIC":
            data = bytes(i % 256 for i in range(int(value)))
            tag.add(APIC(encoding=encoding, mime="image/png", type=3, desc="Cover", data=data))
        else:
            tag.add(Frames[frame_id](encoding=encoding, text=[value]))
    tag.save(name, v2_version=version, padding=lambda info: 0)


def main(argv):
    if len(argv) >= 3 and argv[1] == "read":
        read(argv[2])
    elif len(argv) >= 5 and argv[1] == "write":
        write(argv[2], int(argv[3]), int(argv[4]), argv[5:])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
