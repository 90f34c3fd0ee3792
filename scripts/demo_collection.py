#!/usr/bin/python3
"""Makes the demo collection: a few dozen tagged MP3s in artist/album folders, all from one short
tone encoded once with lame. Usage: demo_collection.py DEST  (DEST is replaced).

Some files carry both tags, some only ID3v1 or only ID3v2 (one in version 2.4), one a picture
frame, some none; names have blanks, brackets, non-ASCII letters and an upper-case extension;
there is a broken file and a folder whose name ends in ".mp3".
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
        return text.encode("cp1252")[:width].ljust(width, b"\0")
    if track:
        tail = field(comment, 28) + b"\0" + bytes([track])
    else:
        tail = field(comment, 30)
    return (b"TAG" + field(title, 30) + field(artist, 30) + field(album, 30) + field(year, 4) +
            tail + bytes([genre]))


def write_v2(path, t, version=3, picture=False):
    tags = ID3()
    tags.add(TIT2(encoding=0, text=t["title"]))
    tags.add(TPE1(encoding=0, text=t["artist"]))
    tags.add(TALB(encoding=0, text=t["album"]))
    tags.add(TRCK(encoding=0, text="%d/%d" % (t["track"], t["of"])))
    if version == 3:
        tags.add(TYER(encoding=0, text=t["year"]))
    else:
        tags.add(TDRC(encoding=0, text=t["year"]))
    tags.add(TCON(encoding=0, text=t["genre"]))
    tags.add(COMM(encoding=0, lang="eng", desc="", text=t["comment"]))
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
