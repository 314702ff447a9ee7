#!/usr/bin/python3
"""The window figures, in an X server of its own (Xvfb): frame pacing of the
real frame loop, start-up time to the first picture, CPU time on the title and
in play and peak memory, each beside a bare SDL2 program that shows a new
800 x 600 picture 30 times a second, measured in the same run.

    /usr/bin/python3 bench/window_bench.py BUILD_DIR [PACING_SECONDS]
    /usr/bin/python3 bench/window_bench.py BUILD_DIR --startup LAUNCHES [OTHER_BUILD_DIR]

The second form takes only the start-up figures, over more launches, and
prints each one; with OTHER_BUILD_DIR, that build's game is launched in the
same turns, so that two builds compare like with like on a busy machine.

Sound goes to SDL's dummy device, which mixes in real time as a sound card
would, so the mixing is in the CPU figures on any machine.
"""

import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(REPO, 'tests', 'e2e'))
import xdriver as xd  # noqa: E402

TICKS_PER_SECOND = os.sysconf('SC_CLK_TCK')
STARTUPS = 5
TITLE_SECONDS = 10


def cpu_seconds(pid):
    with open(f'/proc/{pid}/stat') as f:
        fields = f.read().rsplit(')', 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS_PER_SECOND  # utime, stime


def peak_kib(pid):
    with open(f'/proc/{pid}/status') as f:
        for line in f:
            if line.startswith('VmHWM:'):
                return int(line.split()[1])
    return 0


def launch_ms(server, command, folder):
    """The program prints the time from the moment just before its launch to
    its first present; the game also to its finished title (the first present
    equal to the still title a second later), how many pictures it presented
    before that, and the steps of its start."""
    launched = time.monotonic_ns()
    run = subprocess.run([*command, str(launched)], cwd=folder, capture_output=True,
                         text=True, timeout=60, env=server.env({'SDL_AUDIODRIVER': 'dummy'}))
    figures = {'first': float(run.stdout.split('first present ')[1].split()[0])}
    if 'the title ' in run.stdout:
        figures['title'] = float(run.stdout.split('the title ')[1].split()[0])
        figures['before'] = int(run.stdout.split('pictures before the title: ')[1].split()[0])
        for step in ('main', 'library', 'files', 'title tick begun'):
            figures[step] = float(run.stdout.split(step + ' ')[1].split()[0])
    return figures


def load_average():
    return float(open('/proc/loadavg').read().split()[0])


def startup_ms(server, game, floor, folder, launches=STARTUPS, each=False, other=None):
    """Medians over a few launches of each, the game and the bare program taken
    in turn (and another build's game, if given), so that a change in the
    machine's load falls on all."""
    games, floors, others, loads = [], [], [], []
    for _ in range(launches):
        loads.append(load_average())
        games.append(launch_ms(server, game, folder))
        floors.append(launch_ms(server, floor, folder)['first'])
        if other:
            others.append(launch_ms(server, other, folder))
        if each:
            line = f'  load {loads[-1]:.1f}: bare SDL2 {floors[-1]:.0f} ms'
            for name, g in (('seahaul', games[-1]), ('other', others[-1] if other else None)):
                if g:
                    line += (f'; {name} title {g["title"]:.0f} ms, ratio '
                             f'{g["title"] / floors[-1]:.2f} (first present {g["first"]:.0f}, '
                             f'{g["before"]} before it; main {g["main"]:.0f}, library '
                             f'{g["library"]:.0f}, files {g["files"]:.0f}, title tick '
                             f'{g["title tick begun"]:.0f})')
            print(line, flush=True)

    def medians(runs):
        if not runs:
            return None, None
        return ({key: statistics.median(g[key] for g in runs) for key in runs[0]},
                statistics.median(g['title'] / f for g, f in zip(runs, floors)))

    game_median, ratio = medians(games)
    other_median, other_ratio = medians(others)
    return game_median, statistics.median(floors), (min(loads), max(loads)), ratio, \
        other_median, other_ratio


def idle_figures(server, command, folder, play=False):
    """CPU share of one core and peak memory of a program left on its first
    screen (or, for play, the game taken into a round with Z and left there),
    and the X server's CPU share meanwhile."""
    process = subprocess.Popen(command, cwd=folder, env=server.env({'SDL_AUDIODRIVER': 'dummy'}),
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(3)  # past start-up
    if play:
        server.xdotool('keydown', 'z')
        time.sleep(0.15)
        server.xdotool('keyup', 'z')
        time.sleep(3)  # past the READY wave
    x_pid = server._process.pid
    cpu0, x0, t0 = cpu_seconds(process.pid), cpu_seconds(x_pid), time.monotonic()
    time.sleep(TITLE_SECONDS)
    cpu1, x1, t1 = cpu_seconds(process.pid), cpu_seconds(x_pid), time.monotonic()
    peak = peak_kib(process.pid)
    process.terminate()  # SDL turns SIGTERM into a quit event
    process.wait(20)
    return (cpu1 - cpu0) / (t1 - t0), (x1 - x0) / (t1 - t0), peak


def startup_only(frame_bench, minimal, launches, other_bench=None):
    with tempfile.TemporaryDirectory(prefix='seahaul-bench-') as folder:
        xd.scratch_dir(folder, REPO)
        with xd.XServer(folder) as server:
            print(f'start-up, {launches} launches of each in turn:')
            game, floor, loads, ratio, other, other_ratio = startup_ms(
                server, [frame_bench, 'startup'], [minimal, 'startup'], folder,
                launches, each=True, other=[other_bench, 'startup'] if other_bench else None)
            print(f'medians (load average {loads[0]:.1f}-{loads[1]:.1f}): bare SDL2 {floor:.0f} ms')
            for name, g, r in (('seahaul', game, ratio), ('other', other, other_ratio)):
                if g:
                    print(f'  {name}: title {g["title"]:.0f} ms (first present {g["first"]:.0f}; '
                          f'main {g["main"]:.0f}, library {g["library"]:.0f}, files '
                          f'{g["files"]:.0f}, title tick {g["title tick begun"]:.0f}); ratio of '
                          f'medians {g["title"] / floor:.2f}, median of ratios {r:.2f}')


def main():
    build = os.path.abspath(sys.argv[1])
    game = os.path.join(build, 'seahaul')
    frame_bench = os.path.join(build, 'bench', 'seahaul-frame-bench')
    minimal = os.path.join(build, 'bench', 'minimal_sdl')
    if len(sys.argv) > 3 and sys.argv[2] == '--startup':
        other = os.path.join(os.path.abspath(sys.argv[4]), 'bench', 'seahaul-frame-bench') \
            if len(sys.argv) > 4 else None
        startup_only(frame_bench, minimal, int(sys.argv[3]), other)
        return
    pacing_seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 30.0
    with tempfile.TemporaryDirectory(prefix='seahaul-bench-') as folder:
        xd.scratch_dir(folder, REPO)
        with xd.XServer(folder) as server:
            env = server.env({'SDL_AUDIODRIVER': 'dummy'})
            print(f'frame pacing, play scene, {pacing_seconds:.0f} s '
                  f'(target 30.0 +- 0.3 ticks/s, 2 presents a tick):')
            run = subprocess.run([frame_bench, 'pacing', str(pacing_seconds)], cwd=folder,
                                 env=env, capture_output=True, text=True,
                                 timeout=pacing_seconds + 60)
            print('  ' + run.stdout.strip().replace('\n', '\n  '))

            game, floor, loads, *_ = startup_ms(
                server, [frame_bench, 'startup'], [minimal, 'startup'], folder)
            print(f'start-up to the finished title (median of {STARTUPS}, launched in turn, '
                  f'load average {loads[0]:.1f}-{loads[1]:.1f}): '
                  f'seahaul {game["title"]:.0f} ms, minimal SDL2\'s first present '
                  f'{floor:.0f} ms, ratio {game["title"] / floor:.2f} '
                  f'(seahaul\'s first present {game["first"]:.0f} ms, '
                  f'{game["before"]} pictures before the title)')

            floor_cpu, floor_x, floor_peak = idle_figures(
                server, [minimal, 'run', str(TITLE_SECONDS + 10)], folder)
            for scene, play in (('title', False), ('play', True)):
                game_cpu, game_x, game_peak = idle_figures(server, [game], folder, play)
                if not play:
                    title_peak = game_peak
                print(f'CPU per wall-clock second, {scene} ({TITLE_SECONDS} s, one core = 100 %): '
                      f'seahaul {100 * game_cpu:.1f} %, minimal SDL2 at 30 pictures/s '
                      f'{100 * floor_cpu:.1f} %, ratio {game_cpu / max(floor_cpu, 1e-9):.2f} '
                      f'(X server meanwhile {100 * game_x:.1f} % / {100 * floor_x:.1f} %)')
            game_peak = title_peak
            print(f'peak memory (VmHWM) on the title: seahaul {game_peak / 1024:.1f} MiB, '
                  f'minimal SDL2 {floor_peak / 1024:.1f} MiB, '
                  f'ratio {game_peak / max(floor_peak, 1):.2f}')


if __name__ == '__main__':
    main()
