#!/usr/bin/env bash
# Builds the release preset, runs every benchmark and prints one table: figure, measured, goal, and
# "ok" or "short". Ratios are computed within one run of one benchmark program, so a busy machine
# moves both sides alike. See docs/performance.md.
#
#   bash scripts/bench.sh                 # every figure but the suite's time
#   bash scripts/bench.sh --suite         # also times the whole test suite on two cores (20+ minutes)
#   bash scripts/bench.sh --instructions  # the runtime's instructions per item under callgrind, which
#                                         # repeat exactly where wall time on a shared machine does not
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh >/dev/null
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc 2>/dev/null || echo 2)" >/dev/null

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
bin=build/release/bench
# The repetitions of the runtime's benchmarks and of their bare counterparts take turns in a random
# order, so a host that slows down or speeds up over the run moves both sides of a ratio alike.
reps=(--benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
  --benchmark_report_aggregates_only=true --benchmark_out_format=json)

if [ "${1:-}" = "--instructions" ]; then
  # Each scenario of engine_instructions alone under callgrind, counting only its measured frames
  # (50 frames of 10,000 items), next to its bare counterpart.
  for s in $("$bin/engine_instructions" --list); do
    valgrind --tool=callgrind --toggle-collect=measuredFrames --callgrind-out-file="$out/cg.$s" \
      "$bin/engine_instructions" "$s" >"$out/$s.txt" 2>/dev/null
  done
  python3 - "$out" <<'PY'
import os, re, sys
out = sys.argv[1]
def per_item(s):
    text = open(os.path.join(out, "cg." + s)).read()
    m = re.search(r"^summary: (\d+)", text, re.M) or re.search(r"^totals: (\d+)", text, re.M)
    return int(m.group(1)) / (50 * 10000)
def allocations(s):
    m = re.search(r"([0-9.]+) heap allocations a frame", open(os.path.join(out, s + ".txt")).read())
    return float(m.group(1)) if m else float("nan")
pairs = [("Update dispatch", "update", "plain-update", None),
         ("Fixed/Update/LateUpdate with 1% churn", "churn-all", "plain-three", "churn-none"),
         ("routine resume, next frame", "next-frame", "plain-callbacks", None),
         ("routine resume, scaled seconds", "seconds", "timed-callbacks", None),
         ("routine resume, real seconds", "real-seconds", "timed-callbacks", None),
         ("routine resume, WaitUntil", "until", "conditional-callbacks", None),
         ("10,000 routines started and ended a frame", "start-and-end", None, None)]
print(f"{'figure':<42}  {'instructions/item':>17}  {'bare':>6}  {'ratio':>6}  heap allocations a frame")
for label, run, bare, less in pairs:
    a = per_item(run) - (per_item(less) if less else 0)
    b = per_item(bare) if bare else float("nan")
    made = allocations(run) - (allocations(less) if less else 0)  # the churn's own objects left out
    print(f"{label:<42}  {a:>17.1f}  {b:>6.1f}  {a / b if bare else float('nan'):>5.2f}x  {made:.0f}")
PY
  exit 0
fi

# Three processes of it: the bare loops run at one of two speeds from process to process (where the
# heap puts the components), so the table takes each ratio's median over the three.
for i in 1 2 3; do
  "$bin/engine_bench" "${reps[@]}" --benchmark_out="$out/engine.$i.json" >/dev/null 2>&1
