"""Processes as /proc shows them: the process table, descendants, sockets, memory and scheduling counters."""

import array
import dataclasses
import os

WEBKIT_NAMES = ("WebKitWebProcess", "WebKitNetworkProcess", "WebKitGPUProcess")
PAGE_PRESENT = 1 << 63
PFN_MASK = (1 << 55) - 1


def read(path, mode="r"):
    """A file's contents, or None when it cannot be read (the process is gone, or not ours to read)."""
    try:
        with open(path, mode) as f:
            return f.read()
    except OSError:
        return None


def stat_fields(path):
    """Fields of a /proc stat file after the comm, and the comm."""
    text = read(path)
    if not text:
        return None, None
    # comm is in parentheses and may hold spaces or ')' itself, so split at the last ')'.
    return text[text.rindex(")") + 2:].split(), text[text.index("(") + 1:text.rindex(")")]


@dataclasses.dataclass
class Proc:
    pid: int
    ppid: int
    state: str
    start: int  # clock ticks after boot
    comm: str
    cmdline: str
    exe: str

    @property
    def alive(self):
        return self.state not in ("Z", "X")

    def is_webkit(self):
        hay = f"{self.comm} {self.exe} {self.cmdline}"
        return self.comm.startswith("WebKit") or any(name in hay for name in WEBKIT_NAMES)

    def __str__(self):
        return f"{self.pid} (ppid {self.ppid}, {self.state}) {self.cmdline or self.comm}"


def read_proc(pid, details=True):
    """The process, or None when it is gone; details=False leaves cmdline and exe empty (cheaper)."""
    fields, comm = stat_fields(f"/proc/{pid}/stat")
    if not fields:
        return None
    cmdline = exe = ""
    if details:
        cmdline = (read(f"/proc/{pid}/cmdline", "rb") or b"").replace(b"\0", b" ").decode(errors="replace").strip()
        try:
            exe = os.readlink(f"/proc/{pid}/exe")
        except OSError:
            pass
    return Proc(pid=pid, ppid=int(fields[1]), state=fields[0], start=int(fields[19]), comm=comm,
                cmdline=cmdline, exe=exe)


def process_table(details=True):
    """{pid: Proc} of every process, zombies included."""
    table = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            proc = read_proc(int(entry), details)
            if proc:
                table[proc.pid] = proc
    return table


def live_parents():
    """{pid: (ppid, comm)} of the processes that are not zombies."""
    return {p.pid: (p.ppid, p.comm) for p in process_table(details=False).values() if p.alive}


def descendants_of(pid, table=None):
    """The processes below pid in the parent chain (from table, default: now)."""
    table = table if table is not None else process_table()
    children = {}
    for proc in table.values():
        children.setdefault(proc.ppid, []).append(proc)
    found, todo = [], [pid]
    while todo:
        for child in children.get(todo.pop(), []):
            found.append(child)
            todo.append(child.pid)
    return found


def environ_has(pid, needle):
    """Whether the process's environment holds the entry needle (bytes, "NAME=value")."""
    data = read(f"/proc/{pid}/environ", "rb")
    return bool(data) and needle in data.split(b"\0")


def local_tcp_socket(client_port, server_port):
    """Inode of this machine's IPv4 socket 127.0.0.1:client_port connected to 127.0.0.1:server_port, or None."""
    want = (f"0100007F:{client_port:04X}", f"0100007F:{server_port:04X}")
    for line in (read("/proc/net/tcp") or "").splitlines()[1:]:
        fields = line.split()
        if (fields[1], fields[2]) == want:
            return int(fields[9])
    return None


def holds_socket(pid, inode):
    link = f"socket:[{inode}]"
    try:
        fds = os.listdir(f"/proc/{pid}/fd")
    except OSError:
        return False
    for fd in fds:
        try:
            if os.readlink(f"/proc/{pid}/fd/{fd}") == link:
                return True
        except OSError:
            pass
    return False


def connection_holder(client_port, server_port):
    """Which process holds the local connection from client_port to server_port, for messages."""
    inode = local_tcp_socket(client_port, server_port)
    if not inode:  # 0: closed by its process, only the kernel's end is left
        return "a connection closed already"
    for proc in process_table().values():
        if holds_socket(proc.pid, inode):
            return f"pid {proc.pid} ({proc.comm})"
    return "a process gone already"


def resident_frames(pid):
    """Physical page frames of every resident page the process maps (needs root: PFNs read as 0 otherwise)."""
    frames = set()
    ranges = []
    current = None
    for line in (read(f"/proc/{pid}/smaps") or "").splitlines():
        if "-" in line.split(" ", 1)[0] and not line.startswith(("Rss", "Pss")) and line[0] in "0123456789abcdef":
            start, end = (int(x, 16) for x in line.split(" ", 1)[0].split("-"))
            current = (start, end)
        elif line.startswith("Rss:") and current and int(line.split()[1]) > 0:
            ranges.append(current)
    try:
        with open(f"/proc/{pid}/pagemap", "rb") as pagemap:
            for start, end in ranges:
                try:
                    pagemap.seek(start // 4096 * 8)
                    entries = array.array("Q", pagemap.read((end - start) // 4096 * 8))
                except OSError:
                    continue
                frames.update(e & PFN_MASK for e in entries if e & PAGE_PRESENT and e & PFN_MASK)
    except OSError:
        pass
    return frames


def pss_kib(pid):
    text = read(f"/proc/{pid}/smaps_rollup")
    for line in (text or "").splitlines():
        if line.startswith("Pss:"):
            return int(line.split()[1])
    return 0


def thread_counters(pid):
    """{tid: (comm, cpu ticks, voluntary, nonvoluntary switches, run time ns)} of one process, and its
    utime+stime in ticks."""
    threads = {}
    try:
        tids = os.listdir(f"/proc/{pid}/task")
    except OSError:
        return threads, 0
    for tid in tids:
        fields, comm = stat_fields(f"/proc/{pid}/task/{tid}/stat")
        status = read(f"/proc/{pid}/task/{tid}/status")
        if not fields or not status:
            continue
        switches = dict(line.split(":\t") for line in status.splitlines() if "ctxt_switches" in line)
        runtime = (read(f"/proc/{pid}/task/{tid}/schedstat") or "0").split()[0]
        threads[int(tid)] = (comm, int(fields[11]) + int(fields[12]), int(switches["voluntary_ctxt_switches"]),
                             int(switches["nonvoluntary_ctxt_switches"]), int(runtime))
    fields, _ = stat_fields(f"/proc/{pid}/stat")
    return threads, (int(fields[11]) + int(fields[12])) if fields else 0
