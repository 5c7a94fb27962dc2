// Times the console from inside and reports to the benchmark's server.
//   normal run: POST /console/report {kind: "mounted"}, then, once the page is visible, a few real
//               interactions, each timed from the action to the next painted frame {kind: "interactions"}.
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

// Resolves after the frame that follows the current task has been painted: requestAnimationFrame runs
// just before the frame is drawn, a message posted from there is handled right after it.
function nextPaint() {
  return new Promise((resolve) =>
    requestAnimationFrame(() => {
      const channel = new MessageChannel();
      channel.port1.onmessage = () => resolve();
      channel.port2.postMessage(0);
    }),
  );
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function timed(action) {
  const start = performance.now();
  action();
  await nextTick();
  await nextPaint();
  return performance.now() - start;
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
  for (let round = 0; round < 3; round++) {
    for (const [name, step] of steps) {
      (results[name] ||= []).push(await timed(step));
      await sleep(250); // a person's pause between actions
    }
    actions.closeDialog();
    await sleep(400);
  }
  return results;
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
      report({ kind: "alive", ms: await timed(() => actions.filter("北京")) });
    } else {
      report({ kind: "interactions", results: await interactions() });
    }
  } catch (error) {
    report({ kind: "error", message: String(error && error.stack ? error.stack : error) });
  }
}
