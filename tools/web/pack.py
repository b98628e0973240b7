#!/usr/bin/env python3
"""Splits the asset pack into the bundles the page downloads one after another (hosts/web/packs.txt
says which files each holds), once for each art scale: a 2x bundle holds `2x/NAME` in place of
`NAME` where the pack has it. A bundle is a little-endian uint32 header length, a JSON header
([[path, size], ...], each path relative to the pack) and the files' bytes in that order.

usage: pack.py PLAN MANIFEST_DIR PACK_DIR OUT_DIR INDEX
Writes OUT_DIR/NAME.SCALEx.pack and the page's index, {"SCALE": [[NAME, bytes], ...]}, to INDEX.
"""
import fnmatch
import json
import os
import re
import shlex
import struct
import sys

SCALES = (1, 2)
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
    (shell-style) keeps the files it matches out of its bundle, for a later one to take."""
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
    bundles, placed = [], set()
    for name, specs, kept_out in lines:
        bundles.append((name, []))
        for spec in specs:
            listed = group_files(manifest_dir, spec) if re.search(r'\.txt(#|$)', spec) and spec != 'manifest.txt' else [spec]
            for file in listed:
                if any(fnmatch.fnmatchcase(file, p) for p in kept_out):
                    continue
                if file not in placed and os.path.isfile(os.path.join(pack_dir, file)):
                    placed.add(file)
                    bundles[-1][1].append(file)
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
    for scale in SCALES:
        index[scale] = []
        for name, files in plan_bundles(plan, manifest_dir, pack_dir):
            if scale > 1:
                files = [f'{scale}x/{f}' if os.path.isfile(os.path.join(pack_dir, f'{scale}x', f)) else f for f in files]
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
