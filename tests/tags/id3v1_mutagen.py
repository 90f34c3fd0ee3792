"""ID3v1 trailers read and written by mutagen, the independent side of TID3v1's interop tests.

  id3v1_mutagen.py read FILE
      Prints what mutagen reads from FILE's ID3v1 trailer, one `key=value` line each for title,
      artist, album, year, comment, track and genre. Texts are the hex of their Latin-1 bytes;
      track and genre are decimal, empty when mutagen finds none.
  id3v1_mutagen.py write FILE TITLE ARTIST ALBUM YEAR COMMENT TRACK GENRE
      Appends the ID3v1 trailer that mutagen makes from these fields to FILE. Texts are given as
      the hex of their Latin-1 bytes; TRACK and GENRE are decimal, 0 and 255 meaning none.
"""

import sys

from mutagen.id3 import COMM, ID3, TALB, TCON, TDRC, TIT2, TPE1, TRCK, MakeID3v1


def text(frame):
    return str(frame.text[0]).encode("latin1").hex() if frame is not None else ""


def read(path):
    # The file holds no ID3v2 header, so mutagen reads the ID3v1 trailer alone.
    tags = ID3(path, translate=False)
    fields = {
        "title": text(tags.get("TIT2")),
        "artist": text(tags.get("TPE1")),
        "album": text(tags.get("TALB")),
        "year": text(tags.get("TDRC")),
        "comment": text(next(iter(tags.getall("COMM")), None)),
        "track": str(tags["TRCK"].text[0]) if "TRCK" in tags else "",
        "genre": str(tags["TCON"].text[0]) if "TCON" in tags else "",
    }
    for key, value in fields.items():
        print(f"{key}={value}")


def write(path, title, artist, album, year, comment, track, genre):
    def latin1(hex_text):
        return bytes.fromhex(hex_text).decode("latin1")

    # MakeID3v1 looks frames up by their plain ids, comments included.
    frames = {
        "TIT2": TIT2(encoding=0, text=latin1(title)),
        "TPE1": TPE1(encoding=0, text=latin1(artist)),
        "TALB": TALB(encoding=0, text=latin1(album)),
        "TDRC": TDRC(encoding=0, text=latin1(year)),
        "COMM": COMM(encoding=0, lang="eng", desc="", text=latin1(comment)),
    }
    if int(track) != 0:
        frames["TRCK"] = TRCK(encoding=0, text=track)
    if int(genre) != 255:
        frames["TCON"] = TCON(encoding=0, text=f"({genre})")
    with open(path, "ab") as f:
        f.write(MakeID3v1(frames))


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "read":
        read(sys.argv[2])
    elif len(sys.argv) == 10 and sys.argv[1] == "write":
        write(*sys.argv[2:])
    else:
        sys.exit(__doc__)
