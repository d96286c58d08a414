#!/usr/bin/env python3
"""XMODEM-1K throughput of the unit's PC link against lrzsz, as a ratio to lrzsz itself.

Usage: bench/xmodem_throughput.py [BUILD_DIR]   (default: build)

Measures, each for 1 MiB:
  - lrzsz talking to itself: `sx -k` to `rx -c`, each on a pseudo-terminal (rx writes to a
    second one), joined by a relay that plays the line's turnaround as the host's serial ports
    do;
  - the unit receiving from `sx -k` through port 2's peer ("B": an update image, which the
    unit then refuses, so the program goes on);
  - the unit exporting its navigation store (8 full tracks, just over 1 MiB) to `rx -c` ("e").
and prints each unit figure as a ratio to lrzsz's own (the goal is at least 0.5). Every wait
is bounded: a run that stalls or fails is reported and, for lrzsz, repeated; it never counts
towards a median, and the benchmark always goes on to the end. Needs lrzsz
(scripts/test-packages) and a built sonarplot. Nothing is left behind.
"""
import fcntl
import os
import pty
import select
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import threading
import termios
import time
import tty

MIB = 1024 * 1024
RUNS = 3
SELF_LIMIT = 60      # seconds for one lrzsz-to-itself run; it moves 1 MiB in a few
END_GRACE = 5        # seconds one side may go on once the other has ended
SELF_ATTEMPTS = 5    # lrzsz-to-itself attempts per run before that run goes without a reference
UNIT_LIMIT = 180     # seconds for one transfer with the unit


# rx clears its terminal's input right after writing each reply, and sx right before it sends
# EOT. Over a pseudo-terminal, where nothing takes a character time, a peer that answers within
# that moment loses its answer and the transfer waits out a timeout. The relay therefore plays
# the line's turnaround as the unit's serial stand-in does: both masters are in packet mode, so
# the relay sees each side's input flushes; once a side has sent, bytes for it wait until it has
# flushed, at most TURN_HOLD, unless it let a hold run out before and has not flushed after
# sending since. lrzsz is so measured under the same rule as the unit.
TURN_HOLD = 0.1


class Side:
    """One process's terminals in the relay: the master it reads from (where its input flushes
    show) and the master it writes to, the bytes waiting for it and its turnaround."""

    def __init__(self, master_in, master_out):
        self.master_in = master_in
        self.master_out = master_out
        self.pending = b""
        self.turn = False       # it sent since bytes last reached it
        self.flushed = False    # it cleared its input since it last sent
        self.flushes = True     # it clears its input after it sends (until it lets a hold run out)
        self.hold_end = None
        for fd in {master_in, master_out}:
            os.set_blocking(fd, False)
            fcntl.ioctl(fd, termios.TIOCPKT, struct.pack("i", 1))

    def held(self, now):
        if not self.turn or self.flushed or not self.flushes:
            self.hold_end = None
            return False
        if self.hold_end is None:
            self.hold_end = now + TURN_HOLD
        if now < self.hold_end:
            return True
        self.hold_end = None
        self.flushes = False
        return False

    def take(self, other):
        """Reads the flush news and what the side sent for other. False when it is gone."""
        flushed_now = False
        for fd in dict.fromkeys((self.master_in, self.master_out)):
            for _ in range(2):
                try:
                    data = os.read(fd, 65536)
                except BlockingIOError:
                    break
                except OSError:
                    return False
                if not data:
                    return False
                if data[0] != termios.TIOCPKT_DATA:
                    if fd == self.master_in and data[0] & termios.TIOCPKT_FLUSHREAD:
                        self.flushed = flushed_now = True
                        self.flushes = self.flushes or self.turn
                    continue
                other.pending += data[1:]
                self.turn = True
                if not flushed_now:
                    self.flushed = False
                break
        return True

    def give(self):
        if not self.pending or self.held(time.monotonic()):
            return
        self.turn = False
        try:
            written = os.write(self.master_in, self.pending)
        except BlockingIOError:
            return
        self.pending = self.pending[written:]


def relay(side_a, side_b, stop):
    """Copies bytes both ways between two processes' terminals until stop is set."""
    a, b = Side(*side_a), Side(*side_b)
    owner = {}
    for this, other in ((a, b), (b, a)):
        for fd in (this.master_in, this.master_out):
            owner[fd] = (this, other)
    poller = select.poll()
    while not stop.is_set():
        now = time.monotonic()
        timeout = 100
        events = {fd: select.POLLIN | select.POLLPRI for fd in owner}
        for side in (a, b):
            if side.pending:
                if side.held(now):
                    timeout = min(timeout, max(1, int((side.hold_end - now) * 1000) + 1))
                else:
                    events[side.master_in] |= select.POLLOUT
        for fd, mask in events.items():
            poller.register(fd, mask)
        ready = poller.poll(timeout)
        for side, other in {owner[fd] for fd, mask in ready if mask & (select.POLLIN | select.POLLPRI)}:
            if not side.take(other):
                return
        a.give()
        b.give()


