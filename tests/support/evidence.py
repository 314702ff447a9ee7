"""What a failing test of the Python programs (tests/e2e, tests/faults,
tests/web) leaves behind, in a folder of its own under the build tree: its
scratch folder is started afresh by the next run, and a CI machine keeps
nothing else.

Every test writes its evidence (pictures, logs, the program's exit status) as
it tears down, before anything is stopped; once the run is over, the folders
of the tests that passed are removed, and each failure's own message is put
beside its evidence. What is left is only what failed.
"""

import os
import re
import shutil


def _case(test):
    # A failing subTest is reported as its own object; its evidence is the
    # test method's.
    return getattr(test, 'test_case', test)


def _folder_name(test):
    return re.sub(r'[^A-Za-z0-9_.-]', '_', _case(test).id().split('.')[-1])


class Evidence:
    def __init__(self, folder):
        self.folder = os.path.abspath(folder)
        # An earlier run's failures would point at the wrong cause.
        shutil.rmtree(self.folder, ignore_errors=True)

    def folder_for(self, test):
        """The folder of a test method, made on first use."""
        path = os.path.join(self.folder, _folder_name(test))
        os.makedirs(path, exist_ok=True)
        return path

    def keep_failures(self, result):
        """Leaves the folders of the tests that failed or broke, each with its
        message in failure.txt, and removes the others. Returns the folder
        when anything was kept, else None."""
        failed = {}
        for test, trace in result.failures + result.errors:
            failed.setdefault(_folder_name(test), []).append(trace)
        if os.path.isdir(self.folder):
            for name in os.listdir(self.folder):
                if name not in failed:
                    shutil.rmtree(os.path.join(self.folder, name), ignore_errors=True)
        for name, traces in failed.items():
            path = os.path.join(self.folder, name)
            os.makedirs(path, exist_ok=True)
            with open(os.path.join(path, 'failure.txt'), 'w') as f:
                f.write('\n'.join(traces))
        if not failed:
            shutil.rmtree(self.folder, ignore_errors=True)
            return None
        return self.folder

    def report(self, result):
        """keep_failures, said where the test's own output shows it."""
        kept = self.keep_failures(result)
        if kept is not None:
            print(f'Evidence of the failure kept in {kept}', flush=True)
        return kept
