#!/usr/bin/env python3
"""A small CDDB protocol (cddbp) server on 127.0.0.1 for the CD tests, written from the protocol's
public description: a greeting (201), "cddb hello" (200, 402 when repeated), "proto N" (201),
"cddb query DISCID N OFFSETS... SECONDS" (200 exact, 211 inexact list ended by ".", 202 none),
"cddb read CATEGORY DISCID" (210 and the xmcd entry ended by ".", 401 unknown), "quit" (230).
Queries before the hello get 409. Every disc id gets an entry whose titles follow from its track
count ("Titre 1 — été" …), so a test knows what to expect without a database.

Modes (--mode): exact, inexact (211 with three matches, the first the real one), nomatch (202),
silent (greets, then never answers), close-mid (closes in the middle of the entry), longline (the
first title is 300 characters long), down (listens, and closes every connection at once).

Usage: cddb_fixture.py [--port N] [--mode M] [--log FILE]; prints its port and process id on its
first line of output once it listens, then serves until killed.
"""
import argparse
import os
import socket
import sys
import threading

ARTIST = "Les Ondes Fixes"
ALBUM = "Marées / Hautes"


def titles(count):
    return [f"Titre {i + 1} — été" for i in range(count)]


def entry(discid, count, mode):
    lines = ["# xmcd", "#", "# Track frame offsets:", f"DISCID={discid}", f"DTITLE={ARTIST} / {ALBUM}",
             "DYEAR=1987", "DGENRE=Rock"]
    for i, t in enumerate(titles(count)):
        if mode == "longline" and i == 0:
            t = "L" * 300
        if i == 1 and len(t) > 6:
            # A long value split over two lines, as servers write them (inside a word: clients
            # differ on blanks at the cut).
            lines.append(f"TTITLE{i}={t[:3]}")
            lines.append(f"TTITLE{i}={t[3:]}")
        else:
            lines.append(f"TTITLE{i}={t}")
    lines.append("EXTD=Enregistré en public YEAR: 1987")
    for i in range(count):
        lines.append(f"EXTT{i}=")
    lines.append("PLAYORDER=")
    return lines


class Session:
    def __init__(self, conn, mode, log):
        self.conn, self.mode, self.log = conn, mode, log
        self.file = conn.makefile("rb")
        self.hello = False
        self.counts = {}

    def send(self, text):
        self.conn.sendall(text.encode("utf-8") + b"\r\n")

    def run(self):
        if self.mode == "down":
            return
        self.send("201 fixture CDDBP server v1.5 ready at Sun Dec 13 12:00:00 2026")
        if self.mode == "silent":
            self.file.read()
            return
        for raw in self.file:
            line = raw.decode("utf-8", "replace").strip()
            if self.log:
                with open(self.log, "a", encoding="utf-8") as f:
                    f.write(line + "\n")
            words = line.split()
            if not words:
                continue
            cmd = words[0].lower()
            if cmd == "quit" or line == "cddb quit":
                self.send("230 fixture Closing connection.  Goodbye.")
                return
            if cmd == "proto" and len(words) == 2:
                self.send(f"201 OK, CDDB protocol level now: {words[1]}")
            elif cmd == "proto":
                self.send("200 CDDB protocol level: current 1, supported 6")
            elif cmd == "cddb" and len(words) >= 2 and words[1] == "hello":
                if self.hello:
                    self.send("402 Already shook hands.")
                elif len(words) != 6:
                    self.send("431 Handshake not successful, closing connection.")
                    return
                else:
                    self.hello = True
                    self.send(f"200 Hello and welcome {words[2]}@{words[3]} running {words[4]} {words[5]}.")
            elif cmd == "cddb" and len(words) >= 2 and words[1] in ("query", "read") and not self.hello:
                self.send("409 No handshake.")
            elif cmd == "cddb" and len(words) >= 4 and words[1] == "query":
                if not self.query(words[2:]):
                    return
            elif cmd == "cddb" and len(words) == 4 and words[1] == "read":
                if not self.read(words[2], words[3]):
                    return
            else:
                self.send("500 Unrecognized command.")

    def query(self, args):
        discid = args[0].lower()
        try:
            count = int(args[1])
            offsets = [int(a) for a in args[2:2 + count]]
            seconds = int(args[2 + count])
        except (ValueError, IndexError):
            self.send("500 Command syntax error.")
            return True
        if len(offsets) != count or len(args) != count + 3 or seconds <= 0:
            self.send("500 Command syntax error.")
            return True
        self.counts[discid] = count
        if self.mode == "nomatch":
            self.send(f"202 No match for disc ID {discid}.")
        elif self.mode == "inexact":
            other = f"{(int(discid, 16) + 1) & 0xffffffff:08x}"
            self.counts[other] = count
            self.send("211 Found inexact matches, list follows (until terminating `.')")
            self.send(f"misc {discid} {ARTIST} / {ALBUM}")
            self.send(f"jazz {other} Autre Artiste / Autre Disque")
            self.send(f"blues {other} Encore / Un")
            self.send(".")
        else:
            self.send(f"200 rock {discid} {ARTIST} / {ALBUM}")
        return True

    def read(self, category, discid):
        discid = discid.lower()
        if discid not in self.counts:
            self.send(f"401 {category} {discid} No such CD entry in database.")
            return True
        self.send(f"210 {category} {discid} CD database entry follows (until terminating `.')")
        lines = entry(discid, self.counts[discid], self.mode)
        if self.mode == "close-mid":
            for l in lines[:len(lines) // 2]:
                self.send(l)
            self.conn.sendall(b"TTITLE1=cut in the mid")
            return False
        for l in lines:
            self.send(l)
        self.send(".")
        return True


def serve(conn, mode, log):
    try:
        Session(conn, mode, log).run()
    except OSError:
        pass
    finally:
        try:
            conn.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        conn.close()


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--port", type=int, default=8880)
    p.add_argument("--mode", default="exact",
                   choices=["exact", "inexact", "nomatch", "silent", "close-mid", "longline", "down"])
    p.add_argument("--log")
    a = p.parse_args()
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", a.port))
    listener.listen(8)
    print(listener.getsockname()[1], os.getpid(), flush=True)
    while True:
        conn, _ = listener.accept()
        threading.Thread(target=serve, args=(conn, a.mode, a.log), daemon=True).start()


if __name__ == "__main__":
    main()
