#!/usr/bin/env python3
"""Stands in for the browser view's keys and clock ends in front of a running kov, so that
the page's side of them is tried on its own: keys_standin.py KOV-PORT LOG
Forwards /, /events and /alive to kov on 127.0.0.1:KOV-PORT (the stream with a "keys"
event first), answers GET /keys with the clock screen's two keys, POST /key with 204 (403 for "esc") and
POST /clock with a notice; writes every POST (path, token, body) to LOG as a line. Listens
on a free loopback port and prints it when ready."""
import http.server, json, socketserver, sys, urllib.error, urllib.parse, urllib.request

kov, log = int(sys.argv[1]), open(sys.argv[2], "a", buffering=1)
KEYS = {"control": "keys", "screen": "clock", "keys": [{"key": "f9", "label": "Night (F9)"},
        {"key": "ctrl-p", "label": "Print (Ctrl+P)"}]}
NOTICE = "this computer's clock is 3 min 12 s behind your phone's"


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self, code, body=b"", kind="text/plain"):
        self.send_response(code)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        path = urllib.parse.urlparse(self.path).path
        if path == "/keys":
            return self.answer(200, json.dumps(KEYS).encode(), "application/json")
        try:
            upstream = urllib.request.urlopen("http://127.0.0.1:%d%s" % (kov, self.path))
        except urllib.error.HTTPError as e:
            return self.answer(e.code, e.read())
        if path != "/events":
            return self.answer(upstream.status, upstream.read(), upstream.headers.get("Content-Type", "text/plain"))
        self.send_response(200)
        self.send_header("Content-Type", "text/event-stream")
        self.send_header("Cache-Control", "no-store")
        self.end_headers()
        try:
            self.wfile.write(b"event: keys\ndata: " + json.dumps(KEYS).encode() + b"\n\n")
            while True:
                chunk = upstream.read1(65536)
                if not chunk:
                    break
                self.wfile.write(chunk)
                self.wfile.flush()
        except OSError:
            pass

    def do_POST(self):
        url = urllib.parse.urlparse(self.path)
        body = self.rfile.read(int(self.headers.get("Content-Length", 0))).decode()
        token = urllib.parse.parse_qs(url.query).get("token", [""])[0]
        log.write("%s %s %s %s\n" % (url.path, token, self.headers.get("Content-Type", ""), body))
        form = urllib.parse.parse_qs(body)
        if url.path == "/key":
            key = form.get("key", [""])[0]
            return self.answer(403, b"esc is not allowed from the page") if key == "esc" else self.answer(204)
        if url.path == "/clock":
            return self.answer(200, json.dumps({"behindMs": -192000, "notice": NOTICE}).encode(), "application/json")
        self.answer(404)


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True


server = Server(("127.0.0.1", 0), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
