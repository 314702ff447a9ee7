#!/usr/bin/python3
"""Writes the web release's service worker: web/sw.js with the list of the
release's files and the SHA-256 of each.

    /usr/bin/python3 scripts/web-worker.py FOLDER

FOLDER is the release as it will be served (index.html at its top); the
worker goes to FOLDER/sw.js and lists every other file in it. Run it again
after any file there changes: the worker changes with it, which is how
browsers that kept the old release learn of the new one.
"""

import hashlib
import json
import os
import re
import sys

TEMPLATE = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'web', 'sw.js')
WORKER = 'sw.js'
SLOT = re.compile(r'^const RELEASE = null;.*$', re.MULTILINE)


def release_files(folder):
    files = {}
    for top, dirs, names in os.walk(folder):
        dirs.sort()
        for name in sorted(names):
            path = os.path.join(top, name)
            inside = os.path.relpath(path, folder).replace(os.sep, '/')
            # The compressed copies beside the files are the server's, not
            # the release's (scripts/compress-site.sh).
            if inside == WORKER or inside.endswith(('.gz', '.br')):
                continue
            with open(path, 'rb') as f:
                files[inside] = hashlib.sha256(f.read()).hexdigest()
    return files


def main():
    if len(sys.argv) != 2 or sys.argv[1].startswith('-'):
        sys.exit(__doc__.strip())
    folder = sys.argv[1]
    files = release_files(folder)
    if 'index.html' not in files:
        sys.exit('web-worker.py: no index.html in %s' % folder)
    listing = ''.join('%s %s\n' % item for item in sorted(files.items()))
    release = {'version': hashlib.sha256(listing.encode()).hexdigest()[:16], 'files': files}
    with open(TEMPLATE, encoding='utf-8') as f:
        template = f.read()
    worker, count = SLOT.subn(lambda _: 'const RELEASE = %s;' % json.dumps(
        release, indent=2, sort_keys=True), template)
    if count != 1:
        sys.exit('web-worker.py: %s has no "const RELEASE = null;" line' % TEMPLATE)
    with open(os.path.join(folder, WORKER), 'w', encoding='utf-8') as f:
        f.write(worker)
    print(release['version'])


if __name__ == '__main__':
    main()
