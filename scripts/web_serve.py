#!/usr/bin/env python3
"""Serves the built web version on 127.0.0.1: web_serve.py FOLDER PORT

A static server like `python3 -m http.server`, with what the page needs: the WebAssembly type
for .wasm (so the browser compiles it while it downloads), no caching between builds, and a
gzip-compressed answer where the browser accepts one. Prints the address once it listens."""
import gzip
import http.server
import os
import sys
from functools import partial


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map,
                          **{".wasm": "application/wasm", ".js": "text/javascript", ".data": "application/octet-stream"})
    compressed = {}

    def end_headers(self):
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def do_GET(self):
        path = self.translate_path(self.path)
        if "gzip" in self.headers.get("Accept-Encoding", "") and os.path.isfile(path):
            stamp = os.stat(path).st_mtime_ns
            cached = self.compressed.get(path)
            if not cached or cached[0] != stamp:
                with open(path, "rb") as f:
                    cached = (stamp, gzip.compress(f.read(), 6))
                self.compressed[path] = cached
            body = cached[1]
            self.send_response(200)
            self.send_header("Content-Type", self.guess_type(path))
            self.send_header("Content-Encoding", "gzip")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
            return
        super().do_GET()

    def log_message(self, fmt, *args):
        if os.environ.get("CLEARROUND_WEB_LOG"):
            super().log_message(fmt, *args)


def main():
    folder, port = sys.argv[1], int(sys.argv[2])
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), partial(Handler, directory=folder))
    host, port = server.server_address[:2]
    print(f"web: serving {folder} at http://{host}:{port}/ (Ctrl-C stops)", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
