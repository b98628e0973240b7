#!/usr/bin/env python3
"""Splits the asset pack into the bundles the page downloads one after another (hosts/web/packs.txt
says which files each holds), once for each art scale: a 2x bundle holds `2x/NAME` in place of
`NAME` where the pack has it. A bundle is a little-endian uint32 header length, a JSON header
([[path, size], ...], each path relative to the pack) and the files' bytes in that order.

usage: pack.py PLAN MANIFEST_DIR PACK_DIR OUT_DIR INDEX
Writes OUT_DIR/NAME.SCALEx.pack (none for a scale at which it would be empty) and the page's
index, {"SCALE": [[NAME, bytes], ...]}, to INDEX.
"""
import fnmatch
import json
import os
import re
import shlex
import struct
import sys

SCALES = (1, 2)
SHARP = '>'  # marks, in a bundle's list, a picture whose sharper files only it holds
HEADING = re.compile(r'#\s*-{3,}\s*(.*?)\s*$')


def group_files(manifest_dir, spec):
    """The file names one manifest group (`kitchen.txt`) or one of its sections
    (`menus.txt#home`) lists, in order."""
    name, _, section = spec.partition('#')
    names, current = [], ''
    with open(os.path.join(manifest_dir, name), encoding='utf-8') as f:
        for line in f:
            heading = HEADING.match(line)
            if heading:
                current = heading.group(1)
            elif line[:1].isalpha() and (not section or current == section):
                words = shlex.split(line)
                if len(words) >= 2 and words[0] in ('image', 'sound', 'particles'):
                    names.append(words[1])
    return names


def plan_bundles(plan, manifest_dir, pack_dir):
    """[(bundle, [file, ...])]: every file of the pack in exactly one bundle. A `-PATTERN` word
    (shell-style) keeps the files it matches out of its bundle, for a later one to take. A
    `1x:NAME` word puts picture NAME's 1x file in its bundle at every scale; the next bundle that
    names NAME holds its sharper files (`SHARP + NAME` in the list), so the first frame can show
    it at 1x while the sharp one follows."""
    lines = []  # [name, [spec, ...], [pattern, ...]] a bundle
    with open(plan, encoding='utf-8') as f:
        for line in f:
            if not line.strip() or line.lstrip().startswith('#'):
                continue
            words = line.split()
            if not line[0].isspace():  # an indented line goes on with the bundle above
                lines.append([words.pop(0), [], []])
            for word in words:
                if word.startswith('-'):
                    lines[-1][2].append(word[1:])
                else:
                    lines[-1][1].append(word)
    bundles, placed, sharp_to_come = [], set(), set()
    for name, specs, kept_out in lines:
        bundles.append((name, []))
        at_1x = {spec.removeprefix('1x:') for spec in specs if spec.startswith('1x:')}
        shown_at_1x = set()  # their sharper files go in a later bundle
        for spec in specs:
            spec = spec.removeprefix('1x:')
            listed = group_files(manifest_dir, spec) if re.search(r'\.txt(#|$)', spec) and spec != 'manifest.txt' else [spec]
            for file in listed:
                if any(fnmatch.fnmatchcase(file, p) for p in kept_out):
                    continue
                if file in sharp_to_come:
                    sharp_to_come.discard(file)
                    bundles[-1][1].append(SHARP + file)
                elif file not in placed and os.path.isfile(os.path.join(pack_dir, file)):
                    placed.add(file)
                    bundles[-1][1].append(file)
                    if file in at_1x:
                        shown_at_1x.add(file)
        sharp_to_come |= shown_at_1x
    # The page's own pictures (web.txt) are files of the site, and dot files the generator's.
    placed.update(group_files(manifest_dir, 'web.txt'))
    rest = sorted(n for n in os.listdir(pack_dir)
                  if os.path.isfile(os.path.join(pack_dir, n)) and n not in placed and not n.startswith('.'))
    bundles[0][1].extend(rest)
    return bundles


def contents(pack_dir, name):
    """A file's bytes as the page gets them: the manifest without its drawing operations and
    comments (the game reads only its entry lines, for the pictures' sizes)."""
    with open(os.path.join(pack_dir, name), 'rb') as f:
        data = f.read()
    if name == 'manifest.txt':
        data = b''.join(line for line in data.splitlines(keepends=True) if line[:1].isalpha())
    return data


def write_bundle(path, pack_dir, files):
    data = [contents(pack_dir, f) for f in files]
    header = json.dumps([[f, len(d)] for f, d in zip(files, data)], separators=(',', ':')).encode()
    with open(path + '.tmp', 'wb') as out:
        out.write(struct.pack('<I', len(header)))
        out.write(header)
        for d in data:
            out.write(d)
    os.replace(path + '.tmp', path)
    return os.path.getsize(path)


def main():
    if len(sys.argv) != 6:
        sys.exit(__doc__)
    plan, manifest_dir, pack_dir, out_dir, index_file = sys.argv[1:]
    os.makedirs(out_dir, exist_ok=True)
    index, written = {}, set()
    bundles = plan_bundles(plan, manifest_dir, pack_dir)
    shown_at_1x_first = {f.removeprefix(SHARP) for _, listed in bundles for f in listed if f.startswith(SHARP)}
    for scale in SCALES:
        index[scale] = []
        for name, listed in bundles:
            files = []
            for f in listed:
                sharp = f.startswith(SHARP)
                f = f.removeprefix(SHARP)
                scaled = f'{scale}x/{f}'
                has_scaled = scale > 1 and os.path.isfile(os.path.join(pack_dir, scaled))
                if sharp:  # its 1x file went in an earlier bundle
                    files += [scaled] if has_scaled else []
                else:
                    files.append(scaled if has_scaled and f not in shown_at_1x_first else f)
            if not files:  # a bundle of sharper pictures at 1x: nothing to fetch
                continue
            size = write_bundle(os.path.join(out_dir, f'{name}.{scale}x.pack'), pack_dir, files)
            index[scale].append([name, size])
            written.add(f'{name}.{scale}x.pack')
    for old in os.listdir(out_dir):  # bundles of an earlier plan, and their compressed copies
        if old.split('.pack')[0] + '.pack' not in written:
            os.remove(os.path.join(out_dir, old))
    with open(index_file, 'w', encoding='utf-8') as f:
        json.dump(index, f, separators=(',', ':'))


if __name__ == '__main__':
    main()