def wait_both(sx, rx):
    """Waits for sx and rx, bounded: a side still running END_GRACE after the other ended, or
    both past SELF_LIMIT, is a stall. Returns the end time, or None for a stall."""
    start = time.monotonic()
    first_end = None
    while time.monotonic() - start < SELF_LIMIT:
        done = [p.poll() is not None for p in (sx, rx)]
        if all(done):
            return time.monotonic()
        if any(done):
            first_end = first_end or time.monotonic()
            if time.monotonic() - first_end > END_GRACE:
                return None
        time.sleep(0.001)
    return None


def lrzsz_self(tmp, payload):
    """sx -k to rx -c, each on its own terminal, the two joined as the unit's ports are. The
    rate, or a text saying why the run does not count."""
    src = os.path.join(tmp, "self.bin")
    with open(src, "wb") as f:
        f.write(payload)
    out_dir = os.path.join(tmp, "self-out")
    os.mkdir(out_dir)
    # rx ends by clearing its terminal both ways, which can take its last ACK with it before
    # the relay has read it (sx then waits out its 60 s): rx writes to a terminal of its own.
    terminals = [pty.openpty() for _ in range(3)]
    (master_a, slave_a), (master_b, slave_b), (master_c, slave_c) = terminals
    for _, fd in terminals:
        tty.setraw(fd)
    stop = threading.Event()
    pump = threading.Thread(target=relay, args=((master_a, master_a), (master_b, master_c), stop), daemon=True)
    pump.start()
    start = time.monotonic()
    rx = subprocess.Popen(["rx", "-c", "-q", "out.bin"], stdin=slave_b, stdout=slave_c, stderr=subprocess.DEVNULL,
                          cwd=out_dir)
    sx = subprocess.Popen(["sx", "-k", "-q", "self.bin"], stdin=slave_a, stdout=slave_a, stderr=subprocess.DEVNULL,
                          cwd=tmp)
    try:
        end = wait_both(sx, rx)
    finally:
        for p in (sx, rx):
            if p.poll() is None:
                p.kill()
            p.wait()
        stop.set()
        pump.join()
        for pair in terminals:
            for fd in pair:
                os.close(fd)
    if end is None:
        states = ", ".join(f"{name} {'ended' if p.returncode >= 0 else 'stopped by the benchmark'}"
                           for name, p in (("sx", sx), ("rx", rx)))
        return f"stalled ({states})"
    if sx.returncode != 0 or rx.returncode != 0:
        return f"failed (sx {sx.returncode}, rx {rx.returncode})"
    with open(os.path.join(out_dir, "out.bin"), "rb") as f:
        if f.read()[:len(payload)] != payload:
            return "failed (rx's file differs)"
    return len(payload) / (end - start)


class RunFailed(Exception):
    """A run with the unit that gives no figures; the benchmark goes on with the next."""


class Port2:
    def __init__(self, root):
        peer_file = os.path.join(root, "dev/tty2.peer")
        for _ in range(600):
            if os.path.exists(peer_file) and open(peer_file).read().strip():
                break
            time.sleep(0.05)
        else:
            raise RunFailed("the unit never published port 2's peer")
        self.fd = os.open(open(peer_file).read().strip(), os.O_RDWR | os.O_NOCTTY)
        tty.setraw(self.fd)

    def read_quiet(self, quiet=0.7):
        out = b""
        while select.select([self.fd], [], [], quiet)[0]:
            out += os.read(self.fd, 4096)
        return out

    def read_until(self, text, limit=10):
        got = b""
        end = time.monotonic() + limit
        while time.monotonic() < end:
            if select.select([self.fd], [], [], 0.1)[0]:
                got += os.read(self.fd, 1)
                if got.endswith(text):
                    return
        raise RunFailed(f"no {text!r} from the unit (got {got!r})")

    def connect(self, limit=8):
        end = time.monotonic() + limit
        while time.monotonic() < end:
            os.write(self.fd, b"\r#T\r")
            if b"#1234567890\r\n" in self.read_quiet():
                return
        raise RunFailed("the unit's PC link did not answer in the free-port window")

    def transfer(self, command, args, cwd):
        os.write(self.fd, command)
        self.read_until(b"#ACK\n\r")
        start = time.monotonic()
        try:
            p = subprocess.run(args, stdin=self.fd, stdout=self.fd, stderr=subprocess.DEVNULL, cwd=cwd,
                               timeout=UNIT_LIMIT)
        except subprocess.TimeoutExpired:
            raise RunFailed(f"{args[0]} did not end within {UNIT_LIMIT} s")
        if p.returncode != 0:
            raise RunFailed(f"{args[0]} failed with {p.returncode}")
        return time.monotonic() - start


