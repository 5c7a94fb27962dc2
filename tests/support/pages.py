"""A local HTTP server on 127.0.0.1 that records every request, and the test page that reports its DOM events
back to it."""

import dataclasses
import http.server
import json
import os
import socket
import ssl
import subprocess
import threading
import time
import urllib.parse

from support.procs import connection_holder

# The test page's background; a screenshot showing it proves the served page is on screen.
PAGE_RGB = (0x12, 0xAB, 0x34)
# Below the kernel's ephemeral range (32768-60999 on Linux): a client connection of any test never takes it as its
# own port, which would keep the server from listening for as long as the connection lingers (TIME_WAIT).
DEFAULT_PORT = 28917


def page_port():
    """The port the test build's start page points at."""
    return int(os.environ.get("SHUOLAN_TEST_PORT") or DEFAULT_PORT)


def make_page(body="", script="", style=""):
    """The test page (solid PAGE_RGB background, a heading and the input #t, every DOM event of interest reported
    to /report) with extra markup, style and script. The extra script runs after the reporting is set up and may
    call report(type, event_or_null, extra_fields)."""
    return _TEST_PAGE.replace("/*style*/", style).replace("<!--body-->", body).replace("/*script*/", script)


_TEST_PAGE = """<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>shuolan e2e page</title>
<style>
html, body { margin: 0; height: 100%; background: #12ab34; color: #fff; font: 16px sans-serif; }
h1 { margin: 0; padding: 8px 12px; font-size: 20px; }
#t { margin: 0 12px; width: 240px; }
/*style*/
</style></head>
<body><h1>shuolan e2e page</h1><input id="t" type="text" autocomplete="off"><!--body-->
<script>
(function () {
  var seq = 0;
  function report(type, e, extra) {
    var r = {seq: ++seq, type: type, button: null, detail: null, key: null, value: null, x: null, y: null,
             target: null, shift: null, ctrl: null, alt: null};
    if (e) {
      if (typeof e.button === 'number') r.button = e.button;
      if (typeof e.detail === 'number') r.detail = e.detail;
      if (e.key !== undefined) r.key = e.key;
      if (typeof e.clientX === 'number') { r.x = e.clientX; r.y = e.clientY; }
      if (typeof e.shiftKey === 'boolean') { r.shift = e.shiftKey; r.ctrl = e.ctrlKey; r.alt = e.altKey; }
      if (e.target && e.target.value !== undefined) r.value = e.target.value;
      if (e.target && e.target.id) r.target = e.target.id;
    }
    for (var k in (extra || {})) r[k] = extra[k];
    // text/plain keeps it a simple request, so pages served from other origins can report too.
    var xhr = new XMLHttpRequest();
    xhr.open('POST', '/report', true);
    xhr.setRequestHeader('Content-Type', 'text/plain');
    xhr.send(JSON.stringify(r));
  }
  ['mousedown', 'mouseup', 'click', 'dblclick', 'contextmenu', 'keydown', 'input'].forEach(function (t) {
    document.addEventListener(t, function (e) { report(t, e); }, true);
  });
  window.addEventListener('load', function () { report('load', null); });
  /*script*/
})();
</script>
</body></html>
"""
TEST_PAGE = make_page()


@dataclasses.dataclass
class Hit:
    """One request the server received."""
    method: str
    path: str        # without the query
    query: dict
    time: float      # time.monotonic()
    headers: dict
    body: bytes


