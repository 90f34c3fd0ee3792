#!/usr/bin/python3
"""Makes the demo collection: a few dozen tagged MP3s in artist/album folders, all from one short
tone encoded once with lame. Usage: demo_collection.py DEST  (DEST is replaced).

Some files carry both tags, some only ID3v1 or only ID3v2 (one in version 2.4), one a picture
frame, some none; names have blanks, brackets, non-ASCII letters and an upper-case extension;
there is a broken file and a folder whose name ends in ".mp3". Four albums are in Japanese,
Cyrillic, Greek and Arabic: their ID3v2 frames are UTF-16 and their ID3v1 tags hold the "?"
copies a tagger leaves where Windows-1252 lacks the letters.
"""
import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import wave

from mutagen.id3 import ID3, APIC, COMM, TALB, TCON, TIT2, TPE1, TRCK, TYER, TDRC

GENRES = {"Rock": 17, "Jazz": 8, "Blues": 0, "Folk": 80, "Ambient": 26, "Electronic": 52}


def make_tone(folder):
    wav = os.path.join(folder, "tone.wav")
    mp3 = os.path.join(folder, "tone.mp3")
    with wave.open(wav, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(22050)
        frames = b"".join(
            struct.pack("<h", int(8000 * math.sin(2 * math.pi * 440 * i / 22050)))
            for i in range(22050 // 2))
        w.writeframes(frames)
    subprocess.run(["lame", "--silent", "-b", "32", "-m", "m", wav, mp3], check=True)
    with open(mp3, "rb") as f:
        return f.read()


def v1_trailer(title, artist, album, year, comment, track, genre):
    def field(text, width):
        return text.encode("cp1252", errors="replace")[:width].ljust(width, b"\0")
    if track:
        tail = field(comment, 28) + b"\0" + bytes([track])
    else:
        tail = field(comment, 30)
    return (b"TAG" + field(title, 30) + field(artist, 30) + field(album, 30) + field(year, 4) +
            tail + bytes([genre]))


def encoding(text):
    """Latin-1 (0) where it holds the text, else UTF-16 with a byte-order mark (1)."""
    try:
        text.encode("latin-1")
        return 0
    except UnicodeEncodeError:
        return 1


def write_v2(path, t, version=3, picture=False):
    tags = ID3()
    tags.add(TIT2(encoding=encoding(t["title"]), text=t["title"]))
    tags.add(TPE1(encoding=encoding(t["artist"]), text=t["artist"]))
    tags.add(TALB(encoding=encoding(t["album"]), text=t["album"]))
    tags.add(TRCK(encoding=0, text="%d/%d" % (t["track"], t["of"])))
    if version == 3:
        tags.add(TYER(encoding=0, text=t["year"]))
    else:
        tags.add(TDRC(encoding=0, text=t["year"]))
    tags.add(TCON(encoding=0, text=t["genre"]))
    tags.add(COMM(encoding=encoding(t["comment"]), lang="eng", desc="", text=t["comment"]))
    if picture:
        png = bytes.fromhex(
            "89504e470d0a1a0a0000000d4948445200000001000000010806000000"
            "1f15c4890000000d49444154789c6360f8cfc0f01f0005000201e2b3a3"
            "5d0000000049454e44ae426082")
        tags.add(APIC(encoding=0, mime="image/png", type=3, desc="cover", data=png))
    tags.save(path, v1=0, v2_version=version)


ALBUMS = [
    ("Harbour Lights", "Tidal Notes", "2003", "Folk",
     ["Low Water", "Salt on the Glass", "Gulls at Dawn", "The Long Pier"]),
    ("Harbour Lights", "Night Ferry", "2006", "Folk",
     ["Crossing", "Engine Room Waltz", "Lanterns"]),
    ("J\u00fcrgen Vollmer Trio", "Caf\u00e9 Sessions", "1998", "Jazz",
     ["Espresso Blues", "Ruhige Stra\u00dfe", "M\u00e4rz in Paris",
      "A Very Long Title That Does Not Fit Into Thirty Characters"]),
    ("The Copper Kettles", "Steam", "2011", "Rock",
     ["Whistle", "Boil Over", "Tea for None", "Pressure Valve"]),
    ("The Copper Kettles", "Live at the Hall", "2013", "Rock",
     ["Intro", "Whistle (Live)", "Boil Over (Live)"]),
    ("Nordlicht", "\u00c4ther", "2019", "Ambient",
     ["Polarnacht", "Schneefeld", "Aurora", "Stille"]),
    ("Delta Pike", "Mud & Rain", "1994", "Blues",
     ["Muddy Road", "Rain on Tin", "Catfish Moon"]),
    ("Various Artists", "Odd Names", "2020", "Electronic",
     ["[bonus] track #1", "it's ok", "\u00c4rger & Co", "Upper"]),
]

# Albums in other scripts; every file gets both tags.
WORLD_ALBUMS = [
    ("\u6708\u5f71\u697d\u56e3", "\u591c\u306e\u97f3", "2008", "Ambient",
     ["\u96e8\u306e\u8857", "\u9759\u304b\u306a\u671d", "\u6771\u4eac\u306e\u591c"]),
    ("\u0421\u0435\u0432\u0435\u0440\u043d\u044b\u0439 \u0412\u0435\u0442\u0435\u0440",
     "\u0414\u043e\u0440\u043e\u0433\u0430 \u0434\u043e\u043c\u043e\u0439", "2015", "Folk",
     ["\u0417\u0438\u043c\u043d\u044f\u044f \u043d\u043e\u0447\u044c",
      "\u041f\u0435\u0441\u043d\u044f \u043e \u043c\u043e\u0440\u0435"]),
    ("\u0393\u03b1\u03bb\u03ac\u03b6\u03b9\u03b1 \u0398\u03ac\u03bb\u03b1\u03c3\u03c3\u03b1",
     "\u039a\u03b1\u03bb\u03bf\u03ba\u03b1\u03af\u03c1\u03b9", "2012", "Folk",
     ["\u03a4\u03bf \u03c6\u03c9\u03c2",
      "\u039d\u03cd\u03c7\u03c4\u03b1 \u03c3\u03c4\u03b7\u03bd \u0391\u03b8\u03ae\u03bd\u03b1"]),
    ("\u0646\u062c\u0648\u0645 \u0627\u0644\u0644\u064a\u0644",
     "\u0627\u0644\u0642\u0645\u0631", "2017", "Ambient",
     ["\u0623\u063a\u0646\u064a\u0629 \u0627\u0644\u0628\u062d\u0631",
      "\u0644\u064a\u0644\u0629 \u0647\u0627\u062f\u0626\u0629"]),
]


def main():
    dest = sys.argv[1]
    if os.path.isdir(dest):
        shutil.rmtree(dest)
    os.makedirs(dest)
    with tempfile.TemporaryDirectory() as work:
        tone = make_tone(work)

    count = 0
    for a, (artist, album, year, genre, titles) in enumerate(ALBUMS):
        folder = os.path.join(dest, artist, album)
        os.makedirs(folder, exist_ok=True)
        for i, title in enumerate(titles, 1):
            name = "%02d %s.mp3" % (i, title)
            if title == "Upper":
                name = "05 UPPER CASE.MP3"
            path = os.path.join(folder, name)
            with open(path, "wb") as f:
                f.write(tone)
            t = dict(title=title, artist=artist, album=album, year=year, genre=genre,
                     track=i, of=len(titles), comment="demo")
            kind = (a + i) % 5
            if kind == 0:
                # ID3v1 only, ID3v1.1 with its track.
                with open(path, "ab") as f:
                    f.write(v1_trailer(title, artist, album, year, "demo v1", i,
                                       GENRES.get(genre, 255)))
            elif kind == 1:
                write_v2(path, t, picture=(i == 1))
            elif kind == 2 and a == 5 and i == 2:
                write_v2(path, t, version=4)
            else:
                # Both tags: ID3v1 keeps 30 characters, ID3v2 the whole text.
                write_v2(path, t)
                with open(path, "ab") as f:
                    f.write(v1_trailer(title, artist, album, year, "demo", i,
                                       GENRES.get(genre, 255)))
            count += 1

    for artist, album, year, genre, titles in WORLD_ALBUMS:
        folder = os.path.join(dest, artist, album)
        os.makedirs(folder, exist_ok=True)
        for i, title in enumerate(titles, 1):
            path = os.path.join(folder, "%02d %s.mp3" % (i, title))
            with open(path, "wb") as f:
                f.write(tone)
            write_v2(path, dict(title=title, artist=artist, album=album, year=year, genre=genre,
                                track=i, of=len(titles), comment=album))
            with open(path, "ab") as f:
                f.write(v1_trailer(title, artist, album, year, album, i, GENRES.get(genre, 255)))
            count += 1

    loose = os.path.join(dest, "Unsorted")
    os.makedirs(os.path.join(loose, "Not a file.mp3"))
    with open(os.path.join(loose, "no tag at all.mp3"), "wb") as f:
        f.write(tone)
    with open(os.path.join(loose, "broken.mp3"), "wb") as f:
        f.write(b"ID3")
    with open(os.path.join(loose, "readme.txt"), "w") as f:
        f.write("Not an MP3: the scan passes it over.\n")
    count += 3
    print("%d entries in %s" % (count, dest))


if __name__ == "__main__":
    main()
