#!/usr/bin/env python3
"""The running unit's cost in every view: CPU % of a core, per thread, wake-ups and frame time.

Starts build/sonarplot headless on a fresh UNIT_ROOT for each set-up (transducers 15, 9 and
27 for the sonar views; transducer 15 with a GPS feed on port 2 and a full navigation store
for the chart, chart/sonar, highway and waypoint-manager views; then the chart and highway
again with the feed under way, due east at 10 knots), steps VIEW to each view
(tools/unitctl), lets it settle and samples each thread's run time (/proc/PID/task/*/schedstat,
in nanoseconds) and its stat and status over the window. The unit runs with UNIT_FRAME_STATS
so the view task logs its median compose time; the page-copy reference is
bench/host_screen_bench's BM_PageCopy, run in the same invocation, and the wake-up reference
bench/tasklayer_bench's BM_SleepWakeUpCpu (the CPU time one wake-up of a thread that sleeps
7 ms costs this machine), run beside the unit through each view's window.

  bench/unit_cpu.py [--build DIR] [--seconds N] [--settle N] [--only NAME,...] [--threads N]

Prints, per view: CPU % of one core (and without the host platform's own threads), frame compose time (thread CPU,
median, and its 90th percentile) as a multiple of the page copy ("-" when the view composed fewer than 5 frames in the window, as the
waypoint manager or a short window may), the unit's wake-ups a second (voluntary context
switches of all its threads) and what they cost at the reference's price, and the busiest
threads with their CPU % and voluntary context switches a second; at the end a table of all
views, with the CPU besides the wake-ups (the CPU less their cost at the reference's price).
After the 2-D view of transducer 15 and the ice flasher of transducer 27 it runs
bench/sonar_frame_bench's cold frame of the same view (BM_Live2DOverlayFrameCold: the 2-D frame with
the factory set-up's readouts, as the unit draws it; BM_FlasherFrameCold),
both back to back over a fixed return (live:0) and as the unit draws (live:1: 100 ms apart,
live returns in between), and prints the frames against that run's cold page copy: one
measure for all, the frame's thread CPU time over a page copy whose pages are out of the caches;
and the unit's frame against a page copy made 100 ms apart with its pages left alone in between
(live:1's paced_memcpy_us), the state the unit's page is in at each frame.
"""
import argparse
import json
import math
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

HZ = os.sysconf('SC_CLK_TCK')
HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(HERE)

VIEW_NAMES = {
    21: '2-D', 22: 'big digits', 23: 'down imaging', 24: 'side imaging', 26: 'down imaging + 2-D',
    28: '2-D + side imaging', 29: 'side imaging + 2-D', 32: '2-D zoom', 33: 'dual beam', 54: 'chart',
    51: 'chart + 2-D', 58: 'highway', 60: '2-D + flasher', 61: '2-D zoom + flasher', 62: 'ice flasher',
    63: 'ice 2-D', 64: 'ice zoom', 65: 'ice big digits', 66: 'ice dual beam', 67: 'ice chart',
    68: 'chart + flasher', 69: 'chart + 2-D (ice)',
}

# Threads of the host platform that stand in for hardware and have no counterpart on the
# board: the headless screen writer (PNG compression of the page shown, once a second while
# it changes) and the serial ports' relay. Their CPU is shown, and also left out of a second
# figure for the unit's own tasks.
HOST_THREADS = ('screen writer', 'serial relay')

# GPS feed position (tests/data/nmea/gps-fix-1.log): the full store is written around it.
GPS_LOG = os.path.join(REPO, 'tests', 'data', 'nmea', 'gps-fix-1.log')
GPS_LAT, GPS_LON = 44.06884, -121.31419


# A boat under way: GGA and RMC once a second, due east from the feed's position at this speed.
UNDERWAY_KNOTS = 10.0


def nmea(body):
    checksum = 0
    for c in body:
        checksum ^= ord(c)
    return '$%s*%02X\r\n' % (body, checksum)


