#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Stands in for MusicBrainz in the whole-program lookup test and the names'
# kill loop: every disc ID lookup is answered with one release whose medium
# carries the asked ID and TRACKS named tracks (20 unless given). Writes its
# port to argv[1], each request's target and User-Agent to argv[2]. With a
# KILL_FILE that holds a pid, that process is killed a random 0 to KILL_MS
# ms after an answer went out.
#   lookup_server.py PORT_FILE LOG [TRACKS [KILL_FILE KILL_MS]]
import http.server
import json
import os
import random
import signal
import sys
import threading
import time
import urllib.parse

TRACKS = int(sys.argv[3]) if len(sys.argv) > 3 else 20
KILL_FILE = sys.argv[4] if len(sys.argv) > 5 else None
KILL_MS = int(sys.argv[5]) if len(sys.argv) > 5 else 0


def kill_later(pid, ms):
    time.sleep(ms / 1000)
    try:
        os.kill(pid, signal.SIGKILL)
    except ProcessLookupError:
        pass


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        with open(sys.argv[2], "a") as log:
            log.write(f"{self.path}\t{self.headers.get('User-Agent', '')}\n")
        path = urllib.parse.urlparse(self.path).path
        prefix = "/ws/2/discid/"
        if not path.startswith(prefix):
            self.send_error(404)
            return
        disc = path[len(prefix):]
        tracks = [{"position": n, "title": f"Online Track {n}", "length": None}
                  for n in range(1, TRACKS + 1)]
        body = json.dumps({"id": disc, "releases": [{
            "id": "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d",
            "title": "Online Album", "date": "2001",
            "artist-credit": [{"name": "Local", "joinphrase": " & "}, {"name": "Server"}],
            "media": [{"position": 1, "discs": [{"id": disc}], "tracks": tracks}]}]}).encode()
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
        self.wfile.flush()
        if KILL_FILE:
            with open(KILL_FILE) as f:
                pid = f.read().strip()
            if pid:
                threading.Thread(target=kill_later,
                                 args=(int(pid), random.randint(0, KILL_MS))).start()

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
with open(sys.argv[1], "w") as f:
    f.write(str(server.server_address[1]))
server.serve_forever()
