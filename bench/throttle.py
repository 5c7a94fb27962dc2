"""A throttling TCP proxy: the line between a program and the page server, as a shop's connection is.

Every byte is delayed by half the round trip in each direction, and the bytes of all connections share one
bandwidth cap per direction (a line's downlink and uplink), so parallel requests slow each other as on a real
line. A new connection waits one round trip before its first byte goes on (TCP's handshake). Runs in a thread of
its own; `down_bytes` and `up_bytes` count what crossed the line.

  python3 bench/throttle.py --listen 27931 --to 27932 --profile shop   (alone, for trying a page by hand)
"""

import argparse
import asyncio
import threading
import time

# (round trip ms, bandwidth Mbit/s) of each line the benchmark measures.
PROFILES = {"good": (20, 50.0), "shop": (80, 8.0), "poor": (200, 2.0)}
CHUNK = 16 * 1024  # bytes read at once: the cap's granularity


class Link:
    """One direction of the line: when the next byte may leave, shared by every connection."""

    def __init__(self, bits_per_second):
        self.rate = bits_per_second / 8.0
        self.free_at = 0.0
        self.bytes = 0

    def departure(self, size):
        """When a chunk of `size` bytes has left the sender's end, all earlier chunks of any connection first."""
        start = max(time.monotonic(), self.free_at)
        self.free_at = start + size / self.rate
        self.bytes += size
        return self.free_at


class Throttle:
    def __init__(self, listen_port, upstream_port, profile):
        rtt_ms, mbit = PROFILES[profile]
        self.name, self.one_way = profile, rtt_ms / 2000.0
        self.listen_port, self.upstream_port = listen_port, upstream_port
        self.down, self.up = Link(mbit * 1e6), Link(mbit * 1e6)
        self.connections = 0
        self.loop = asyncio.new_event_loop()
        self.ready = threading.Event()
        self.thread = threading.Thread(target=self._run, daemon=True)

    @property
    def down_bytes(self):
        return self.down.bytes

    @property
    def up_bytes(self):
        return self.up.bytes

    def start(self):
        self.thread.start()
        if not self.ready.wait(10):
            raise RuntimeError(f"the throttling proxy did not listen on {self.listen_port}")
        return self

    def stop(self):
        self.loop.call_soon_threadsafe(self.loop.stop)
        self.thread.join(5)

    def _run(self):
        asyncio.set_event_loop(self.loop)
        server = self.loop.run_until_complete(
            asyncio.start_server(self._serve, "127.0.0.1", self.listen_port, reuse_address=True))
        self.ready.set()
        try:
            self.loop.run_forever()
        finally:
            server.close()

    async def _serve(self, client_reader, client_writer):
        self.connections += 1
        try:
            await asyncio.sleep(2 * self.one_way)  # the handshake's round trip
            server_reader, server_writer = await asyncio.open_connection("127.0.0.1", self.upstream_port)
        except OSError:
            client_writer.close()
            return
        await asyncio.gather(self._pipe(client_reader, server_writer, self.up),
                             self._pipe(server_reader, client_writer, self.down))

    async def _pipe(self, reader, writer, link):
        """Copies one direction: each chunk waits for its turn on the link, then for the latency, then is written;
        a writer task keeps the order while the reader goes on reading."""
        queue = asyncio.Queue()

        async def deliver():
            while True:
                at, data = await queue.get()
                if data is None:
                    break
                delay = at - time.monotonic()
                if delay > 0:
                    await asyncio.sleep(delay)
                try:
                    writer.write(data)
                    await writer.drain()
                except OSError:
                    break
            try:
                writer.close()
            except OSError:
                pass

        sender = asyncio.ensure_future(deliver())
        try:
            while True:
                data = await reader.read(CHUNK)
                if not data:
                    break
                queue.put_nowait((link.departure(len(data)) + self.one_way, data))
        except OSError:
            pass
        queue.put_nowait((0.0, None))
        await sender


def main():
    parser = argparse.ArgumentParser(description="a throttling TCP proxy")
    parser.add_argument("--listen", type=int, required=True)
    parser.add_argument("--to", type=int, required=True)
    parser.add_argument("--profile", choices=sorted(PROFILES), default="shop")
    opts = parser.parse_args()
    Throttle(opts.listen, opts.to, opts.profile).start()
    print(f"127.0.0.1:{opts.listen} -> 127.0.0.1:{opts.to}, {opts.profile} line {PROFILES[opts.profile]}", flush=True)
    threading.Event().wait()


if __name__ == "__main__":
    main()