class Request:
    """What a route handler gets: the request, and ways to answer it.

    A handler either calls send() once, or start() followed by any number of write() calls (downloads), or
    blocks on server.stopping / an event of its own first (a page that never answers)."""

    def __init__(self, handler, server, hit):
        self._h = handler
        self.server = server
        self.method, self.path, self.query = hit.method, hit.path, hit.query
        self.headers, self.body = hit.headers, hit.body
        self.answered = False

    def start(self, status=200, headers=None, content_type=None, length=None, version=None):
        """Sends the status line and headers; version "HTTP/1.1" answers as HTTP/1.1 (the default is 1.0)."""
        self.answered = True
        if version:
            self._h.protocol_version = version
        self._h.send_response(status)
        if content_type:
            self._h.send_header("Content-Type", content_type)
        if length is not None:
            self._h.send_header("Content-Length", str(length))
        for name, value in [*self.server.headers.items(),
                            *(headers.items() if isinstance(headers, dict) else (headers or []))]:
            self._h.send_header(name, value)
        self._h.end_headers()

    def write(self, data):
        self._h.wfile.write(data.encode() if isinstance(data, str) else data)
        self._h.wfile.flush()

    def drop(self):
        """Closes the connection once the handler returns, even one that HTTP/1.1 would keep open."""
        self._h.close_connection = True

    def send(self, status=200, body=b"", content_type="text/html; charset=utf-8", headers=None):
        body = body.encode() if isinstance(body, str) else body
        self.start(status, headers, content_type if body else None, len(body))
        if body and self.method != "HEAD":
            self.write(body)


