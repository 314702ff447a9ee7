"""The one way into the Python test programs (tests/e2e, tests/faults,
tests/web): the options they share, the helpers' folders on sys.path, their
Debian packages, the evidence a failure leaves (evidence.py) and unittest.

A program finds this folder, names the packages it needs before it imports
them, and hands its groups of tests to main:

    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                    '..', 'support'))
    import harness  # noqa: E402
    harness.require('python3-numpy')
    ...
    if __name__ == '__main__':
        harness.main([Play, Missing], options=..., start=...)

and runs as

    /usr/bin/python3 PROGRAM --repo REPO --work SCRATCH [--evidence DIR]
        [its own options] [GROUP | GROUP.test_method]...

with every group when none is named.
"""

import argparse
import os
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
TESTS = os.path.dirname(HERE)

# The X driver and the screen judges, importable from every program.
for _folder in ('release', 'e2e', 'support'):
    _path = os.path.join(TESTS, _folder)
    if _path not in sys.path:
        sys.path.insert(0, _path)

from evidence import Evidence  # noqa: E402


def path(text):
    """An option's path, absolute: the tests change their working folder."""
    return os.path.abspath(text)


def require(*packages):
    """Installs those of Debian's packages that are missing, through the apt
    helper the release scripts use: a fresh machine (CI) may lack a browser
    or a tool that the build itself never needed."""
    subprocess.run(['bash', '-c', 'source "$0" && install_missing "$@"',
                    os.path.join(TESTS, '..', 'scripts', 'apt.sh'), *packages], check=True)


def program_options(parser):
    """The options of the programs that run the built game and simulator."""
    parser.add_argument('--game', required=True, type=path)
    parser.add_argument('--sim', required=True, type=path)
    parser.add_argument('--sanitized', action='store_true',
                        help='the programs are built with the sanitizers')


def main(groups, options=None, start=None):
    """Parses the command line, calls start(args, evidence) and runs the
    named groups (TestCase classes) or tests; exits 0 when all passed.

    options(parser) adds the program's own options. A failing test's
    evidence is kept in --evidence (default WORK/evidence), the rest removed.
    """
    by_name = {group.__name__: group for group in groups}
    parser = argparse.ArgumentParser(description=sys.modules['__main__'].__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('--repo', required=True, type=path,
                        help='the source tree, for Image/ and Music/')
    parser.add_argument('--work', required=True, type=path,
                        help='a scratch folder of this run')
    parser.add_argument('--evidence', type=path,
                        help='where a failing test leaves what it saw (default: WORK/evidence)')
    if options is not None:
        options(parser)
    parser.add_argument('tests', nargs='*', metavar='GROUP',
                        help='one of %s, or GROUP.test_method (default: all)'
                        % ', '.join(by_name))
    args = parser.parse_args()
    for name in args.tests:
        if name.split('.')[0] not in by_name:
            parser.error(f'no group {name.split(".")[0]}')
    os.makedirs(args.work, exist_ok=True)
    evidence = Evidence(args.evidence or os.path.join(args.work, 'evidence'))
    if start is not None:
        start(args, evidence)

    loader = unittest.defaultTestLoader
    suite = unittest.TestSuite()
    for name in args.tests or by_name:
        group, _, method = name.partition('.')
        if method:
            suite.addTest(loader.loadTestsFromName(method, by_name[group]))
        else:
            suite.addTest(loader.loadTestsFromTestCase(by_name[group]))
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    evidence.report(result)
    sys.exit(0 if result.wasSuccessful() else 1)