def underway_fix(second, knots):
    """The sentences of the fix `second` seconds into a run due east from the feed position."""
    lon = GPS_LON + second * knots * 1852.0 / 3600.0 / (111320.0 * math.cos(math.radians(GPS_LAT)))
    def dm(value, digits, hemispheres):
        a = abs(value)
        return '%0*d%07.4f,%s' % (digits, int(a), (a - int(a)) * 60.0, hemispheres[value < 0])
    t = '%02d%02d%02d.000' % (12 + second // 3600 % 12, second // 60 % 60, second % 60)
    lat_s, lon_s = dm(GPS_LAT, 2, 'NS'), dm(lon, 3, 'EW')
    return (nmea('GPGGA,%s,%s,%s,1,10,0.9,100.0,M,-19.6,M,,' % (t, lat_s, lon_s)) +
            nmea('GPRMC,%s,A,%s,%s,%.2f,90.00,130415,,,A' % (t, lat_s, lon_s, knots)))


class Unit:
    def __init__(self, build, name, transducer, settings, gps, store, knots=0.0):
        self.build = build
        self.name = name
        self.knots = knots
        self.root = tempfile.mkdtemp(prefix='unit-cpu-')
        self.env = dict(os.environ, UNIT_ROOT=self.root, UNIT_PLATFORM='host', UNIT_DISPLAY='headless',
                        UNIT_TRANSDUCER=str(transducer), UNIT_FRAME_STATS='5')
        self.env.pop('DISPLAY', None)
        self._run([os.path.join(build, 'unitctl'), 'first-run', 'SQCD=1'] + settings)
        if store:
            self._run([os.path.join(build, 'bench', 'nav_full_store'), str(GPS_LAT), str(GPS_LON)])
        self.log = open(os.path.join(self.root, 'stdout'), 'w+')
        self.proc = subprocess.Popen([os.path.join(build, 'sonarplot'), 'nodisclaimer'], cwd=self.root, env=self.env,
                                     stdout=self.log, stderr=subprocess.STDOUT)
        self.stop_feed = threading.Event()
        self.feed = None
        self.wait_line('system start, run state', 90)
        if gps:
            self.feed = threading.Thread(target=self._gps_feed, daemon=True)
            self.feed.start()

    def _run(self, argv):
        subprocess.run(argv, env=self.env, check=True, stdout=subprocess.DEVNULL)

    def _gps_feed(self):
        lines = [l for l in open(GPS_LOG) if l.startswith('$')]
        peer_file = os.path.join(self.root, 'dev', 'tty2.peer')
        while not os.path.exists(peer_file) and not self.stop_feed.is_set():
            time.sleep(0.2)
        with open(open(peer_file).read().strip(), 'w') as tty:
            i = 0
            while self.knots > 0 and not self.stop_feed.is_set():
                tty.write(underway_fix(i, self.knots))
                tty.flush()
                i += 1
                self.stop_feed.wait(1.0)
            while not self.stop_feed.is_set():
                # One fix a second: the sentences up to and including the next GGA.
                while True:
                    line = lines[i % len(lines)]
                    i += 1
                    tty.write(line.rstrip('\n') + '\r\n')
                    if line.startswith('$GPGGA'):
                        break
                tty.flush()
                self.stop_feed.wait(1.0)

    def text(self):
        self.log.flush()
        with open(os.path.join(self.root, 'stdout'), errors='replace') as f:
            return f.read()

    def wait_line(self, needle, limit):
        deadline = time.time() + limit
        while time.time() < deadline:
            if needle in self.text():
                return True
            if self.proc.poll() is not None:
                raise RuntimeError('%s: the unit ended (status %s)' % (self.name, self.proc.returncode))
            time.sleep(0.3)
        return False

    def ctl(self, *args):
        r = subprocess.run([os.path.join(self.build, 'unitctl')] + list(args), env=self.env, capture_output=True,
                           text=True, timeout=60)
        return r.stdout

    def item(self, fcid):
        fields = self.ctl('item', fcid).split()
        try:
            return int(fields[3])
        except (IndexError, ValueError):
            return None

    def key(self, name):
        self.ctl('key', name)

    def wait(self, pred, limit):
        deadline = time.time() + limit
        while time.time() < deadline:
            if pred():
                return True
            time.sleep(0.2)
        return False

    def next_view(self):
        before = self.item('CVEW')
        self.key('VIEW')
        self.wait(lambda: self.item('CVEW') != before, 20)
        return self.item('CVEW')

    def show_view(self, view):
        for _ in range(20):
            if self.item('CVEW') == view:
                return True
            self.next_view()
        return self.item('CVEW') == view

    def highlight(self):
        lines = self.ctl('menu', '@highlight').split('\n')
        return (lines + ['', '', ''])[:3]

    def open_manager(self):
        """The waypoint manager from the main menu's Nav tab; True once its menu state is on."""
        deadline = time.time() + 60
        while self.item('CMNU') != 3 and time.time() < deadline:
            menu = self.item('CMNU')
            self.key('MENU')
            self.wait(lambda: self.item('CMNU') != menu, 20)
        if self.item('CMNU') != 3:
            return False
        for _ in range(40):
            _, tab, row = self.highlight()
            if tab == 'Nav' and row == 'Waypoints, Routes, Tracks':
                break
            key = ('UP' if row != '-' else 'LEFT') if tab != 'Nav' else 'DOWN'
            if key == 'LEFT':
                time.sleep(0.7)
            self.key(key)
            self.wait(lambda: self.highlight()[1:] != [tab, row], 20)
        time.sleep(0.7)
        self.key('RIGHT')
        return self.wait(lambda: self.item('CMNU') == 13, 60)

    def stop(self):
        self.stop_feed.set()
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(30)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        if self.feed is not None:
            self.feed.join(5)
        self.log.close()
        shutil.rmtree(self.root, ignore_errors=True)


def read_threads(pid):
    """{tid: (name, cpu seconds, voluntary switches, involuntary switches)}.

    A thread's CPU is its run time from /proc/.../schedstat (nanoseconds) where the kernel has
    it, else utime + stime from its stat (clock ticks, 10 ms: a 15 s window then resolves only
    0.07 % of a core)."""
    out = {}
    base = '/proc/%d/task' % pid
    for tid in os.listdir(base):
        try:
            stat = open('%s/%s/stat' % (base, tid)).read()
            status = open('%s/%s/status' % (base, tid)).read()
        except OSError:
            continue
        name = stat[stat.index('(') + 1:stat.rindex(')')]
        fields = stat[stat.rindex(')') + 2:].split()
        seconds = (int(fields[11]) + int(fields[12])) / HZ
        try:
            seconds = int(open('%s/%s/schedstat' % (base, tid)).read().split()[0]) / 1e9
        except (OSError, ValueError, IndexError):
            pass
        vol = int(re.search(r'^voluntary_ctxt_switches:\s*(\d+)', status, re.M).group(1))
        invol = int(re.search(r'^nonvoluntary_ctxt_switches:\s*(\d+)', status, re.M).group(1))
        out[tid] = (name, seconds, vol, invol)
    return out


def frame_stats(text, start, view):
    """(median, p90) of the view task's compose times (us) logged after offset start: the
    medians of the logged medians and of the logged 90th percentiles; (None, None) without any."""
    found = [(float(m.group(2)), float(m.group(3))) for m in
             re.finditer(r'frame stats: view (-?\d+) frames \d+ cpu median (\d+) us p90 (\d+) us', text[start:])
             if int(m.group(1)) == view]
    if not found:
        return None, None
    median = lambda v: sorted(v)[len(v) // 2]
    return median([m for m, _ in found]), median([p for _, p in found])


def sample(unit, label, args, page_copy_us):
    view = unit.item('CVEW')
    time.sleep(args.settle)
    start_text = len(unit.text())
    # The wake-up reference runs through the window: the machine's price of a wake-up moves
    # from minute to minute.
    reference = start_bench(args.build, 'tasklayer_bench', 'BM_SleepWakeUpCpu/iterations:200',
                            max(1, int(args.seconds / 1.5)))
    t0 = time.time()
    threads0 = read_threads(unit.proc.pid)
    time.sleep(args.seconds)
    threads1 = read_threads(unit.proc.pid)
    dt = time.time() - t0
    wake_us = bench_median(reference)
    # The threads alive at both ends of the window (the unit's threads live as long as it does).
    cpu = 100.0 * sum(threads1[t][1] - threads0[t][1] for t in threads1 if t in threads0) / dt
    frame, frame_p90 = frame_stats(unit.text(), start_text, view)
    rows = []
    for tid, (name, seconds, vol, invol) in threads1.items():
        if tid not in threads0:
            continue
        _, seconds0, vol0, invol0 = threads0[tid]
        rows.append((100.0 * (seconds - seconds0) / dt, (vol - vol0) / dt, (invol - invol0) / dt, name, tid))
    host = sum(r[0] for r in rows if r[3] in HOST_THREADS)
    ratio = '%.1f' % (frame / page_copy_us) if frame is not None and page_copy_us else '-'
    wakes = sum(r[1] for r in rows)
    wake_pct = wakes * wake_us * 1e-4 if wake_us else None
    print('%-28s view %3s  CPU %5.2f %% of a core (%.2f %% without the host\'s own threads)  frame %s us '
          '(%s x page copy; p90 %s us)' % (label, view, cpu, cpu - host, '%.0f' % frame if frame is not None else '-',
                                          ratio, '%.0f' % frame_p90 if frame_p90 is not None else '-'))
    print('    wake-ups %.0f/s%s' % (wakes, ', at the reference\'s %.1f us each %.2f %% of a core' % (wake_us, wake_pct)
                                     if wake_pct is not None else ''))
    # The busiest threads, then any other that wakes at least once a second.
    rows.sort(key=lambda r: (r[0], r[1]), reverse=True)
    shown = rows[:args.threads] + [r for r in rows[args.threads:] if r[1] >= 1.0]
    for pct, vol, invol, name, tid in shown:
        print('    %-16s %6s  %5.2f %%  %6.1f wake-ups/s  %5.1f preempted/s' % (name, tid, pct, vol, invol))
    sys.stdout.flush()
    return label, view, cpu, cpu - host, frame, wakes, wake_pct


def start_bench(build, program, name, repetitions):
    """Starts a benchmark's repetitions; None when the program is missing."""
    exe = os.path.join(build, 'bench', program)
    if not os.path.exists(exe):
        return None
    return subprocess.Popen([exe, '--benchmark_filter=%s$' % name, '--benchmark_format=json',
                             '--benchmark_repetitions=%d' % repetitions, '--benchmark_report_aggregates_only=true'],
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)


def bench_median(proc):
    """The median CPU time in microseconds of a benchmark started by start_bench."""
    if proc is None:
        return None
    out, _ = proc.communicate()
    try:
        benchmarks = json.loads(out)['benchmarks']
    except (ValueError, KeyError):  # the benchmark failed: no figure
        return None
    for b in benchmarks:
        if b.get('aggregate_name') == 'median':
            scale = {'ns': 1e-3, 'us': 1.0, 'ms': 1e3}[b['time_unit']]
            return b['cpu_time'] * scale
    return None


def page_copy_us(build):
    return bench_median(start_bench(build, 'host_screen_bench', 'BM_PageCopy', 5))


# The benchmark's live frames and the unit's views that draw the same frame: the 2-D view
# (transducer 15) with the factory set-up's readouts (depth and temperature over the picture)
# and the ice flasher (transducer 27).
BENCH_FRAMES = (('2-D', 'BM_Live2DOverlayFrameCold', 't15', 21), ('ice flasher', 'BM_FlasherFrameCold', 't27', 62))


def bench_cold_frames(build, names):
    """{'benchmark/live:N': (frame us, cold page copy us, paced page copy us)} from
    bench/sonar_frame_bench, medians of 3 runs.

    All are thread CPU time; the frame is a median over frames drawn with the page (and the
    history ring) out of the caches, the cold copy a median of page copies out of the caches,
    the paced copy (live:1 only, else None) a median of page copies 100 ms apart whose pages
    were left alone in between, as the unit's page is at each frame."""
    exe = os.path.join(build, 'bench', 'sonar_frame_bench')
    if not os.path.exists(exe):
        return {}
    out = os.path.join(tempfile.mkdtemp(prefix='unit-cpu-bench-'), 'frames.json')
    subprocess.run([exe, '--benchmark_filter=' + '|'.join(names),
                    '--benchmark_repetitions=3', '--benchmark_out=' + out, '--benchmark_out_format=json'],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    runs = {}
    try:
        for b in json.load(open(out))['benchmarks']:
            if b.get('run_type') == 'iteration' and 'x_cold_memcpy' in b:
                name = '/'.join(b['name'].split('/')[:2])
                runs.setdefault(name, []).append((b['x_cold_memcpy'] * b['cold_memcpy_us'], b['cold_memcpy_us'],
                                                  b.get('paced_memcpy_us')))
    except (OSError, ValueError):
        return {}
    finally:
        shutil.rmtree(os.path.dirname(out), ignore_errors=True)
    median = lambda v: sorted(v)[len(v) // 2] if v else None
    return {name: (median([f for f, _, _ in v]), median([c for _, c, _ in v]),
                   median([p for _, _, p in v if p is not None])) for name, v in runs.items()}


def sonar_views(unit, setup, label, args, pc_us, results, frames):
    seen = []
    view = unit.item('CVEW')
    while view is not None and view not in seen:
        seen.append(view)
        results.append(sample(unit, '%s %s' % (label, VIEW_NAMES.get(view, 'view %d' % view)), args, pc_us))
        # The benchmark's frame of this view right after the unit's window: the machine's load
        # moves both figures by tens of per cent within minutes.
        for name, bench, bench_setup, bench_view in BENCH_FRAMES:
            if (bench_setup, bench_view) == (setup, view):
                runs = bench_cold_frames(args.build, [bench])
                frames[name] = (results[-1][4], runs.get(bench + '/live:0', (None, None, None)),
                                runs.get(bench + '/live:1', (None, None, None)))
        view = unit.next_view()


def main():
    ap = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    ap.add_argument('--build', default=os.path.join(REPO, 'build'))
    ap.add_argument('--seconds', type=float, default=60.0, help='sample window of each view (default 60)')
    ap.add_argument('--settle', type=float, default=5.0, help='seconds in a view before its window')
    ap.add_argument('--threads', type=int, default=6,
                    help='busiest threads listed per view (then every other one waking at least once a second)')
    ap.add_argument('--only', default='t15,t9,t27,chart,underway',
                    help='set-ups: t15, t9, t27, chart, underway')
    args = ap.parse_args()
    build = args.build = os.path.abspath(args.build)
    pc_us = page_copy_us(build)
    print('page copy (host_screen_bench BM_PageCopy, median of 5): %s us' % ('%.1f' % pc_us if pc_us else '-'))
    results = []
    frames = {}  # frame name: (unit us, (back-to-back us, cold copy us, -), (as the unit us, cold copy us, paced copy us))
    only = args.only.split(',')
    # Transducer 27 with the shop demo off: with it on, the ice transducer starts the unit in
    # the state that waits for the shop demo, where the ping task only idles (its 2 ms poll)
    # and the flasher shows no return. The chart set-ups: the feed at rest, and a boat under
    # way (the chart and the highway at the unit's own scale, the layer drawn again as the boat
    # moves on).
    setups = [('t15', 15, ['SSTS=15'], False), ('t9', 9, ['SSTS=9'], False),
              ('t27', 27, ['SSTS=27', 'SICE=1', 'SDEN=0'], False), ('chart', 15, ['SSTS=15'], True),
              ('underway', 15, ['SSTS=15'], True)]
    for name, transducer, settings, nav in setups:
        if name not in only:
            continue
        underway = name == 'underway'
        unit = Unit(build, name, transducer, settings, gps=nav, store=nav, knots=UNDERWAY_KNOTS if underway else 0.0)
        try:
            if not nav:
                sonar_views(unit, name, 'xdcr %d' % transducer, args, pc_us, results, frames)
                continue
            if not unit.wait_line('NAV: GPS detected', 90):
                print('%s: the GPS feed was not detected' % name, file=sys.stderr)
                continue
            suffix = ' under way, %g kn (full store)' % UNDERWAY_KNOTS if underway else ' (full store)'
            for view in (54, 58) if underway else (54, 51, 58):
                if unit.show_view(view):
                    results.append(sample(unit, VIEW_NAMES[view] + suffix, args, pc_us))
                else:
                    print('view %d not reached' % view, file=sys.stderr)
            if underway:
                continue
            unit.show_view(54)
            if unit.open_manager():
                results.append(sample(unit, 'waypoint manager', args, pc_us))
            else:
                print('the waypoint manager did not open', file=sys.stderr)
        finally:
            unit.stop()
    # The benchmark's frames and the unit's, both against the cold page copy of the benchmark's
    # run: the same frame (thread CPU time of the compose), the same reference.
    # The paced benchmark (frames 100 ms apart over live returns) is the one that measures
    # what the unit draws; the back-to-back one shows what warm code and tables save.
    # The unit's frame also against the page copy made 100 ms apart (its pages left alone in
    # between, as the unit's page is at each frame): the flushed copy loads its pages'
    # address translations while it flushes them, and runs at about half that time.
    if frames:
        print('\n| Frame | Unit (view task, whole compose) | Benchmark as the unit draws (live:1) '
              '| Unit / benchmark | Benchmark back to back (live:0) | Unit / page copy 100 ms apart |')
        print('|---|---|---|---|---|---|')
    for label in (l for l, _, _, _ in BENCH_FRAMES if l in frames):
        unit_us, (fixed_us, fixed_cold, _), (live_us, live_cold, paced_us) = frames[label]
        if live_us is None:
            continue
        print('| %s | %s | %.0f us = %.1f x cold copy (%.0f us) | %s | %s | %s |' % (
            label, '%.0f us = %.1f x cold copy' % (unit_us, unit_us / live_cold) if unit_us else '-', live_us,
            live_us / live_cold, live_cold, '%.2f' % (unit_us / live_us) if unit_us else '-',
            '%.0f us = %.1f x cold copy' % (fixed_us, fixed_us / fixed_cold) if fixed_us else '-',
            '%.1f x (%.0f us)' % (unit_us / paced_us, paced_us) if unit_us and paced_us else '-'))
    # Besides the wake-ups: the CPU less the wake-ups at the reference's price, a figure that
    # moves much less with what a wake-up costs the machine at the moment.
    print('\n| View | CPU % of a core | Without the host\'s threads | Wake-ups a second (% of a core at the '
          'reference\'s cost) | Besides the wake-ups | Frame / page copy |')
    print('|---|---|---|---|---|---|')
    for label, view, cpu, product, frame, wakes, wake_pct in results:
        ratio = '%.1f' % (frame / pc_us) if frame is not None and pc_us else '-'
        print('| %s | %.2f | %.2f | %.0f (%s) | %s | %s |' % (
            label, cpu, product, wakes, '%.2f' % wake_pct if wake_pct is not None else '-',
            '%.2f' % (cpu - wake_pct) if wake_pct is not None else '-', ratio))


if __name__ == '__main__':
    main()
