// Plays the web build in a phone-sized headless Chromium the way a person
// would: waits for the game, taps the guide page, steers with a finger, flips
// the vibration switch, reloads, and checks that the switch was kept, that
// the phone vibrated and that sound woke up with the first touch.
//
//   node web_smoke.mjs [SITE_DIR] [SHOT_DIR]
// SITE_DIR defaults to build/web; screenshots go to SHOT_DIR (default
// SITE_DIR/test-shots). Prints one line per check and "N passed, N failed".
import { chromium } from "playwright-core";
import { spawn } from "node:child_process";
import { mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";

const SITE = resolve(process.argv[2] || "build/web");
const SHOTS = resolve(process.argv[3] || join(SITE, "test-shots"));
const CHROMIUM = process.env.CHROMIUM || "/usr/bin/chromium";
const PHONE = { width: 390, height: 844, deviceScaleFactor: 3 };
const PREFS_ITEM = "twotone/prefs.json";

let passed = 0;
let failed = 0;

function check(name, ok, detail = "") {
  if (ok) passed++;
  else failed++;
  console.log(`${ok ? "ok" : "not ok"} - ${name}${detail ? ` (${detail})` : ""}`);
  if (!ok) throw new Error(`check failed: ${name}`);
}

async function freePort() {
  return new Promise((done, fail) => {
    const s = createServer();
    s.once("error", fail);
    s.listen(0, "127.0.0.1", () => {
      const { port } = s.address();
      s.close(() => done(port));
    });
  });
}

async function serve(dir) {
  const port = await freePort();
  const server = spawn("python3", ["-m", "http.server", String(port), "--bind", "127.0.0.1", "--directory", dir], {
    stdio: "ignore",
  });
  const url = `http://127.0.0.1:${port}/`;
  for (let i = 0; i < 100; i++) {
    try {
      if ((await fetch(url + "index.html")).ok) return { server, url };
    } catch {
      // not listening yet
    }
    await new Promise((r) => setTimeout(r, 100));
  }
  server.kill();
  throw new Error("the page server did not start");
}

// Runs before the game's own scripts on every load: keeps every vibration.
function recordVibrations() {
  window.__vibrations = [];
  const real = typeof navigator.vibrate === "function" ? navigator.vibrate.bind(navigator) : null;
  Object.defineProperty(navigator, "vibrate", {
    configurable: true,
    value: (pattern) => {
      window.__vibrations.push(pattern);
      return real ? real(pattern) : true;
    },
  });
}

async function waitReady(page) {
  await page.waitForFunction(() => window.twotone && (window.twotone.ready || window.twotone.error), null, {
    timeout: 30000,
  });
  return page.evaluate(() => window.twotone.error || "");
}

const state = (page) => page.evaluate(() => window.twotone.state());
const controls = (page) => page.evaluate(() => window.twotone.controls());
const centre = (box) => ({ x: box.left + box.width / 2, y: box.top + box.height / 2 });

// A finger drag through the browser's own touch input: down, sideways, up.
async function drag(cdp, from, to, steps = 12) {
  const point = (p) => [{ x: p.x, y: p.y, id: 1 }];
  await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: point(from) });
  for (let i = 1; i <= steps; i++) {
    const p = { x: from.x + ((to.x - from.x) * i) / steps, y: from.y + ((to.y - from.y) * i) / steps };
    await cdp.send("Input.dispatchTouchEvent", { type: "touchMove", touchPoints: point(p) });
    await new Promise((r) => setTimeout(r, 30));
  }
  await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
}