done
# The largest shipped career level stands for the busiest level (the benchmark finds the largest of
# each track itself).
largest=$(ls -S content/levels/career/*.json | head -1 | sed 's/.*\/0*\([0-9]*\)\.json/\1/')
largestFree=$(ls -S content/levels/free/*.json | head -1 | sed 's/.*\/0*\([0-9]*\)\.json/\1/')
"$bin/gamescene_bench" --benchmark_out_format=json --benchmark_out="$out/gamescene.json" >/dev/null 2>&1
"$bin/physics_bench" --benchmark_filter=1000Static --benchmark_out_format=json \
  --benchmark_out="$out/physics.json" >/dev/null 2>&1

# A whole level played headless, the process's start included, and its peak memory: five runs, of
# which the table takes the median (one run on a shared machine can land on a busy moment).
for i in 1 2 3 4 5; do
  start=$(date +%s.%N)
  /usr/bin/time -f '%U %S %M' -o "$out/autoplay.mem.$i" ./build/release/app/routeline autoplay --track career \
    --level "$largest" >"$out/autoplay.log" 2>&1 || true
  end=$(date +%s.%N)
  echo "$start $end" >"$out/autoplay.wall.$i"
done

# The window, when it is built and a virtual X server can be had: career level 1's frame times at
# every quality level on Mesa's software OpenGL at 1280x720, and five launches of the game to its
# first picture (from the process's start to its log line saying so, polled every 5 ms).
if [ -x "$bin/window_bench" ] && command -v xvfb-run >/dev/null 2>&1; then
  LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1280x720x24" "$bin/window_bench" 120 \
    >"$out/window.txt" 2>/dev/null || true
  LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1280x720x24" bash -c '
    for i in 1 2 3 4 5; do
      d=$(mktemp -d)
      s=$(date +%s%N)
      ./build/release/app/routeline --data-dir "$d" >"$d/log" 2>&1 &
      pid=$!
      for j in $(seq 1 2000); do grep -q "first picture is on the screen" "$d/log" && break; sleep 0.005; done
      e=$(date +%s%N)
      if grep -q "first picture is on the screen" "$d/log"; then echo $(( (e - s) / 1000000 )); fi
      kill "$pid" 2>/dev/null
      wait "$pid" 2>/dev/null
      rm -rf "$d"
    done' >"$out/launch.txt" 2>/dev/null || true
fi

if [ "${1:-}" = "--suite" ]; then
  s0=$(date +%s)
  taskset -c 0,1 bash scripts/test.sh >"$out/suite.log" 2>&1 || true
  echo $(( $(date +%s) - s0 )) >"$out/suite.seconds"
fi

python3 - "$out" "$largest" "$largestFree" <<'PY'
import json, os, re, sys
out, largest, largestFree = sys.argv[1], sys.argv[2], sys.argv[3]

def runs(name):
    p = os.path.join(out, name)
    if not os.path.exists(p):
        return {}
    try:
        data = json.load(open(p))
    except ValueError:
        return {}
    found = {}
    for b in data.get("benchmarks", []):
        if b.get("aggregate_name") in (None, "", "median"):
            base = b.get("run_name", b["name"])
            found[base] = b
    return found

def us(b):
    scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}[b.get("time_unit", "ns")]
    return b["real_time"] * scale

rows = []
def row(figure, value, goal, ok, unit=""):
    rows.append((figure, value, goal, "ok" if ok else "short"))

engines = [e for e in (runs(f"engine.{i}.json") for i in (1, 2, 3)) if e]
def across(figure):
    # A ratio worked out within each process, then the median over the processes.
    got = sorted(v for v in (figure(x) for x in engines) if v == v)
    return got[len(got) // 2] if got else float("nan")
def ratio(a, b):
    return across(lambda x: us(x[a]) / us(x[b]) if a in x and b in x else float("nan"))
r = ratio("BM_RuntimeUpdateDispatch", "BM_PlainVirtualLoop")
row("Update dispatch, 10,000 components", f"{r:.2f}x bare loop", "<= 1.20x", r <= 1.2)
churn = ("BM_ChurnFrameAllCalls", "BM_ChurnFrameNoCalls", "BM_ChurnedBareLoops")
c = across(lambda x: (us(x[churn[0]]) - us(x[churn[1]])) / us(x[churn[2]])
           if all(k in x for k in churn) else float("nan"))
if c == c:
    row("Fixed/Update/LateUpdate with 1% churn", f"{c:.2f}x bare loops", "<= 1.20x", c <= 1.2)
# Each kind of wait against callbacks doing the same timing work: called every frame, called when
# their time comes, called when their condition holds.
for name, label, bare, what in (
        ("BM_RoutineNextFrame", "next frame", "BM_PlainCallbacks", "callback"),
        ("BM_RoutineWait/kind:0", "scaled seconds", "BM_PlainTimedCallbacks", "timed callback"),
        ("BM_RoutineWait/kind:1", "real seconds", "BM_PlainTimedCallbacks", "timed callback"),
        ("BM_RoutineWait/kind:2", "WaitUntil", "BM_PlainConditionalCallbacks", "cond. callback")):
    r = ratio(name, bare)
    row(f"routine resume, {label}", f"{r:.2f}x {what}", "<= 2.00x", r <= 2.0)
ns = across(lambda x: us(x["BM_RoutineStartAndEnd"]) * 1000 / 10000 if "BM_RoutineStartAndEnd" in x
            else float("nan"))
if ns == ns:
    row("routine started, waits a frame, ends", f"{ns:.0f} ns each", "(no goal)", True)

g = runs("gamescene.json")
for key, label in (("BM_SceneStart/GameScene_LargestCareer/iterations:5", f"level start, career {largest}"),
                   ("BM_SceneStart/GameScene_LargestFree/iterations:5", f"level start, free-mode {largestFree}"),
                   ("BM_SceneStart/MainMenu/iterations:5", "menu scene start")):
    if key in g:
        ms = us(g[key]) / 1000
        row(label, f"{ms:.1f} ms", "< 100 ms", ms < 100)
busy = "BM_GameSceneFrame_BusyCity/iterations:3000/real_time"
if busy in g:
    ms = us(g[busy]) / 1000
    row(f"busy frame, career {largest}, logic + physics", f"{ms:.3f} ms", "<= 0.33 ms", ms <= 0.33)
p = runs("physics.json")
for k, b in p.items():
    if "1000Static" in k and "Step" in k:
        ms = us(b) / 1000
        row("physics step among 1,000 static colliders", f"{ms:.3f} ms", "(part of 0.33 ms)", ms <= 0.33)

try:
    runs_ = []
    for i in range(1, 6):
        start, end = map(float, open(os.path.join(out, f"autoplay.wall.{i}")).read().split())
        mem = open(os.path.join(out, f"autoplay.mem.{i}")).read().strip().splitlines()[-1].split()
        runs_.append((end - start, mem))
    runs_.sort(key=lambda r: r[0])
    wall, (user, system, _) = runs_[len(runs_) // 2]
    log = open(os.path.join(out, "autoplay.log")).read()
    m = re.findall(r"\[(\d+)\]", log)
    frames = int(m[-1]) if m else 0
    simulated = frames / 60.0
    speed = simulated / max(wall, 1e-6)
    row(f"headless career {largest}, process start included", f"{speed:.0f}x real time", ">= 2000x", speed >= 2000)
    kb = max(int(r[1][2]) for r in runs_)
    cpu = simulated / max(float(user) + float(system), 1e-6)
    # The same run by the processor time it took: what it would be on a quiet machine.
    row(f"  the same by its processor time", f"{cpu:.0f}x", ">= 2000x", cpu >= 2000)
    row("peak memory headless", f"{kb/1024:.0f} MB", "< 100 MB", kb < 100 * 1024)
except (OSError, ValueError, IndexError):
    pass

# The window's table: level, quality name, logic, draw, total, then the drawing's processor times.
levels = {}
try:
    for line in open(os.path.join(out, "window.txt")):
        m = re.match(r"^(\d+)\s+(.+?)\s+([\d.]+)\s+([\d.]+)\s+([\d.]+)\s+([\d.]+)\s+([\d.]+)\s", line)
        if m:
            levels[m.group(2)] = [float(m.group(i)) for i in range(3, 8)]
except OSError:
    pass
if "Medium" in levels:
    logic, draw, total, cpu_draw, cpu_all = levels["Medium"]
    row("window frame, Medium: logic", f"{logic:.2f} ms", "(part of 16.7 ms)", True)
    row("window frame, Medium: drawing", f"{draw:.2f} ms", "(part of 16.7 ms)", True)
    row("window frame, Medium: logic + drawing", f"{total:.2f} ms", "<= 16.7 ms", total <= 16.7)
    row("window drawing, Medium: processor time", f"{cpu_draw:.1f} + {cpu_all - cpu_draw:.1f} ms",
        "(own thread + others)", True)
for name, label in (("Very Low", "Very Low (no shadows, no bloom)"), ("Max", "Max")):
    if name in levels:
        total = levels[name][2]
        row(f"window frame, {label}", f"{total:.2f} ms", "<= 16.7 ms", total <= 16.7)
try:
    launches = sorted(int(x) for x in open(os.path.join(out, "launch.txt")).read().split())
    if launches:
        ms = launches[len(launches) // 2]
        row("window launch to the first picture", f"{ms} ms", "< 500 ms", ms < 500)
except (OSError, ValueError):
    pass

suite = os.path.join(out, "suite.seconds")
if os.path.exists(suite):
    s = int(open(suite).read())
    row("whole suite on two cores", f"{s/60:.1f} min", "<= 45 min", s <= 45 * 60)

w = max(len(r[0]) for r in rows)
v = max(len(r[1]) for r in rows)
gw = max(len(r[2]) for r in rows)
print(f"{'figure':<{w}}  {'measured':<{v}}  {'goal':<{gw}}")
for f, val, goal, ok in rows:
    print(f"{f:<{w}}  {val:<{v}}  {goal:<{gw}}  {ok}")
PY
