// Times the console from inside and reports to the benchmark's server.
//   normal run: POST /console/report {kind: "mounted"}, then, once the page is visible, a few real
//               interactions, each timed from the action to the next painted frame {kind: "interactions"},
//               with where each one's time went (see timed()).
//   soak:       config.soak interactions in a loop (filter, sort, switch view, open and close a dialog),
//               progress every 20, then {kind: "soak-done"} and one more filter {kind: "alive"}.
// Before the soak proper, config.warmup interactions of the same loop bring the engine's heaps and
// compiled code to their working size ({kind: "warm"}), so the soak's growth is what the loop adds.
// The server writes window.__BENCH__ = {soak, warmup, leak} into the page.
import { nextTick } from "vue";

export const config = Object.assign({ soak: 0, warmup: 0, leak: false }, window.__BENCH__ || {});

function report(body) {
  return fetch("/console/report", {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify(body),
    keepalive: true,
  }).catch(() => {});
}

// The engine's own frame timings where it has them: Long Animation Frames (Chromium) split a frame
// into script, style and layout, and rendering; long tasks only say that the main thread was busy.
// WebKit has neither; there the spans measured in timed() stand alone.
const SUPPORTED = (window.PerformanceObserver && PerformanceObserver.supportedEntryTypes) || [];
const frames = [];
for (const type of ["long-animation-frame", "longtask"]) {
  if (SUPPORTED.includes(type)) new PerformanceObserver((list) => frames.push(...list.getEntries())).observe({ type });
}

function overlapping(type, start, end) {
  return frames.filter((e) => e.entryType === type && e.startTime < end && e.startTime + e.duration > start);
}