async function main() {
  mkdirSync(SHOTS, { recursive: true });
  const profile = mkdtempSync(join(tmpdir(), "twotone-web-"));
  const { server, url } = await serve(SITE);
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: CHROMIUM,
    headless: true,
    args: [
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
      "--disable-quic",
      "--use-angle=swiftshader",
      "--autoplay-policy=document-user-activation-required",
    ],
    // Playwright lets pages play sound unasked; a phone's browser does not.
    ignoreDefaultArgs: ["--autoplay-policy=no-user-gesture-required"],
    viewport: { width: PHONE.width, height: PHONE.height },
    deviceScaleFactor: PHONE.deviceScaleFactor,
    isMobile: true,
    hasTouch: true,
  });
  const errors = [];
  const logs = [];
  try {
    const page = context.pages()[0] || (await context.newPage());
    page.on("pageerror", (e) => errors.push(String(e)));
    page.on("console", (m) => logs.push(m.text()));
    await page.addInitScript(recordVibrations);
    const cdp = await context.newCDPSession(page);

    await page.goto(url + "index.html");
    const failure = await waitReady(page);
    check("the game starts in the page", failure === "" && errors.length === 0, failure || errors.join("; "));
    check('it logs "twotone: ready"', logs.includes("twotone: ready"));

    let s = await state(page);
    check("the screen is the canvas at the device pixel ratio", s.screen[0] === 1170 && s.screen[1] === 2532,
          s.screen.join("x"));
    check("a round waits on the guide page", s.state === "None" && s.level >= 1, `${s.state}, level ${s.level}`);
    let c = await controls(page);
    check("the guide page is shown", c.guide !== null);
    const vib = centre(c.vibration);
    check("the vibration button sits in the top-left corner", vib.x < PHONE.width / 2 && vib.y < PHONE.height / 2,
          `at ${vib.x.toFixed(0)},${vib.y.toFixed(0)}`);
    const audio = () => page.evaluate(() => window.twotoneAudioContexts.map((a) => a.state));
    let sound = await audio();
    check("sound waits for a touch", sound.length > 0 && !sound.includes("running"), sound.join(",") || "no audio");
    const before = s.vibration;
    check("vibration starts switched on", before === 1);

    const guide = centre(c.guide);
    await page.touchscreen.tap(guide.x, guide.y);
    await page.waitForFunction(() => window.twotone.state().state === "Start", null, { timeout: 5000 });
    s = await state(page);
    check("a tap on the guide page starts the round", s.state === "Start");
    c = await controls(page);
    check("the guide page closes", c.guide === null);
    await page.waitForFunction(() => window.twotoneAudioContexts.some((a) => a.state === "running"), null,
                               { timeout: 5000 }).catch(() => {});
    sound = await audio();
    check("sound runs after the first touch", sound.includes("running"), sound.join(","));

    const startX = s.riderX;
    const y = PHONE.height * 0.7;
    await drag(cdp, { x: PHONE.width * 0.3, y }, { x: PHONE.width * 0.8, y });
    await page.waitForTimeout(300);
    s = await state(page);
    check("dragging a finger steers the rider", Math.abs(s.riderX - startX) > 0.5,
          `x ${startX.toFixed(2)} -> ${s.riderX.toFixed(2)}`);
    const dragged = s.riderX;
    await page.mouse.move(PHONE.width * 0.8, y);
    await page.mouse.down();
    for (let i = 1; i <= 12; i++) {
      await page.mouse.move(PHONE.width * (0.8 - (0.5 * i) / 12), y);
      await page.waitForTimeout(30);
    }
    await page.mouse.up();
    await page.waitForTimeout(300);
    s = await state(page);
    check("dragging the mouse steers the rider too", Math.abs(s.riderX - dragged) > 0.5,
          `x ${dragged.toFixed(2)} -> ${s.riderX.toFixed(2)}`);
    const vibrations = await page.evaluate(() => window.__vibrations);
    check("pressing on the road vibrates through navigator.vibrate",
          vibrations.some((p) => JSON.stringify(p) === "[20]"), JSON.stringify(vibrations));

    await page.waitForTimeout(1500);
    await page.screenshot({ path: join(SHOTS, "round.png") });
    s = await state(page);
    check("the round goes on", s.state === "Start" || s.state === "Pass" || s.state === "Over", s.state);
    const fps = await page.evaluate(async () => {
      const a = window.twotone.state().frames;
      await new Promise((r) => setTimeout(r, 1000));
      return window.twotone.state().frames - a;
    });
    check("frames keep coming", fps >= 10, `${fps} frames in 1 s`);

    await page.touchscreen.tap(vib.x, vib.y);
    await page.waitForFunction((was) => window.twotone.state().vibration !== was, before, { timeout: 3000 })
      .catch(() => {});
    s = await state(page);
    check("tapping the vibration button switches vibration off", s.vibration === 0);
    const stored = await page.evaluate((k) => JSON.parse(localStorage.getItem(k) || "{}"), PREFS_ITEM);
    check("the switch is kept in the page's storage", stored.VIB === 0, JSON.stringify(stored));

    const level = s.level;
    await page.reload();
    const again = await waitReady(page);
    check("the game starts again after a reload", again === "" && errors.length === 0, again || errors.join("; "));
    s = await state(page);
    check("the vibration switch survives the reload", s.vibration === 0, `vibration ${s.vibration}`);
    check("the level survives the reload", s.level === level, `level ${s.level}`);
    check("the new page waits on the guide page", s.state === "None" && (await controls(page)).guide !== null);
    await page.screenshot({ path: join(SHOTS, "after-reload.png") });

    await page.evaluate((k) => localStorage.setItem(k, "{ not json"), PREFS_ITEM);
    await page.reload();
    const broken = await waitReady(page);
    s = await state(page);
    check("a broken save still lets the game start, with the defaults", broken === "" && s.vibration === 1 && s.level === 1,
          broken || `vibration ${s.vibration}, level ${s.level}`);
    const aside = await page.evaluate((k) => Object.keys(localStorage).filter((n) => n.startsWith(k + ".corrupt-"))
      .map((n) => localStorage.getItem(n)), PREFS_ITEM);
    check("the broken save is kept aside, not overwritten", aside.length === 1 && aside[0] === "{ not json",
          JSON.stringify(aside));
  } finally {
    await context.close();
    server.kill();
    rmSync(profile, { recursive: true, force: true });
  }
}

try {
  await main();
} catch (e) {
  if (!String(e.message).startsWith("check failed")) {
    failed++;
    console.log(`not ok - ${e.message}`);
  }
}
console.log(`web: ${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