def track_stream(count):
    """A navigation stream of full tracks (version-3 records, network order)."""
    ring = 21835
    out = b""
    for index in range(count):
        header = struct.pack(">BBHHH", 1, 3, 0, index, 0)
        points = struct.pack(">8i", 0, 0, ring * 3, ring * -2, 0, ring * -2, ring * 3, 0)
        name = f"BENCH{index}".encode().ljust(20, b"\0")
        track_header = struct.pack(">HHI", ring + 1, 0, 1700000000 + index) + points + name
        deltas = struct.pack(">hhH", 3, -2, 500) * ring
        out += header + track_header + deltas + b"\0\0"
    return out


def unit_figures(build, tmp, payload):
    root = os.path.join(tmp, "root")
    data = os.path.join(tmp, "data")
    os.mkdir(data)
    env = dict(os.environ, UNIT_PLATFORM="host", UNIT_ROOT=root, TESSIL_CWD=data, UNIT_DISPLAY="headless")
    log = open(os.path.join(tmp, "unit.log"), "wb")
    unit = subprocess.Popen([os.path.join(build, "sonarplot"), "nodisclaimer"], env=env, stdout=log,
                            stderr=subprocess.DEVNULL)
    try:
        port = Port2(root)
        port.connect()
        # An image of the wrong model: received whole, then refused.
        with open(os.path.join(tmp, "image.bin"), "wb") as f:
            f.write(payload)
        receive = port.transfer(b"#B\r", ["sx", "-k", "-q", "image.bin"], tmp)
        port.read_quiet()
        with open(os.path.join(tmp, "tracks.bin"), "wb") as f:
            f.write(track_stream(8))
        port.transfer(b"#E\r", ["sx", "-k", "-q", "tracks.bin"], tmp)
        port.read_quiet()
        export = port.transfer(b"#e\r", ["rx", "-c", "-q", "export.bin"], tmp)
        exported = os.path.getsize(os.path.join(tmp, "export.bin"))
        if exported < MIB:
            raise RunFailed(f"the export held only {exported} bytes")
        return len(payload) / receive, exported / export
    finally:
        unit.kill()
        unit.wait()
        log.close()
        with open(os.path.join(tmp, "unit.log"), "rb") as f:
            lines = [line for line in f if b"XMODEM: block" in line]
        asked = sum(1 for line in lines if b"not acknowledged" not in line)
        print(f"blocks the unit asked for again: {asked}, blocks it sent again: {len(lines) - asked}")


def median_text(values, unit=1024):
    return f"{statistics.median(values) / unit:9.1f} KiB/s (median of {len(values)})" if values else "     none"


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    if not shutil.which("sx") or not shutil.which("rx"):
        raise SystemExit("lrzsz (sx, rx) is not installed: see scripts/test-packages")
    tmp = tempfile.mkdtemp(prefix="xmodem-bench-")
    try:
        payload = os.urandom(MIB)
        receive, export, reference = [], [], []
        for n in range(RUNS):
            run_dir = os.path.join(tmp, f"unit{n}")
            os.mkdir(run_dir)
            try:
                rate_in, rate_out = unit_figures(build, run_dir, payload)
                receive.append(rate_in)
                export.append(rate_out)
                unit_text = f"receiving {rate_in / 1024:.1f}, exporting {rate_out / 1024:.1f}"
            except RunFailed as failure:
                unit_text = f"the unit's run gave no figures ({failure})"
            # A stalled or failed lrzsz run is reported and repeated, never counted.
            self_text = "lrzsz to itself gave no figure"
            for attempt in range(SELF_ATTEMPTS):
                run_dir = os.path.join(tmp, f"self{n}-{attempt}")
                os.mkdir(run_dir)
                result = lrzsz_self(run_dir, payload)
                if isinstance(result, float):
                    reference.append(result)
                    self_text = f"lrzsz to itself {result / 1024:.1f} KiB/s"
                    break
                print(f"run {n + 1}: lrzsz to itself {result}; run repeated")
            print(f"run {n + 1}: {unit_text}, {self_text}", flush=True)
        print(f"unit receiving from sx -k:       {median_text(receive)}")
        print(f"unit exporting to rx -c:         {median_text(export)}")
        print(f"lrzsz sx -k -> rx -c:            {median_text(reference)}")
        if reference and receive:
            self_rate = statistics.median(reference)
            print(f"ratio receiving {statistics.median(receive) / self_rate:.2f}, "
                  f"exporting {statistics.median(export) / self_rate:.2f} (goal 0.5)")
        else:
            print("no ratio: a side gave no figure in any run")
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