// What the engine's entries say about [start, end]: ms of script (forced style and layout inside it
// apart), of style and layout, and of the frames' rendering (rAF callbacks, style, layout, paint on
// the main thread); null where the engine has no such entries.
function engineTimings(start, end) {
  const out = {};
  if (SUPPORTED.includes("long-animation-frame")) {
    const loaf = overlapping("long-animation-frame", start, end);
    const scripts = loaf.flatMap((e) => e.scripts || []);
    const ends = (e) => e.startTime + e.duration;
    out.loaf = {
      frames: loaf.length,
      duration: loaf.reduce((t, e) => t + e.duration, 0),
      script: scripts.reduce((t, s) => t + s.duration, 0),
      forcedLayout: scripts.reduce((t, s) => t + (s.forcedStyleAndLayoutDuration || 0), 0),
      render: loaf.reduce((t, e) => t + (e.renderStart ? ends(e) - e.renderStart : 0), 0),
      styleAndLayout: loaf.reduce((t, e) => t + (e.styleAndLayoutStart ? ends(e) - e.styleAndLayoutStart : 0), 0),
    };
  }
  if (SUPPORTED.includes("longtask")) {
    out.longtask = overlapping("longtask", start, end).reduce((t, e) => t + e.duration, 0);
  }
  return out;
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Runs the action and resolves after the frame that shows its result has been painted, with the
// time it took and where it went, all from performance.now():
//   script  the handler and Vue's re-render (the patch, and any layout the components force),
//   wait    from there to the frame's requestAnimationFrame (the engine scheduling the frame),
//   layout  style and layout of the frame, forced at once from requestAnimationFrame (the engine
//           would do the same work right after the callbacks),
//   paint   from there until the engine turns to the next task: painting and compositing on the
//           main thread (a message posted from requestAnimationFrame is handled after the frame).
async function timed(action) {
  const start = performance.now();
  action();
  await nextTick();
  const rendered = performance.now();
  const { frame, laidOut } = await new Promise((resolve) =>
    requestAnimationFrame(() => {
      const frame = performance.now();
      void document.body.offsetHeight;
      const laidOut = performance.now();
      const channel = new MessageChannel();
      channel.port1.onmessage = () => resolve({ frame, laidOut });
      channel.port2.postMessage(0);
    }),
  );
  const end = performance.now();
  return {
    start,
    end,
    ms: end - start,
    script: rendered - start,
    wait: frame - rendered,
    layout: laidOut - frame,
    paint: end - laidOut,
  };
}

function visible() {
  if (document.visibilityState === "visible") return Promise.resolve();
  return new Promise((resolve) =>
    document.addEventListener("visibilitychange", function seen() {
      if (document.visibilityState !== "visible") return;
      document.removeEventListener("visibilitychange", seen);
      resolve();
    }),
  );
}

function need(selector) {
  const el = document.querySelector(selector);
  if (!el) throw new Error(`console: no ${selector}`);
  return el;
}

// The user's actions, through the same DOM events a person's input produces.
const actions = {
  filter(keyword) {
    const input = need("#kw");
    input.value = keyword;
    input.dispatchEvent(new Event("input", { bubbles: true }));
  },
  sort() {
    need("th.col-amount").click();
  },
  view(name) {
    need(`.menu-${name}`).click();
  },
  openDialog() {
    need("#btn-new").click();
  },
  closeDialog() {
    need("#dlg-cancel").click();
  },
};

const KEYWORDS = ["上海", "", "王", "", "小程序", "", "WX2405", ""];

async function interactions() {
  const steps = [
    ["filter", () => actions.filter("上海")],
    ["filter_clear", () => actions.filter("")],
    ["sort", () => actions.sort()],
    ["view_form", () => actions.view("customer")],
    ["view_table", () => actions.view("orders")],
    ["dialog_open", () => actions.openDialog()],
  ];
  const results = {};
  const breakdown = {};
  for (let round = 0; round < 3; round++) {
    for (const [name, step] of steps) {
      const t = await timed(step);
      (results[name] ||= []).push(t.ms);
      (breakdown[name] ||= []).push(t);
      await sleep(250); // a person's pause between actions
    }
    actions.closeDialog();
    await sleep(400);
  }
  // The engine delivers a frame's entries to the observers after the frame: read them at the end.
  await sleep(500);
  for (const timings of Object.values(breakdown)) {
    for (const t of timings) Object.assign(t, engineTimings(t.start, t.end));
  }
  return { results, breakdown, entryTypes: SUPPORTED.filter((t) => t === "long-animation-frame" || t === "longtask") };
}

async function soak(count, first = 0) {
  const start = performance.now();
  for (let i = first; i < first + count; i++) {
    switch (i % 4) {
      case 0:
        await timed(() => actions.filter(KEYWORDS[(i / 4) % KEYWORDS.length]));
        break;
      case 1:
        await timed(() => actions.sort());
        break;
      case 2:
        await timed(() => actions.view("customer"));
        await timed(() => actions.view("orders"));
        break;
      default:
        await timed(() => actions.openDialog());
        await timed(() => actions.closeDialog());
        await sleep(20);
    }
    if ((i + 1) % 20 === 0) report({ kind: "progress", done: i + 1, ms: performance.now() - start });
  }
  return performance.now() - start;
}

export async function drive() {
  // Mounted: the app, its table and its charts are built (a hidden page paints no frame to wait for).
  report({ kind: "mounted", ms: performance.now(), soak: config.soak, leak: config.leak });
  await visible();
  await sleep(1500); // the window settles before the first action
  report({ kind: "started" });
  try {
    if (config.soak > 0) {
      await soak(config.warmup, 0);
      await report({ kind: "warm", count: config.warmup });
      const ms = await soak(config.soak, config.warmup);
      await report({ kind: "soak-done", ms, count: config.soak });
      await sleep(2000);
      report({ kind: "alive", ms: (await timed(() => actions.filter("北京"))).ms });
    } else {
      report({ kind: "interactions", ...(await interactions()) });
    }
  } catch (error) {
    report({ kind: "error", message: String(error && error.stack ? error.stack : error) });
  }
}
