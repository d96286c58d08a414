#!/usr/bin/env python3
"""The floors of src/: reads scripts/include-floors.txt (which floor may include which) and
scripts/include-exceptions.txt (today's upward includes, file by file, and the folder pairs that
include each other both ways, each with its reason).

  include-floors.py            check: an upward include not on the list fails, and so does a
                               listed exception that no longer occurs (the list only shrinks);
                               the same for folder pairs that include each other both ways
  include-floors.py --report   folder pairs that include each other both ways, upward includes
                               per floor pair
  include-floors.py --write    rewrite the exception list from the code (keeps the reasons of
                               entries that remain)
"""
import collections
import fnmatch
import os
import re
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
FLOORS = 'scripts/include-floors.txt'
EXCEPTIONS = 'scripts/include-exceptions.txt'
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')

# Default reasons of new exceptions by folder pair (the including folder, the included one).
REASONS = {
    ('nav', 'chart'): 'the store calls up: to be moved: issue item 1',
    ('nav', 'wptmgr'): 'the store calls up: to be moved: issue item 1',
    ('nav', 'instruments'): 'the store calls up: to be moved: issue item 1',
    ('chart', 'wptmgr'): 'chart hosts the manager by name: to be moved: issue item 2',
    ('sonar', 'sonarview'): 'sonar files where they are used: to be moved: issue item 5',
    ('chart', 'instruments'): 'reads the AIS target table of the NMEA task: wants it below (no issue item yet)',
    ('wptmgr', 'instruments'): 'reads the AIS target table of the NMEA task: wants it below (no issue item yet)',
}


def fail_table(msg):
    sys.exit('check-includes: %s: %s' % (FLOORS, msg))


def read_floors():
    """Returns the floors in order: [(name, [unit, ...])]."""
    floors = []
    with open(os.path.join(ROOT, FLOORS)) as f:
        for number, line in enumerate(f, 1):
            line = line.split('#', 1)[0].strip()
            if not line:
                continue
            m = re.match(r'floor\s+([\w-]+)\s*:\s*(.+)$', line)
            if not m:
                fail_table('line %d: expected "floor NAME: UNIT ..."' % number)
            floors.append((m.group(1), m.group(2).split()))
    return floors


class Floors:
    def __init__(self, floors):
        self.names = [name for name, _ in floors]
        self.level = {}
        self.patterns = []  # (pattern, floor) for units naming files
        self.folders = {}   # folder -> floor
        for level, (name, units) in enumerate(floors):
            self.level[name] = level
            for unit in units:
                if '/' in unit:
                    self.patterns.append((unit, name))
                elif unit in self.folders:
                    fail_table('folder %s is on two floors' % unit)
                else:
                    self.folders[unit] = name

    def floor_of(self, path):
        """The floor of a path relative to src/ ("nav/h_nav.h"), or None."""
        for pattern, name in self.patterns:
            if fnmatch.fnmatchcase(path, pattern):
                return name
        return self.folders.get(path.split('/', 1)[0])


def scan():
    """Every include of another folder's header: [(file, header)] with file under src/."""
    found = set()
    for dirpath, dirnames, filenames in os.walk(os.path.join(ROOT, 'src')):
        dirnames.sort()
        for filename in sorted(filenames):
            path = os.path.join(dirpath, filename)
            rel = os.path.relpath(path, ROOT)
            try:
                with open(path, encoding='utf-8', errors='replace') as f:
                    for line in f:
                        m = INCLUDE.match(line)
                        if m and '/' in m.group(1) and not m.group(1).startswith('.'):
                            found.add((rel, m.group(1)))
            except OSError:
                continue
    return sorted(found)


def upward(floors, includes):
    """The upward includes: {(file, header): (from floor, to floor)}; fails on an unknown folder."""
    result = {}
    for file, header in includes:
        src = floors.floor_of(file[len('src/'):])
        dst = floors.floor_of(header)
        if src is None:
            fail_table('%s is on no floor' % file)
        if dst is None:
            if os.path.exists(os.path.join(ROOT, 'src', header.split('/', 1)[0])):
                fail_table('folder of %s is on no floor' % header)
            continue  # a header from outside src/ (generated, system)
        if floors.level[dst] > floors.level[src]:
            result[(file, header)] = (src, dst)
    return result


def mutual_pairs(includes):
    """Folder pairs of src/ that include each other both ways: {(a, b): (a -> b, b -> a)}, a < b."""
    pairs = collections.Counter()
    for file, header in includes:
        src = file.split('/')[1]
        dst = header.split('/')[0]
        if src != dst and os.path.isdir(os.path.join(ROOT, 'src', dst)):
            pairs[(src, dst)] += 1
    return {(a, b): (pairs[(a, b)], pairs[(b, a)]) for (a, b) in sorted(pairs) if a < b and (b, a) in pairs}


def read_exceptions():
    """The listed upward includes {(file, header): reason} and folder pairs {(a, b): reason}."""
    entries = collections.OrderedDict()
    named_pairs = collections.OrderedDict()
    path = os.path.join(ROOT, EXCEPTIONS)
    if not os.path.exists(path):
        return entries, named_pairs
    with open(path) as f:
        for number, line in enumerate(f, 1):
            text = line.strip()
            if not text or text.startswith('#'):
                continue
            if text.startswith('pair '):
                fields = text.split(None, 3)
                if len(fields) < 4 or not fields[3].startswith('#'):
                    sys.exit('check-includes: %s line %d: expected "pair FOLDER FOLDER # reason"' % (EXCEPTIONS, number))
                named_pairs[tuple(sorted(fields[1:3]))] = fields[3].lstrip('#').strip()
                continue
            fields = text.split(None, 2)
            if len(fields) < 2:
                sys.exit('check-includes: %s line %d: expected "FILE HEADER # reason"' % (EXCEPTIONS, number))
            reason = fields[2].lstrip('#').strip() if len(fields) > 2 else ''
            entries[(fields[0], fields[1])] = reason
    return entries, named_pairs


