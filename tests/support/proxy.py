"""A recording proxy on 127.0.0.1 for the end-to-end tests: HTTP (requests in absolute form, and CONNECT tunnels) or
SOCKS5 (no authentication, CONNECT). It carries every connection to where it asks to go and records what it carried;
an HTTP proxy can ask for a login (407) until a request brings the one it was given."""

import base64
import dataclasses
import select
import socket
import threading
import time
import urllib.parse

from support.pages import close_listener


@dataclasses.dataclass
class Carried:
    """One request or tunnel the proxy carried (or turned away for its login)."""
    target: str         # "http://127.0.0.1:8080/path" for a request, "127.0.0.1:8080" for a tunnel
    first_line: str     # the request line the client sent through it ("GET / HTTP/1.1")
    login: str | None   # the Proxy-Authorization the request brought, if any
    refused: bool       # turned away with 407
    time: float


class RecordingProxy:
    """kind "http" or "socks5". login: (user, password) an HTTP proxy asks for. While accepted_client is set (an App),
    only that program's connections are carried and recorded."""

    def __init__(self, kind="http", login=None):
        self.kind, self.login = kind, login
        self.accepted_client = None
        self._listener = socket.create_server(("127.0.0.1", 0))
        self.port = self._listener.getsockname()[1]
        self._lock = threading.Condition()
        self._carried = []
        self._stopping = False
        threading.Thread(target=self._accept, name=f"{kind}-proxy", daemon=True).start()

    @property
    def name(self):
        return f"127.0.0.1:{self.port}"

    def close(self):
        self._stopping = True
        close_listener(self._listener)

    def carried(self):
        with self._lock:
            return list(self._carried)

    def wait_for(self, predicate, timeout):
        """The first record matching predicate, waiting up to timeout seconds; None if none came."""
        deadline = time.monotonic() + timeout
        with self._lock:
            while True:
                found = next((c for c in self._carried if predicate(c)), None)
                left = deadline - time.monotonic()
                if found or left <= 0:
                    return found
                self._lock.wait(left)

    def _record(self, **fields):
        with self._lock:
            self._carried.append(Carried(time=time.monotonic(), **fields))
            self._lock.notify_all()

    # -- serving -------------------------------------------------------------------------------------------------

    def _accept(self):
        while not self._stopping:
            try:
                conn, peer = self._listener.accept()
            except OSError:
                return
            owner = self.accepted_client
            if owner is not None and not owner.owns_connection(peer[1], self.port):
                conn.close()
                continue
            serve = self._serve_socks if self.kind == "socks5" else self._serve_http
            threading.Thread(target=self._guarded, args=(serve, conn), daemon=True).start()

    @staticmethod
    def _guarded(serve, conn):
        conn.settimeout(15)
        try:
            serve(conn)
        except (OSError, ValueError):
            pass  # the client (WebKit) drops connections whenever it likes
        finally:
            conn.close()

    def _serve_http(self, conn):
        reader = conn.makefile("rb")
        line = reader.readline(65536).decode("latin-1").rstrip("\r\n")
        if not line:
            return
        headers = []
        while True:
            header = reader.readline(65536).decode("latin-1").rstrip("\r\n")
            if not header:
                break
            headers.append(header.split(":", 1))
        fields = {name.strip().lower(): value.strip() for name, value in headers}
        method, target, version = line.split(" ", 2)
        url = urllib.parse.urlsplit(target)
        path = urllib.parse.urlunsplit(("", "", url.path or "/", url.query, ""))
        # Recorded as the server gets it.
        request_line = line if method == "CONNECT" else f"{method} {path} {version}"
        login = fields.get("proxy-authorization")
        if self.login and login != "Basic " + base64.b64encode(":".join(self.login).encode()).decode():
            self._record(target=target, first_line=request_line, login=login, refused=True)
            body = b"proxy login needed"
            conn.sendall(b"HTTP/1.1 407 Proxy Authentication Required\r\n"
                         b"Proxy-Authenticate: Basic realm=\"e2e proxy\"\r\nConnection: close\r\n"
                         + f"Content-Type: text/plain\r\nContent-Length: {len(body)}\r\n\r\n".encode() + body)
            return
        if method == "CONNECT":
            host, port = target.rsplit(":", 1)
            upstream = socket.create_connection((host, int(port)), timeout=15)
            conn.sendall(b"HTTP/1.1 200 Connection established\r\n\r\n")
            self._record(target=target, first_line=line, login=login, refused=False)
            # The client sends nothing more before the answer above, so the reader holds nothing of it.
            self._tunnel(conn, upstream)
            return
        upstream = socket.create_connection((url.hostname, url.port or 80), timeout=15)
        self._record(target=target, first_line=request_line, login=login, refused=False)
        kept = [f"{name}:{value}" for name, value in headers
                if name.strip().lower() not in ("proxy-authorization", "proxy-connection", "connection")]
        upstream.sendall(f"{request_line}\r\n".encode("latin-1")
                         + "".join(h + "\r\n" for h in kept + ["Connection: close"]).encode("latin-1") + b"\r\n")
        body = int(fields.get("content-length") or 0)
        if body:
            upstream.sendall(reader.read(body))
        self._relay(upstream, conn)

    def _serve_socks(self, conn):
        version, count = _exactly(conn, 2)
        if version != 5:
            return
        _exactly(conn, count)  # the client's methods: only "no authentication" is offered back
        conn.sendall(b"\x05\x00")
        _, command, _, kind = _exactly(conn, 4)
        if kind == 1:
            host = socket.inet_ntoa(_exactly(conn, 4))
        elif kind == 3:
            host = _exactly(conn, _exactly(conn, 1)[0]).decode()
        else:
            host = socket.inet_ntop(socket.AF_INET6, _exactly(conn, 16))
        port = int.from_bytes(_exactly(conn, 2), "big")
        if command != 1:
            conn.sendall(b"\x05\x07\x00\x01\x00\x00\x00\x00\x00\x00")
            return
        upstream = socket.create_connection((host, port), timeout=15)
        conn.sendall(b"\x05\x00\x00\x01\x00\x00\x00\x00\x00\x00")
        # The first line the client sends through the tunnel says what it carried.
        first = conn.recv(65536)
        self._record(target=f"{host}:{port}", first_line=first.split(b"\r\n", 1)[0].decode("latin-1"), login=None,
                     refused=False)
        upstream.sendall(first)
        self._tunnel(conn, upstream)

    @staticmethod
    def _relay(source, sink):
        with source:
            while chunk := source.recv(65536):
                sink.sendall(chunk)

    @staticmethod
    def _tunnel(client, upstream):
        """Both ways until either side closes."""
        with upstream:
            sockets = [client, upstream]
            while True:
                ready, _, _ = select.select(sockets, [], [], 15)
                if not ready:
                    return
                for sock in ready:
                    chunk = sock.recv(65536)
                    if not chunk:
                        return
                    (upstream if sock is client else client).sendall(chunk)


def _exactly(conn, size):
    data = b""
    while len(data) < size:
        chunk = conn.recv(size - len(data))
        if not chunk:
            raise ValueError("the client closed the connection")
        data += chunk
    return data


def closed_port():
    """A local port nothing listens on: a proxy that cannot be reached."""
    with socket.create_server(("127.0.0.1", 0)) as probe:
        return probe.getsockname()[1]
