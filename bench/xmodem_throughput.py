#!/usr/bin/env python3
"""XMODEM-1K throughput of the unit's PC link against lrzsz, as a ratio to lrzsz itself.

Usage: bench/xmodem_throughput.py [BUILD_DIR]   (default: build)

Measures, each for 1 MiB:
  - lrzsz talking to itself: `sx -k` to `rx -c`, each on a pseudo-terminal, the two joined by
    a relay as the host's serial ports are;
  - the unit receiving from `sx -k` through port 2's peer ("B": an update image, which the
    unit then refuses, so the program goes on);
  - the unit exporting its navigation store (8 full tracks, just over 1 MiB) to `rx -c` ("e").
and prints each unit figure as a ratio to lrzsz's own (the goal is at least 0.5). Needs lrzsz
(scripts/test-packages) and a built sonarplot. Nothing is left behind.
"""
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
SELF_LIMIT = 60  # seconds; lrzsz moves 1 MiB in a few
RUNS = 3


# rx clears its terminal's input right after writing each reply (write, then TCFLSH), and sx does
# the same right after sending EOT. A peer that answers within that moment loses the next block's
# start (rx then waits out its 5 s block timeout and 1 s drain) or the answer to EOT (sx then waits
# its 60 s, and in some runs gives up). On a fast pty pair this happens to lrzsz with itself: seen
# with strace on rx (write(1, "\6"), the next block read whole by the kernel, ioctl(TCFLSH), then
# 5 s of nothing) and with rx reporting "Transfer complete" while sx sat at its last block. The
# reference relay therefore holds bytes at each change of direction until the process they go
# to sleeps again (in its read, past the flush), at most TURN_HOLD: lrzsz is measured without
# the race. The unit's side pauses briefly at the same points for the same reason.
TURN_HOLD = 0.5


def sleeping(pid):
    """Whether the process sleeps (state S), read from /proc."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] == "S"
    except OSError:
        return True


def relay(fd_a, fd_b, stop, pid_at=None):
    """Copies bytes both ways between two pseudo-terminal masters until stop is set. With pid_at
    (the process on a master's terminal), bytes that turn the direction wait until that process
    sleeps."""
    last_from = None
    while not stop.is_set():
        ready = select.select([fd_a, fd_b], [], [], 0.1)[0]
        for fd in ready:
            try:
                data = os.read(fd, 65536)
            except OSError:
                return
            other = fd_b if fd == fd_a else fd_a
            if pid_at is not None and last_from not in (None, fd):
                end = time.monotonic() + TURN_HOLD
                while not sleeping(pid_at(other)) and time.monotonic() < end:
                    time.sleep(0.0001)
            last_from = fd
            while data:
                data = data[os.write(other, data):]


def lrzsz_self(tmp, payload):
    """sx -k to rx -c, each on its own terminal, the two joined as the unit's ports are."""
    src = os.path.join(tmp, "self.bin")
    with open(src, "wb") as f:
        f.write(payload)
    out_dir = os.path.join(tmp, "self-out")
    os.mkdir(out_dir)
    master_a, slave_a = pty.openpty()
    master_b, slave_b = pty.openpty()
    for fd in (slave_a, slave_b):
        tty.setraw(fd)
    stop = threading.Event()
    procs = {}
    pump = threading.Thread(target=relay, args=(master_a, master_b, stop, lambda fd: procs["sx" if fd == master_a else "rx"].pid), daemon=True)
    start = time.monotonic()
    rx = procs["rx"] = subprocess.Popen(["rx", "-c", "-q", "out.bin"], stdin=slave_b, stdout=slave_b, stderr=subprocess.DEVNULL,
                          cwd=out_dir)
    sx = procs["sx"] = subprocess.Popen(["sx", "-k", "-q", "self.bin"], stdin=slave_a, stdout=slave_a, stderr=subprocess.DEVNULL,
                          cwd=tmp)
    pump.start()
    try:
        sx.wait(timeout=SELF_LIMIT)
        rx.wait(timeout=SELF_LIMIT)
    finally:
        for p in (sx, rx):
            if p.poll() is None:
                p.kill()
        stop.set()
        pump.join()
    elapsed = time.monotonic() - start
    for fd in (master_a, slave_a, master_b, slave_b):
        os.close(fd)
    if sx.returncode != 0 or rx.returncode != 0:
        raise SystemExit("lrzsz to itself failed")
    return len(payload) / elapsed


class Port2:
    def __init__(self, root):
        peer_file = os.path.join(root, "dev/tty2.peer")
        for _ in range(600):
            if os.path.exists(peer_file) and open(peer_file).read().strip():
                break
            time.sleep(0.05)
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
        raise SystemExit(f"no {text!r} from the unit (got {got!r})")

    def connect(self, limit=8):
        end = time.monotonic() + limit
        while time.monotonic() < end:
            os.write(self.fd, b"\r#T\r")
            if b"#1234567890\r\n" in self.read_quiet():
                return
        raise SystemExit("the unit's PC link did not answer in the free-port window")

    def transfer(self, command, args, cwd):
        os.write(self.fd, command)
        self.read_until(b"#ACK\n\r")
        start = time.monotonic()
        p = subprocess.run(args, stdin=self.fd, stdout=self.fd, stderr=subprocess.DEVNULL, cwd=cwd, timeout=600)
        if p.returncode != 0:
            raise SystemExit(f"{args[0]} failed with {p.returncode}")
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
            raise SystemExit(f"the export held only {exported} bytes")
        return len(payload) / receive, exported / export
    finally:
        unit.kill()
        unit.wait()
        log.close()
        with open(os.path.join(tmp, "unit.log"), "rb") as f:
            lines = [line for line in f if b"XMODEM: block" in line]
        asked = sum(1 for line in lines if b"not acknowledged" not in line)
        print(f"blocks the unit asked for again: {asked}, blocks it sent again: {len(lines) - asked}")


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
            r, e = unit_figures(build, run_dir, payload)
            receive.append(r)
            export.append(e)
            # lrzsz to itself still stalls in some runs (sx waits out its 60 s at the end): such a
            # run is reported and repeated, not counted.
            for attempt in range(3):
                run_dir = os.path.join(tmp, f"self{n}-{attempt}")
                os.mkdir(run_dir)
                try:
                    reference.append(lrzsz_self(run_dir, payload))
                    break
                except (SystemExit, subprocess.TimeoutExpired) as e:
                    print(f"lrzsz to itself stalled ({e}); run repeated")
            else:
                raise SystemExit("lrzsz to itself stalled three times in a row")
            print(f"run {n + 1}: receiving {r / 1024:.1f}, exporting {e / 1024:.1f}, "
                  f"lrzsz to itself {reference[-1] / 1024:.1f} KiB/s")
        receive_rate, export_rate, self_rate = (statistics.median(v) for v in (receive, export, reference))
        print(f"unit receiving from sx -k:       {receive_rate / 1024:9.1f} KiB/s (median of {RUNS})")
        print(f"unit exporting to rx -c:         {export_rate / 1024:9.1f} KiB/s (median of {RUNS})")
        print(f"lrzsz sx -k -> rx -c:            {self_rate / 1024:9.1f} KiB/s (median of {RUNS})")
        print(f"ratio receiving {receive_rate / self_rate:.2f}, exporting {export_rate / self_rate:.2f} (goal 0.5)")
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
