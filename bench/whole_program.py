#!/usr/bin/env python3
"""Whole-program figures of the desktop game under its own Xvfb, each beside the same figure of
the floor program (bench/floor), printed as one table. Run through bench/run, which builds
what this needs.

How each figure is taken:
- start-up: gorbel_xwatch starts the program and stamps every picture the window presents
  (DAMAGE events); the first one not all black is the first picture (the window's first
  present is black), the first one that equals the picture still standing seconds later is the
  title. With an audio device open (SDL's dummy driver), and again without one and muted.
- CPU: the program's own CPU time (all its threads, /proc/PID/task/*/schedstat) over the
  window, as percent of one core.
- scripted play: the keys of a game planned on the headless host with the same seed, so that
  every shot hits; typed through one long-lived `xdotool -` at the planned times.
- pass schedule: the host's own statistics (GORBEL_HOST_STATS=1) at the end of that run.
- input latency: gorbel_xwatch presses the fire key through XTEST and stamps the first
  presented picture in which the gorbel's head has changed. The game's designed wait before
  that picture (three firing tones, from the trace) is taken off; what is left is the wait for
  the next pass and for the present.
- headless speed and peak memory: the wall time of full headless games; /usr/bin/time -v.
"""
import argparse
import glob
import json
import os
import random
import re
import signal
import statistics
import subprocess
import sys
import tempfile
import time

HEAD_LANE = {1: 1, 2: 2, 3: 3, 4: 2}
TICKS = 4242  # the seed of every run, so the SDL runs follow the headless plans
PASS_MS = 8.0
LOADING_HOLD_MS = 350  # each loading picture stays this long, by design
TITLE = "Gorbel QEX"
# The gorbel's head (picture pixels): the firing pose redraws it.
HEAD_REGION = (190, 88, 36, 36)

# --- small helpers -------------------------------------------------------------------------


def log(text):
    print(text, file=sys.stderr, flush=True)


def now_ns():
    return time.monotonic_ns()


def sleep_until_ns(t):
    while True:
        left = t - now_ns()
        if left <= 0:
            return
        time.sleep(min(left / 1e9, 0.05) if left > 2_000_000 else left / 1e9)