def default_reason(file, header, src, dst):
    folder = file.split('/')[1]
    name = file.split('/')[-1]
    target = header.split('/')[0]
    if dst == 'root':
        return 'reaches the start-up root: to be moved: issue item 6'
    if (folder, target) in REASONS:
        return REASONS[(folder, target)]
    if folder == 'system':
        return 'the system ground reaches a higher floor: to be moved: issue item 6'
    if name.startswith(('t_info', 't_display', 'gui_selectview')):
        return 'features in the framework: to be moved: issue item 4'
    if folder in ('ui', 'screen') and target in ('services', 'sonar', 'sonarview', 'nav', 'chart',
                                                 'wptmgr', 'instruments', 'factory'):
        return 'the framework names a feature: to be moved: issue item 4'
    if folder in ('nav', 'chart', 'wptmgr'):
        return 'the navigation wing calls up: to be moved: issue items 1-3'
    return 'upward include no issue item covers yet (%s reaches %s)' % (src, dst)


def check(floors):
    includes = scan()
    found = upward(floors, includes)
    listed, named_pairs = read_exceptions()
    status = 0
    mutual = mutual_pairs(includes)
    for a, b in mutual:
        if (a, b) not in named_pairs:
            print('check-includes: folders %s and %s include each other both ways: cut one way, or name '
                  'the pair with its reason in %s ("pair %s %s # reason")' % (a, b, EXCEPTIONS, a, b),
                  file=sys.stderr)
            status = 1
    for a, b in named_pairs:
        if (a, b) not in mutual:
            print('check-includes: stale pair: %s and %s no longer include each other both ways; remove '
                  'its line from %s' % (a, b, EXCEPTIONS), file=sys.stderr)
            status = 1
    for (file, header), (src, dst) in sorted(found.items()):
        if (file, header) not in listed:
            print('check-includes: %s includes "%s": floor %s may not include floor %s above it '
                  '(%s; today\'s exceptions: %s)' % (file, header, src, dst, FLOORS, EXCEPTIONS),
                  file=sys.stderr)
            status = 1
    for file, header in listed:
        if (file, header) not in found:
            print('check-includes: stale exception: %s no longer includes "%s" upward; remove its '
                  'line from %s' % (file, header, EXCEPTIONS), file=sys.stderr)
            status = 1
    if status == 0:
        print('check-includes: the floors hold (%d upward includes and %d folder pairs including each '
              'other both ways, each on the exception list)' % (len(found), len(mutual)))
    return status


def write(floors):
    includes = scan()
    found = upward(floors, includes)
    listed, named_pairs = read_exceptions()
    lines = [
        '# Today\'s upward includes, one a line: the including file, the included header, the reason;',
        '# and the folder pairs that include each other both ways ("pair A B # reason"). scripts/',
        '# check-includes fails on an upward include or a pair missing here and on a line here that no',
        '# longer occurs, so the list only shrinks. Regenerate with scripts/include-floors.py --write',
        '# (it keeps the reasons of the lines that remain). The floors: scripts/include-floors.txt.',
        '',
        '# Folder pairs that include each other both ways',
    ]
    for a, b in mutual_pairs(includes):
        reason = named_pairs.get((a, b)) or 'no reason named yet: cut one way or name why both stand'
        lines.append('pair %s %s # %s' % (a, b, reason))
    last = None
    for (file, header), (src, dst) in sorted(found.items(), key=lambda kv: (kv[1], kv[0])):
        if (src, dst) != last:
            lines.append('')
            lines.append('# %s -> %s' % (src, dst))
            last = (src, dst)
        reason = listed.get((file, header)) or default_reason(file, header, src, dst)
        lines.append('%s %s # %s' % (file, header, reason))
    with open(os.path.join(ROOT, EXCEPTIONS), 'w') as f:
        f.write('\n'.join(lines) + '\n')
    print('check-includes: wrote %d exceptions to %s' % (len(found), EXCEPTIONS))
    return 0


def report(floors):
    includes = scan()
    mutual = mutual_pairs(includes)
    listed, named_pairs = read_exceptions()
    print('Folder pairs of src/ that include each other both ways: %d' % len(mutual))
    for (a, b), (forth, back) in mutual.items():
        print('  %-12s <-> %-12s %4d -> %4d <-  %s' % (a, b, forth, back, named_pairs.get((a, b), '(not named)')))
    found = upward(floors, includes)
    per_pair = collections.Counter(found.values())
    print('Upward includes (file, header): %d, exceptions listed: %d' % (len(found), len(listed)))
    for (src, dst), count in sorted(per_pair.items(), key=lambda kv: (-kv[1], kv[0])):
        print('  %-12s -> %-12s %4d' % (src, dst, count))
    per_file = collections.Counter(file for file, _ in found)
    print('Files with upward includes: %d' % len(per_file))
    return 0


def main(argv):
    floors = Floors(read_floors())
    if argv[1:] == ['--report']:
        return report(floors)
    if argv[1:] == ['--write']:
        return write(floors)
    if argv[1:]:
        print(__doc__, file=sys.stderr)
        return 2
    return check(floors)


if __name__ == '__main__':
    sys.exit(main(sys.argv))