class PageServer:
    """Threaded HTTP server on 127.0.0.1 recording every request and every DOM event report.

    routes maps a path (no query) to handler(request: Request); add more with route() or replace one ("/" too).
    Unknown paths get 404. While accepted_client is set (E2ETestCase.launched() sets it to the run) only that
    program's requests are served and recorded."""

    def __init__(self, port=None, page=TEST_PAGE, protocol="HTTP/1.0", headers=None):
        """protocol: how every answer is sent (a route may still pick its own); headers: sent with every answer."""
        self.port = port if port is not None else page_port()
        self.protocol = protocol
        self.headers = dict(headers or {})
        self.routes = {
            "/": self.static(page),
            "/report": self._report,
            "/favicon.ico": lambda req: req.send(204),
        }
        self.prefix_routes = {}  # path prefix -> handler, for paths no route names exactly
        self.stopping = threading.Event()
        # When set (an App), requests from any other process are refused and not recorded.
        self.accepted_client = None
        self.refused = []  # "METHOD /path from <process>" of the requests refused for that
        self._cond = threading.Condition()
        self._requests = []
        self._reports = []
        self._httpd = None
        self._thread = None

    @staticmethod
    def static(body, content_type="text/html; charset=utf-8", status=200, headers=None):
        """A handler that always answers with this body."""
        return lambda req: req.send(status, body, content_type, headers)

    def route(self, path, handler):
        self.routes[path] = handler

    def route_prefix(self, prefix, handler):
        """Serves every path under prefix that no route names exactly (the longest prefix wins)."""
        self.prefix_routes[prefix] = handler

    def _handler_for(self, path):
        if path in self.routes:
            return self.routes[path]
        prefixes = [p for p in self.prefix_routes if path.startswith(p)]
        return self.prefix_routes[max(prefixes, key=len)] if prefixes else None

    def url(self, path="/"):
        return f"http://127.0.0.1:{self.port}{path}"

    def __enter__(self):
        self.start()
        return self

    def __exit__(self, *exc):
        self.stop()

    def start(self):
        """Starts serving; returns self."""
        server = self

        class Handler(http.server.BaseHTTPRequestHandler):
            server_version = "shuolan-e2e/1"
            protocol_version = server.protocol

            def log_message(self, *args):
                pass

            def _dispatch(self):
                parsed = urllib.parse.urlsplit(self.path)
                length = int(self.headers.get("Content-Length") or 0)
                body = self.rfile.read(length) if length else b""
                owner = server.accepted_client
                if owner is not None and not owner.owns_connection(self.client_address[1], server.port):
                    # Another program built with this start address (an in-process test, say): neither
                    # recorded nor served, so it cannot pass for the program under test.
                    with server._cond:
                        server.refused.append(f"{self.command} {parsed.path} from "
                                              f"{connection_holder(self.client_address[1], server.port)}")
                    self.send_error(503, "this server serves another program")
                    return
                hit = Hit(self.command, parsed.path, urllib.parse.parse_qs(parsed.query), time.monotonic(),
                          dict(self.headers.items()), body)
                with server._cond:
                    server._requests.append(hit)
                    server._cond.notify_all()
                req = Request(self, server, hit)
                handler = server._handler_for(parsed.path)
                try:
                    if handler is None:
                        req.send(404, "not found", "text/plain")
                    else:
                        handler(req)
                        if not req.answered and not server.stopping.is_set():
                            req.send(500, "handler gave no answer", "text/plain")
                except (BrokenPipeError, ConnectionResetError):
                    pass

            do_GET = do_POST = do_HEAD = do_PUT = do_DELETE = _dispatch

            def do_OPTIONS(self):
                if urllib.parse.urlsplit(self.path).path != "/report":
                    self._dispatch()
                    return
                self.send_response(204)
                self.send_header("Access-Control-Allow-Origin", "*")
                self.send_header("Access-Control-Allow-Headers", "Content-Type")
                self.end_headers()

        class Server(http.server.ThreadingHTTPServer):
            daemon_threads = True
            block_on_close = False  # a route may hang on purpose; do not wait for it when stopping
            allow_reuse_address = True

            def handle_error(self, request, client_address):
                pass  # clients (WebKit) drop connections whenever they like

        try:
            self._httpd = Server(("127.0.0.1", self.port), Handler)
        except OSError as e:
            raise RuntimeError(f"cannot listen on 127.0.0.1:{self.port}: {e}") from e
        self._thread = threading.Thread(target=self._httpd.serve_forever, kwargs={"poll_interval": 0.1},
                                        name="page-server", daemon=True)
        self._thread.start()
        return self

    # How long stop() waits for the serving loop, which checks for it every 0.1 s.
    STOP_TIMEOUT = 10

    def stop(self):
        """Stops serving; raises when the serving loop does not end (a test fails instead of hanging)."""
        self.stopping.set()
        httpd, thread = self._httpd, self._thread
        if httpd is None:
            return
        self._httpd = None
        # socketserver's shutdown() waits for the loop without a bound; it is asked from a thread of its own, and the
        # loop is waited for here, bounded.
        threading.Thread(target=httpd.shutdown, name="page-server-stop", daemon=True).start()
        thread.join(self.STOP_TIMEOUT)
        close_listener(httpd.socket)  # frees the port even for a loop that is stuck in accept()
        if thread.is_alive():
            raise RuntimeError(f"the page server on port {self.port} did not stop within {self.STOP_TIMEOUT} s")

    close = stop

    def reset(self):
        """Forgets recorded requests and reports (between tests sharing one server)."""
        with self._cond:
            self._requests.clear()
            self._reports.clear()
            self.refused.clear()

    def _report(self, req):
        try:
            data = json.loads(req.body.decode("utf-8"))
        except ValueError:
            req.send(400, "bad report", "text/plain")
            return
        data["time"] = time.monotonic()
        with self._cond:
            self._reports.append(data)
            self._cond.notify_all()
        req.send(204, headers={"Access-Control-Allow-Origin": "*"})

    # -- what happened -------------------------------------------------------------------------------------------

    @property
    def requests(self):
        with self._cond:
            return list(self._requests)

    @property
    def reports(self):
        with self._cond:
            return list(self._reports)

    def requests_for(self, path, method="GET"):
        """Requests for this path (query ignored); method None for any method."""
        return [h for h in self.requests if h.path == path and (method is None or h.method == method)]

    def _wait(self, source, predicate, timeout):
        deadline = time.monotonic() + timeout
        with self._cond:
            while True:
                for item in source():
                    if predicate(item):
                        return item
                left = deadline - time.monotonic()
                if left <= 0:
                    return None
                self._cond.wait(left)

    def wait_for_report(self, predicate, timeout):
        """The first report (dict) matching predicate, waiting up to timeout seconds; None if none came."""
        if isinstance(predicate, str):
            kind = predicate
            predicate = lambda r: r.get("type") == kind  # noqa: E731
        return self._wait(lambda: self._reports, predicate, timeout)

    # The page numbers its reports (from 1 at each load) and they may reach the server out of order; these
    # tell one page's events apart by that number.

    def mark(self):
        """The highest report number so far: the page's later events have higher ones."""
        with self._cond:
            return max((r.get("seq", 0) for r in self._reports), default=0)

    def events(self, mark, types=None):
        """The page's reports after mark (of these types), in the order the page made them."""
        return sorted((r for r in self.reports if r.get("seq", 0) > mark and (types is None or r["type"] in types)),
                      key=lambda r: r["seq"])

    def wait_for_event(self, mark, kind, timeout=5, **fields):
        """The first report of this type after mark whose fields have these values; None after timeout seconds."""
        return self.wait_for_report(
            lambda r: r.get("seq", 0) > mark and r.get("type") == kind
            and all(r.get(k) == v for k, v in fields.items()), timeout)

    def wait_for_request(self, path, timeout, method="GET", nth=1):
        """The nth request for this path (1: the first), waiting up to timeout seconds; None if it did not come."""
        return self._wait(
            lambda: [h for h in self._requests if h.path == path and method in (None, h.method)][nth - 1:],
            lambda h: True, timeout)

    def first(self, method, path, after):
        """Arrival time (time.monotonic()) of the first such request at or after `after`, or None."""
        hit = next((h for h in self.requests if h.time >= after and h.method == method and h.path == path), None)
        return hit.time if hit else None

    def wait(self, method, path, after, timeout):
        """first(), waiting up to timeout seconds for the request to come."""
        hit = self._wait(lambda: self._requests,
                         lambda h: h.time >= after and h.method == method and h.path == path, timeout)
        return hit.time if hit else None