def median(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else None


def percentile(values, p):
    values = sorted(v for v in values if v is not None)
    if not values:
        return None
    k = max(0, min(len(values) - 1, int(round(p / 100.0 * len(values) + 0.5)) - 1))
    return values[k]


def read_trace(path):
    """The trace so far: while the program runs it writes the trace beside its name
    (.NAME.tmp-PID-XXXXXX), which replaces PATH once complete."""
    events = []
    if not os.path.exists(path):
        folder, name = os.path.split(path)
        running = glob.glob(os.path.join(glob.escape(folder), "." + glob.escape(name) + ".tmp-*"))
        if running:
            path = running[0]
    try:
        with open(path) as f:
            for line in f:
                if not line.endswith("\n"):
                    break
                try:
                    events.append(json.loads(line))
                except ValueError:
                    pass
    except FileNotFoundError:
        pass
    return events


def wait_trace(path, pred, timeout_s):
    end = time.monotonic() + timeout_s
    while time.monotonic() < end:
        for e in read_trace(path):
            if pred(e):
                return e
        time.sleep(0.005)
    return None


def cpu_ns(pid):
    total = 0
    try:
        for tid in os.listdir(f"/proc/{pid}/task"):
            try:
                with open(f"/proc/{pid}/task/{tid}/schedstat") as f:
                    total += int(f.read().split()[0])
            except (OSError, ValueError, IndexError):
                pass
    except OSError:
        return None
    return total


def cpu_percent(pid, seconds):
    a, t0 = cpu_ns(pid), now_ns()
    time.sleep(seconds)
    b, t1 = cpu_ns(pid), now_ns()
    if a is None or b is None:
        return None
    return 100.0 * (b - a) / (t1 - t0)


def child_pid(parent, timeout_s=5):
    end = time.monotonic() + timeout_s
    while time.monotonic() < end:
        try:
            with open(f"/proc/{parent}/task/{parent}/children") as f:
                kids = f.read().split()
            if kids:
                return int(kids[0])
        except OSError:
            pass
        time.sleep(0.002)
    return None


def max_rss_kib(time_output):
    try:
        with open(time_output) as f:
            m = re.search(r"Maximum resident set size \(kbytes\): (\d+)", f.read())
        return int(m.group(1)) if m else None
    except OSError:
        return None


def stop(proc, pid=None, timeout_s=10):
    """SIGTERM to the program (SDL turns it into a quit), then wait for the wrapper."""
    try:
        os.kill(pid if pid else proc.pid, signal.SIGTERM)
    except ProcessLookupError:
        pass
    try:
        proc.wait(timeout=timeout_s)
    except subprocess.TimeoutExpired:
        os.kill(pid if pid else proc.pid, signal.SIGKILL)
        proc.wait()


# --- plans: the keys of a game in which every shot hits ------------------------------------


def run_headless(args, keys, end_ms, work, name):
    script = os.path.join(work, name + ".script")
    trace = os.path.join(work, name + ".jsonl")
    with open(script, "w") as f:
        for t, key in keys:
            f.write(f"{t:.3f} key {key}\n")
        f.write(f"{end_ms:.3f} end\n")
    subprocess.run([args.gorbel, "--headless", "--script", script, "--trace", trace,
                    "--ticks", str(TICKS), "--data", args.data],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return script, read_trace(trace)


def next_shot(events, resume, margin=16.0):
    """The first pass at or after `resume` that polls the keyboard while the head faces the
    wanted lane, at least `margin` ms inside the head's stay there, with no event since a whole
    number of passes before it (so its time is exact on the real clock too)."""
    times = sorted(e["t"] for e in events)
    heads = [e for e in events if e["ev"] == "head"]
    wanted = [e for e in events if e["ev"] == "wanted"]
    stops = [e["t"] for e in events if e["ev"] in ("attack", "round", "end", "score", "quit")]

    def wanted_lane(t):
        lane = None
        for w in wanted:
            if w["t"] <= t:
                lane = w["lane"]
        return lane

    for i in range(len(heads) - 1):
        h, nxt = heads[i], heads[i + 1]["t"]
        if nxt <= resume + 2 * margin:
            continue
        lane = HEAD_LANE.get(h["frame"])
        anchor = max(h["t"], resume)
        while True:
            cand = anchor + 2 * PASS_MS
            if cand > nxt - margin:
                break
            between = [t for t in times if anchor < t <= cand]
            if between:
                anchor = between[-1]
                continue
            if any(h["t"] < s <= cand + margin for s in stops):
                break
            if wanted_lane(cand) == lane:
                return cand
            later = [t for t in times if cand < t < nxt - margin]
            if not later:
                break
            anchor = later[0]
    return None


def make_plan(args, work, name, prefix, start_ms, max_shots):
    """Keys (emulated ms, headless name) of a game started at start_ms and played with hits
    only, until it ends or has max_shots shots."""
    keys = list(prefix) + [(start_ms, "space")]
    shots = []
    end_ms = 3_600_000
    while True:
        _, events = run_headless(args, keys, end_ms, work, name)
        game = next((e for e in events if e["ev"] == "game"), None)
        if game is None:
            raise RuntimeError("plan: the game did not start")
        if len(shots) >= max_shots:
            break
        # The first shot waits until the host has written the start of the game out to its
        # trace (it does every 100 ms), which is how the SDL runs find the game's start time.
        resume = game["t"] + 200
        if shots:
            fire = next((e for e in events if e["ev"] == "fire" and e["t"] > shots[-1]), None)
            if fire is None:
                break
            after = [e["t"] for e in events if e["ev"] == "wanted" and e["t"] >= fire["t"]]
            resume = after[0] if after else fire["t"]
        ended = [e["t"] for e in events if e["ev"] == "end"]
        pass_t = next_shot(events, resume)
        if pass_t is None or (ended and pass_t >= ended[0]):
            break
        shots.append(pass_t - PASS_MS / 2)
        keys.append((pass_t - PASS_MS / 2, "space"))
    score = next((e["t"] for e in events if e["ev"] == "score"), None)
    script, events = run_headless(args, keys, (score + 1500) if score else end_ms, work, name)
    fires = [e for e in events if e["ev"] == "fire"]
    return {"keys": keys, "script": script, "events": events, "game": game["t"],
            "shots": len(shots), "hits": sum(1 for e in fires if e.get("hit")),
            "score": score}


# --- runs under Xvfb -----------------------------------------------------------------------


def start_xvfb():
    r, w = os.pipe()
    proc = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "1280x1024x24",
                             "-nolisten", "tcp", "-noreset"], pass_fds=(w,),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(w)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(r, 16)
        if not chunk:
            raise RuntimeError("Xvfb did not start")
        number += chunk
    os.close(r)
    return proc, ":" + number.decode().strip()


def startup_run(args, program, for_ms, env_extra=None):
    env = dict(os.environ)
    env.update(env_extra or {})
    out = subprocess.run([args.xwatch, "startup", "--for", str(for_ms), "--"] + program,
                         check=True, capture_output=True, text=True, env=env).stdout
    frames = []
    for line in out.splitlines():
        parts = line.split()
        if parts and parts[0] == "frame":
            frames.append((float(parts[1]), parts[2], parts[3] == "1"))
    return frames


def startup_figures(args, program, runs, for_ms, title, env_extra=None):
    """Per run: the first picture, the first one not all black and the title (ms)."""
    first, drawn, title_ms = [], [], []
    # One long run finds the picture that stays: the title.
    frames = startup_run(args, program, max(for_ms, 4000), env_extra)
    standing = frames[-1][1] if frames else None
    for _ in range(runs):
        frames = startup_run(args, program, for_ms, env_extra)
        first.append(frames[0][0] if frames else None)
        drawn.append(next((t for t, _, lit in frames if lit), None))
        if title:
            title_ms.append(next((t for t, h, _ in frames if h == standing), None))
    return first, drawn, title_ms


def gorbel_cmd(args, extra=()):
    return [args.gorbel, "--data", args.data, "--ticks", str(TICKS)] + list(extra)


def launch(args, work, name, program, env_extra=None):
    env = dict(os.environ)
    env.update(env_extra or {})
    timing = os.path.join(work, name + ".time")
    err = open(os.path.join(work, name + ".err"), "w")
    proc = subprocess.Popen(["/usr/bin/time", "-v", "-o", timing] + program,
                            stdout=subprocess.DEVNULL, stderr=err, env=env)
    pid = child_pid(proc.pid)
    return proc, pid, timing, err.name


def xdotool_pipe():
    return subprocess.Popen(["xdotool", "-"], stdin=subprocess.PIPE, text=True,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def xkey(xdo, key):
    xdo.stdin.write(f"key {key}\n")
    xdo.stdin.flush()


X_KEY = {"space": "space", "ctrl-p": "ctrl+p"}


# Time to settle before idle CPU is measured: longer than the host keeps a quiet audio device
# open (two seconds), so that the figure is the idle state itself. Threads that end inside a
# measured window would take their CPU time with them.
IDLE_SETTLE_S = 3.0


def idle_run(args, work, xdo_factory, name="idle", env_extra=None):
    """CPU at the title, in the menu and at the score screen, one process."""
    trace = os.path.join(work, name + ".jsonl")
    proc, pid, _, _ = launch(args, work, name, gorbel_cmd(args, ["--trace", trace]), env_extra)
    xdo = xdo_factory()
    out = {}
    try:
        if not wait_trace(trace, lambda e: e.get("name") == "title", 20):
            raise RuntimeError("idle run: no title")
        time.sleep(IDLE_SETTLE_S)
        out["title"] = cpu_percent(pid, args.idle_seconds)
        xkey(xdo, "ctrl+p")
        if not wait_trace(trace, lambda e: e.get("name") == "menu", 10):
            raise RuntimeError("idle run: no menu")
        time.sleep(IDLE_SETTLE_S)
        out["menu"] = cpu_percent(pid, args.idle_seconds)
        xkey(xdo, "5")
        time.sleep(0.5)
        xkey(xdo, "space")
        if not wait_trace(trace, lambda e: e.get("ev") == "game", 10):
            raise RuntimeError("idle run: no game")
        time.sleep(1.0)
        xkey(xdo, "t")
        if not wait_trace(trace, lambda e: e.get("name") == "score", 10):
            raise RuntimeError("idle run: no score screen")
        time.sleep(IDLE_SETTLE_S)
        out["score"] = cpu_percent(pid, args.idle_seconds)
    finally:
        xdo.stdin.close()
        xdo.wait()
        stop(proc, pid)
    return out


def floor_run(args, work, name, extra, seconds):
    proc, pid, timing, _ = launch(args, work, name, [args.floor] + extra)
    try:
        time.sleep(1.5)
        cpu = cpu_percent(pid, seconds)
    finally:
        stop(proc, pid)
    return cpu, max_rss_kib(timing)


def host_stats(err_path):
    try:
        text = open(err_path).read()
    except OSError:
        return {}
    m = re.search(r"host stats: ([\d.]+) s,.*?(\d+) passes \(mean period ([\d.]+) ms, max late "
                  r"([\d.]+) ms(?:, p99 late ([\d.]+) ms)?.*?(\d+) presents", text)
    if not m:
        return {}
    sleeps = re.search(r"(\d+) sleeps \(max late [\d.]+ ms, (\d+) over 2 ms", text)
    return {"span": float(m.group(1)), "passes": int(m.group(2)),
            "sleeps": int(sleeps.group(1)) if sleeps else None,
            "over2": int(sleeps.group(2)) if sleeps else None,
            "period": float(m.group(3)), "max_late": float(m.group(4)),
            "p99_late": float(m.group(5)) if m.group(5) else None,
            "presents": int(m.group(6)), "line": m.group(0)}


def play_run(args, work, plan):
    """30 s of the planned game, keys through xdotool; CPU, host statistics, peak memory."""
    trace = os.path.join(work, "play.jsonl")
    proc, pid, timing, err = launch(args, work, "play", gorbel_cmd(args, ["--trace", trace]),
                                    {"GORBEL_HOST_STATS": "1"})
    xdo = xdotool_pipe()
    result = {}
    try:
        if not wait_trace(trace, lambda e: e.get("name") == "title", 20):
            raise RuntimeError("play run: no title")
        # Keys before the start are not timed; the start key gives the clock's offset.
        keys = plan["keys"]
        start_i = max(i for i, (_, k) in enumerate(keys) if k == "space" and
                      keys[i][0] <= plan["game"])
        for t, key in keys[:start_i]:
            xkey(xdo, X_KEY.get(key, key))
            time.sleep(0.3)
        time.sleep(0.5)
        sent = now_ns()
        xkey(xdo, "space")
        game = wait_trace(trace, lambda e: e.get("ev") == "game", 10)
        if game is None:
            raise RuntimeError("play run: no game")
        base = sent - int(game["t"] * 1e6)
        offset = game["t"] - plan["game"]
        window_start = base + int((game["t"] + 1000) * 1e6)
        window_end = window_start + int(args.play_seconds * 1e9)
        cpu0 = None
        for t, key in keys[start_i + 1:]:
            at = base + int((t + offset) * 1e6)
            if at > window_end:
                break
            if cpu0 is None and at > window_start:
                sleep_until_ns(window_start)
                cpu0 = (cpu_ns(pid), now_ns())
            sleep_until_ns(at)
            xkey(xdo, X_KEY.get(key, key))
        if cpu0 is None:
            sleep_until_ns(window_start)
            cpu0 = (cpu_ns(pid), now_ns())
        sleep_until_ns(window_end)
        cpu1 = (cpu_ns(pid), now_ns())
        result["cpu"] = 100.0 * (cpu1[0] - cpu0[0]) / (cpu1[1] - cpu0[1])
        time.sleep(1.0)  # the last shot reaches the trace
    finally:
        xdo.stdin.close()
        xdo.wait()
        stop(proc, pid)
    events = read_trace(trace)
    fires = [e for e in events if e["ev"] == "fire"]
    result["fires"] = len(fires)
    result["hits"] = sum(1 for e in fires if e.get("hit"))
    result["stats"] = host_stats(err)
    result["rss"] = max_rss_kib(timing)
    return result


def fire_sequences(events):
    """(P, E) of each shot: the pass that took the key (its first firing tone) and the time the
    firing pose is drawn (a firing delay after the third tone)."""
    out = []
    tones = []
    for e in events:
        if e["ev"] == "tone":
            tones.append(e["t"])
        elif e["ev"] == "fire" and len(tones) >= 3:
            t1, t2, t3 = tones[-3:]
            out.append((t1, t3 + (t3 - t2)))
    return out


def watch_keys(args, region):
    return subprocess.Popen([args.xwatch, "keys", "--name", TITLE, "--region",
                             ",".join(str(v) for v in region)],
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)


def watch_send(w, command):
    w.stdin.write(command + "\n")
    w.stdin.flush()
    sent = w.stdout.readline().split()
    effect = None
    if command.startswith("fire"):
        parts = w.stdout.readline().split()
        effect = int(parts[1]) if len(parts) > 1 and parts[1] != "none" else None
    return (int(sent[1]) if len(sent) > 1 and sent[1] != "none" else None), effect


def region_in_window(scale_x, scale_y):
    x, y, w, h = HEAD_REGION
    return (int(x * scale_x), int(y * scale_y), int(w * scale_x), int(h * scale_y))


def latency_run(args, work, plan):
    trace = os.path.join(work, "latency.jsonl")
    proc, pid, _, _ = launch(args, work, "latency", gorbel_cmd(args, ["--trace", trace]))
    samples, raw = [], []
    try:
        if not wait_trace(trace, lambda e: e.get("name") == "title", 20):
            raise RuntimeError("latency run: no title")
        w = watch_keys(args, region_in_window(960 / 320, 720 / 200))
        if not w.stdout.readline().startswith("window"):
            raise RuntimeError("latency run: the watcher found no window")
        keys = plan["keys"]
        start_i = max(i for i, (_, k) in enumerate(keys) if k == "space" and
                      keys[i][0] <= plan["game"])
        for t, key in keys[:start_i]:
            watch_send(w, "key " + X_KEY.get(key, key))
            time.sleep(0.3)
        time.sleep(0.5)
        sent, _ = watch_send(w, "key space")
        game = wait_trace(trace, lambda e: e.get("ev") == "game", 10)
        if game is None:
            raise RuntimeError("latency run: no game")
        base = sent - int(game["t"] * 1e6)
        offset = game["t"] - plan["game"]
        presses = []
        # A planned key comes half a pass before the pass that takes it; each press goes at a
        # random point of that pass instead, so the wait for the pass is as a player's is.
        jitter = random.Random(TICKS)
        for t, key in keys[start_i + 1:start_i + 1 + args.presses]:
            pass_t = t + PASS_MS / 2 + offset
            sleep_until_ns(base + int((pass_t - jitter.uniform(1.0, PASS_MS - 1.0)) * 1e6))
            a, f = watch_send(w, "fire " + X_KEY.get(key, key))
            presses.append((a, f))
        time.sleep(1.5)  # the last shot reaches the trace
        w.stdin.close()
        w.wait()
    finally:
        stop(proc, pid)
    shots = fire_sequences(read_trace(trace))
    for a, f in presses:
        if a is None or f is None:
            continue
        # The shot whose pass came first after the press.
        match = [(p, e) for p, e in shots if a - 1e6 <= base + p * 1e6 <= a + 2 * PASS_MS * 1e6]
        if not match:
            continue
        p, e = match[0]
        raw.append((f - a) / 1e6)
        samples.append((f - a) / 1e6 - (e - p))
    with open(os.path.join(work, "latency.json"), "w") as f:
        json.dump({"base": base, "presses": presses, "shots": shots, "samples": samples}, f)
    return samples, raw, len(presses), len(shots)


def floor_latency(args, work, presses):
    proc, pid, _, _ = launch(args, work, "floor-react", [args.floor, "--react"])
    samples = []
    try:
        time.sleep(1.0)
        w = watch_keys(args, (0, 0, 64, 64))
        if not w.stdout.readline().startswith("window"):
            raise RuntimeError("floor latency: the watcher found no window")
        for _ in range(presses):
            a, f = watch_send(w, "fire space")
            if a is not None and f is not None:
                samples.append((f - a) / 1e6)
            time.sleep(0.05)
        w.stdin.close()
        w.wait()
    finally:
        stop(proc, pid)
    return samples


def headless_speed(args, plan, runs=5):
    walls = []
    for _ in range(runs):
        t0 = now_ns()
        subprocess.run([args.gorbel, "--headless", "--script", plan["script"], "--ticks",
                        str(TICKS), "--data", args.data],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        walls.append((now_ns() - t0) / 1e9)
    ends = [e["t"] for e in plan["events"] if e["ev"] == "end"]
    play_s = ((ends[0] if ends else plan["events"][-1]["t"]) - plan["game"]) / 1000.0
    reason = next((e.get("reason") for e in plan["events"] if e["ev"] == "end"), "?")
    return play_s / median(walls), play_s, median(walls), reason


def title_rss(args, work, extra=("--renderer", "software")):
    trace = os.path.join(work, "rss.jsonl")
    proc, pid, timing, _ = launch(args, work, "rss", gorbel_cmd(args, ["--trace", trace] +
                                                                list(extra)))
    try:
        wait_trace(trace, lambda e: e.get("name") == "title", 20)
        time.sleep(1.0)
    finally:
        stop(proc, pid)
    return max_rss_kib(timing)


def headless_rss(args, plan, work):
    timing = os.path.join(work, "headless.time")
    subprocess.run(["/usr/bin/time", "-v", "-o", timing, args.gorbel, "--headless", "--script",
                    plan["script"], "--ticks", str(TICKS), "--data", args.data],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return max_rss_kib(timing)


def convert_micro(args):
    if not args.micro or not os.path.exists(args.micro):
        return None
    out = subprocess.run([args.micro, "--benchmark_filter=BM_ConvertToPixels/rgba:0",
                          "--benchmark_repetitions=10", "--benchmark_format=json"],
                         check=True, capture_output=True, text=True).stdout
    runs = [b["real_time"] for b in json.loads(out)["benchmarks"]
            if b.get("run_type") == "iteration"]
    return median(runs) / 1000.0  # ns -> us


# --- the table -----------------------------------------------------------------------------


def fmt(v, unit, digits=1):
    if v is None:
        return "n/a"
    return f"{v:.{digits}f} {unit}".strip()


def row(rows, name, ours, floor, unit, goal, ok, digits=1):
    ratio = f"{ours / floor:.2f}x" if ours is not None and floor else "-"
    verdict = "" if ok is None else ("met" if ok else "MISSED")
    rows.append((name, fmt(ours, unit, digits), fmt(floor, unit, digits) if floor is not None
                 else "-", ratio, goal, verdict))


def print_table(rows):
    head = ("figure", "gorbel", "floor", "ratio", "goal", "")
    widths = [max(len(str(r[i])) for r in rows + [head]) for i in range(len(head))]
    line = lambda r: "  ".join(str(c).ljust(widths[i]) for i, c in enumerate(r)).rstrip()
    print(line(head))
    print("  ".join("-" * w for w in widths))
    for r in rows:
        print(line(r))


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--build", required=True)
    ap.add_argument("--data", required=True)
    ap.add_argument("--runs", type=int, default=10, help="start-up runs (median)")
    ap.add_argument("--idle-seconds", type=float, default=10.0)
    ap.add_argument("--play-seconds", type=float, default=30.0)
    ap.add_argument("--presses", type=int, default=100)
    ap.add_argument("--keep", action="store_true", help="keep the work folder")
    args = ap.parse_args()
    args.gorbel = os.path.join(args.build, "gorbel")
    args.floor = os.path.join(args.build, "bench", "gorbel_floor")
    args.xwatch = os.path.join(args.build, "bench", "gorbel_xwatch")
    args.micro = os.path.join(args.build, "bench", "gorbel_bench")
    args.data = os.path.abspath(args.data)
    for p in (args.gorbel, args.floor, args.xwatch):
        if not os.path.exists(p):
            sys.exit(f"bench: {p} is missing (build it first)")

    work = tempfile.mkdtemp(prefix="gorbel-bench-")
    xvfb, display = start_xvfb()
    os.environ["DISPLAY"] = display
    os.environ.pop("GORBEL_HOST_STATS", None)
    log(f"bench: Xvfb on {display}, work folder {work}")
    rows, notes = [], []
    try:
        log("bench: planning the games on the headless host")
        plan2 = make_plan(args, work, "plan2", [], 1500, 10_000)
        # Run time 5 minutes (menu option 3), so that one game has room for all the presses.
        menu = [(1000, "ctrl-p"), (1300, "3"), (1600, "5"), (1900, "5")]
        plan5 = make_plan(args, work, "plan5", menu, 2500, args.presses + 10)
        notes.append(f"plans: the two-minute game has {plan2['shots']} shots, "
                     f"{plan2['hits']} hits on the headless host")

        log("bench: start-up")
        # SDL's dummy driver stands for a sound card: a device is opened and fed as a real one.
        device = {"SDL_AUDIODRIVER": "dummy"}
        g_first, g_drawn, g_title = startup_figures(args, gorbel_cmd(args), args.runs, 2500,
                                                    True, device)
        s_first, s_drawn, s_title = startup_figures(
            args, gorbel_cmd(args, ["--renderer", "software"]), args.runs, 2500, True, device)
        _, n_drawn, _ = startup_figures(args, gorbel_cmd(args), args.runs, 2500, False)
        _, m_drawn, _ = startup_figures(args, gorbel_cmd(args, ["--mute"]), args.runs, 2500,
                                        False)
        f_first, _, _ = startup_figures(args, [args.floor], args.runs, 800, False)
        notes.append(f"start-up: the first picture counted is the first one not all black (the "
                     f"first loading picture); the window's first present, still black, comes "
                     f"after a median {fmt(median(g_first), 'ms')}. With an audio device "
                     f"(SDL's dummy driver) unless said otherwise")
        f_med = median(f_first)
        row(rows, "start-up to first picture", median(g_drawn), f_med, "ms",
            "< 70 ms", median(g_drawn) is not None and median(g_drawn) < 70)
        row(rows, "  the same, --renderer software", median(s_drawn), f_med, "ms", "", None)
        row(rows, "  the same, no audio device here", median(n_drawn), f_med, "ms", "", None)
        row(rows, "  the same, --mute", median(m_drawn), f_med, "ms", "", None)
        row(rows, "start-up to title picture", median(g_title), None, "ms", "", None)
        holds = 2 * LOADING_HOLD_MS
        less = lambda v: None if v is None else v - holds
        row(rows, f"  less the loading pictures' {holds} ms", less(median(g_title)), f_med, "ms",
            "", None)
        row(rows, "  the same, --renderer software", less(median(s_title)), f_med, "ms", "",
            None)

        log("bench: idle CPU (title, menu, score screen), all threads")
        idle = idle_run(args, work, xdotool_pipe, "idle", device)
        quiet = idle_run(args, work, xdotool_pipe, "idle-no-device")
        f_idle, f_rss = floor_run(args, work, "floor-idle", [], args.idle_seconds)
        row(rows, "CPU idle at the title", idle.get("title"), f_idle, "%", "< 0.8 %",
            idle.get("title") is not None and idle["title"] < 0.8, 2)
        row(rows, "CPU idle at the score screen", idle.get("score"), f_idle, "%", "", None, 2)
        row(rows, "CPU idle in the menu", idle.get("menu"), f_idle, "%", "", None, 2)
        row(rows, "  at the title, no audio device here", quiet.get("title"), f_idle, "%", "",
            None, 2)
        notes.append(f"idle: CPU of all the process's threads over {args.idle_seconds:g} s, "
                     f"{IDLE_SETTLE_S:g} s after the screen came up (the audio device rests "
                     f"after two quiet seconds)")

        log("bench: scripted play")
        play = play_run(args, work, plan2)
        stats = play.get("stats", {})
        rate = stats["presents"] / stats["span"] if stats.get("span") else 0
        f_play = None
        if rate >= 1:
            f_play, _ = floor_run(args, work, "floor-play", ["--fps", str(round(rate))],
                                  args.idle_seconds)
        row(rows, f"CPU in play ({args.play_seconds:g} s)", play.get("cpu"), f_play, "%", "< 3 %",
            play.get("cpu") is not None and play["cpu"] < 3, 2)
        notes.append(f"play: {play.get('fires')} shots, {play.get('hits')} hits; the floor "
                     f"presents its frame {round(rate)} times a second, the game's rate")
        period = stats.get("period")
        row(rows, "mean pass period", period, None, "ms", "8 ms +- 0.5 %",
            period is not None and abs(period - 8.0) <= 0.04, 3)
        p99 = stats.get("p99_late")
        if p99 is not None:
            row(rows, "p99 pass lateness", p99, None, "ms", "< 1 ms", p99 < 1.0, 3)
        else:
            max_late = stats.get("max_late")
            row(rows, "max pass lateness (host has no p99)", max_late, None, "ms", "< 1 ms (p99)",
                None if max_late is None or max_late >= 1.0 else True, 3)
            if stats.get("sleeps"):
                share = 100.0 * stats["over2"] / stats["sleeps"]
                row(rows, "  sleeps over 2 ms late (all sleeps)", share, None, "%", "", None, 2)
                if share < 1.0:
                    notes.append(f"pass lateness: {share:.2f} % of the sleeps were over 2 ms "
                                 "late, so the 99th percentile is at most 2 ms; the host "
                                 "statistics give no percentile, which the 1 ms goal needs")
        if stats.get("line"):
            notes.append(stats["line"])

        log("bench: input latency")
        lat, lat_raw, pressed, shots = latency_run(args, work, plan5)
        f_lat = floor_latency(args, work, args.presses)
        row(rows, "input latency, fire key (median)", median(lat), median(f_lat), "ms",
            "< 16.7 ms", median(lat) is not None and median(lat) < 16.7)
        row(rows, "input latency, fire key (p99)", percentile(lat, 99), percentile(f_lat, 99),
            "ms", "", None)
        notes.append(f"latency: {len(lat)} of {pressed} presses matched to a shot "
                     f"({shots} shots in the trace); key to first changed picture before the "
                     f"designed firing-tone wait is taken off: median {fmt(median(lat_raw), 'ms')}")

        log("bench: headless speed and memory")
        speed, play_s, wall, reason = headless_speed(args, plan2)
        row(rows, "headless speed (full game)", speed, None, "x real time", ">= 1000x",
            speed >= 1000, 0)
        notes.append(f"headless: {play_s:.1f} s of play (ended by {reason}) in "
                     f"{wall * 1000:.1f} ms of wall time, start-up included")
        row(rows, "peak resident memory (play)", play["rss"] / 1024 if play.get("rss") else None,
            f_rss / 1024 if f_rss else None, "MiB", "< 24 MiB",
            play.get("rss") is not None and play["rss"] / 1024 < 24)
        s_rss = title_rss(args, work)
        row(rows, "  at the title, --renderer software", s_rss / 1024 if s_rss else None,
            f_rss / 1024 if f_rss else None, "MiB", "", None)
        h_rss = headless_rss(args, plan2, work)
        row(rows, "  headless, full game", h_rss / 1024 if h_rss else None, None, "MiB", "", None)

        conv = convert_micro(args)
        row(rows, "ConvertToPixels (gorbel_bench)", conv, None, "us", "< 15 us",
            conv is not None and conv < 15, 2)
    finally:
        xvfb.terminate()
        xvfb.wait()
        if not args.keep:
            subprocess.run(["rm", "-rf", work])
    print()
    print_table(rows)
    print()
    for n in notes:
        print("- " + n)


if __name__ == "__main__":
    main()
