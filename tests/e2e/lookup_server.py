#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Stands in for MusicBrainz in the whole-program lookup test: every disc ID
# lookup is answered with one release whose medium carries the asked ID and
# twenty named tracks. Writes its port to argv[1], each request's target and
# User-Agent to argv[2].
import http.server
import json
import sys
import urllib.parse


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
                  for n in range(1, 21)]
        body = json.dumps({"id": disc, "releases": [{
            "title": "Online Album", "date": "2001",
            "artist-credit": [{"name": "Local", "joinphrase": " & "}, {"name": "Server"}],
            "media": [{"position": 1, "discs": [{"id": disc}], "tracks": tracks}]}]}).encode()
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
with open(sys.argv[1], "w") as f:
    f.write(str(server.server_address[1]))
server.serve_forever()