def close_listener(listener):
    """Closes a listening socket that a thread of its own waits in accept() on. Closing alone does not end that wait
    (Linux), and the socket would go on listening, taking connections that no one answers; shutting it down first
    does."""
    try:
        listener.shutdown(socket.SHUT_RDWR)
    except OSError:
        pass  # never listened, or closed already
    listener.close()


class TlsServer:
    """HTTPS on a free local port with a self-signed certificate, answering every request with body; records
    connections, failed handshakes and request lines."""

    def __init__(self, folder, body):
        cert, key = folder / "cert.pem", folder / "key.pem"
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=127.0.0.1",
                        "-addext", "subjectAltName=IP:127.0.0.1", "-days", "1", "-keyout", str(key),
                        "-out", str(cert)], check=True, capture_output=True, timeout=60)
        self.context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        self.context.load_cert_chain(cert, key)
        self.listener = socket.create_server(("127.0.0.1", 0))
        self.port = self.listener.getsockname()[1]
        self.connections, self.handshake_errors, self.request_lines = 0, [], []
        self.body = body.encode() if isinstance(body, str) else body
        threading.Thread(target=self._accept, name="tls-server", daemon=True).start()

    def _accept(self):
        while True:
            try:
                conn, _ = self.listener.accept()
            except OSError:
                return
            self.connections += 1
            threading.Thread(target=self._serve, args=(conn,), daemon=True).start()

    def _serve(self, conn):
        conn.settimeout(10)
        try:
            with self.context.wrap_socket(conn, server_side=True) as tls:
                line = tls.makefile("rb").readline().decode(errors="replace").strip()
                if line:
                    self.request_lines.append(line)
                tls.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n"
                            + f"Content-Length: {len(self.body)}\r\n\r\n".encode() + self.body)
        except (ssl.SSLError, OSError) as e:
            self.handshake_errors.append(str(e))
        finally:
            conn.close()

    def close(self):
        close_listener(self.listener)
