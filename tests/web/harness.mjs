// What the browser tests share: the site served by the project's own server,
// Chromium at phone size, checks that print one line each, and the pixels of
// what the page shows.
import { chromium } from "playwright-core";
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { inflateSync } from "node:zlib";

export const ROOT = resolve(new URL("../..", import.meta.url).pathname);
export const PHONE = { width: 390, height: 844, deviceScaleFactor: 3 };
export const PREFS_ITEM = "twotone/prefs.json";

// ---- Checks

export const tally = { passed: 0, failed: 0 };

export class CheckFailed extends Error {}

// One line per check; a failed check stops the test it is in.
export function check(name, ok, detail = "") {
  if (ok) tally.passed++;
  else tally.failed++;
  console.log(`${ok ? "ok" : "not ok"} - ${name}${detail ? ` (${detail})` : ""}`);
  if (!ok) throw new CheckFailed(name);
}

export function report(line) {
  console.log(`# ${line}`);
}

// ---- The site

// Starts scripts/serve-web on `port` (0: any free one); resolves once it answers.
export async function serve(site, port = 0) {
  // In a process group of its own: python3 may be a launcher that starts the real one as its child.
  const server = spawn("python3", [join(ROOT, "scripts/serve-web"), site, "--port", String(port), "--quiet"], {
    stdio: ["ignore", "pipe", "inherit"],
    detached: true,
  });
  const url = await new Promise((done, fail) => {
    let out = "";
    server.stdout.on("data", (d) => {
      out += d;
      const m = out.match(/http:\/\/[^\s]+\//);
      if (m) done(m[0]);
    });
    server.on("exit", (code) => fail(new Error(`the site server stopped (exit ${code})`)));
  });
  return {
    url,
    port: Number(new URL(url).port),
    stop: () =>
      new Promise((done) => {
        if (server.exitCode !== null) return done();
        server.once("exit", done);
        process.kill(-server.pid, "SIGTERM");
      }),
  };
}

// ---- Chromium

const CHROMIUM_ARGS = [
  "--no-first-run",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
  "--disable-quic",
  "--use-angle=swiftshader",
  "--enable-unsafe-swiftshader",
  "--autoplay-policy=document-user-activation-required",
];

export function chromiumPath() {
  return process.env.CHROMIUM || "/usr/bin/chromium";
}

// A browser profile of its own (storage, service workers, cache), gone on close.
export async function launch(device = {}) {
  const profile = mkdtempSync(join(tmpdir(), "twotone-web-"));
  const args = [...CHROMIUM_ARGS];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const mobile = device.mobile ?? true;
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath(),
    headless: true,
    args,
    // Playwright lets pages play sound unasked; a phone's browser does not.
    ignoreDefaultArgs: ["--autoplay-policy=no-user-gesture-required"],
    viewport: { width: device.width ?? PHONE.width, height: device.height ?? PHONE.height },
    deviceScaleFactor: device.deviceScaleFactor ?? PHONE.deviceScaleFactor,
    isMobile: mobile,
    hasTouch: mobile,
  });
  const page = context.pages()[0] || (await context.newPage());
  const watch = watchConsole(page);
  return {
    context,
    page,
    ...watch,
    cdp: () => context.newCDPSession(page),
    close: async () => {
      await context.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

// Every console line (its text, and with its kind in `lines`) and uncaught
// error of the page, kept for the checks.
function watchConsole(page) {
  const errors = [];
  const logs = [];
  const lines = [];
  page.on("pageerror", (e) => errors.push(`uncaught: ${e}`));
  page.on("console", (m) => {
    logs.push(m.text());
    lines.push({ type: m.type(), text: m.text() });
    if (m.type() === "error") errors.push(m.text());
  });
  return { errors, logs, lines };
}

export async function waitReady(page, timeout = 30000) {
  await page.waitForFunction(
    () => (window.twotone && (window.twotone.ready || window.twotone.error)) || (window.twotonePage && window.twotonePage.failure),
    null,
    { timeout },
  );
  return page.evaluate(() => (window.twotone && window.twotone.error) || (window.twotonePage && window.twotonePage.failure) || "");
}

export const state = (page) => page.evaluate(() => window.twotone.state());
export const controls = (page) => page.evaluate(() => window.twotone.controls());
export const centre = (box) => ({ x: box.left + box.width / 2, y: box.top + box.height / 2 });

// Waits for `fn` (run in the page, given `arg`) to hold; false on timeout.
export async function until(page, fn, timeout, arg = null) {
  try {
    await page.waitForFunction(fn, arg, { timeout, polling: 100 });
    return true;
  } catch {
    return false;
  }
}

// Frames the game runs per second of real time, over `ms`.
export async function framesPerSecond(page, ms = 2000) {
  return page.evaluate(async (ms) => {
    const a = window.twotone.state().frames;
    const t = performance.now();
    await new Promise((r) => setTimeout(r, ms));
    return ((window.twotone.state().frames - a) * 1000) / (performance.now() - t);
  }, ms);
}

// A finger drag through the browser's own touch input: down, sideways, up.
export async function drag(cdp, from, to, steps = 12) {
  const point = (p) => [{ x: p.x, y: p.y, id: 1 }];
  await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: point(from) });
  for (let i = 1; i <= steps; i++) {
    const p = { x: from.x + ((to.x - from.x) * i) / steps, y: from.y + ((to.y - from.y) * i) / steps };
    await cdp.send("Input.dispatchTouchEvent", { type: "touchMove", touchPoints: point(p) });
    await new Promise((r) => setTimeout(r, 30));
  }
  await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
}

// ---- Pixels

// Decodes the 8-bit RGB or RGBA PNGs that Chromium's screenshots are.
export function decodePng(buffer) {
  let at = 8;
  let width = 0, height = 0, type = 0;
  const data = [];
  while (at < buffer.length) {
    const length = buffer.readUInt32BE(at);
    const kind = buffer.toString("latin1", at + 4, at + 8);
    const body = buffer.subarray(at + 8, at + 8 + length);
    if (kind === "IHDR") {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      type = body[9];
      if (body[8] !== 8 || (type !== 2 && type !== 6) || body[12] !== 0) throw new Error("unexpected PNG format");
    } else if (kind === "IDAT") data.push(body);
    else if (kind === "IEND") break;
    at += 12 + length;
  }
  const channels = type === 6 ? 4 : 3;
  const raw = inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const out = Buffer.alloc(width * height * 4);
  let prev = Buffer.alloc(stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; i++) {
      const a = i >= channels ? line[i - channels] : 0;
      const b = prev[i];
      const c = i >= channels ? prev[i - channels] : 0;
      let v = line[i];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c;
        const pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      line[i] = v & 255;
    }
    for (let x = 0; x < width; x++) {
      out[(y * width + x) * 4] = line[x * channels];
      out[(y * width + x) * 4 + 1] = line[x * channels + 1];
      out[(y * width + x) * 4 + 2] = line[x * channels + 2];
      out[(y * width + x) * 4 + 3] = channels === 4 ? line[x * channels + 3] : 255;
    }
    prev = line;
  }
  return { width, height, pixels: out };
}

// What the page shows, in CSS pixels.
export async function picture(page, path) {
  const png = await page.screenshot({ scale: "css", ...(path ? { path } : {}) });
  return decodePng(png);
}

// The share of a region's pixels that pass `test(r, g, b)`; the region is
// in CSS pixels {left, top, width, height}.
export function share(img, region, test) {
  const x0 = Math.max(0, Math.floor(region.left)), y0 = Math.max(0, Math.floor(region.top));
  const x1 = Math.min(img.width, Math.ceil(region.left + region.width));
  const y1 = Math.min(img.height, Math.ceil(region.top + region.height));
  let hits = 0, all = 0;
  for (let y = y0; y < y1; y++)
    for (let x = x0; x < x1; x++) {
      const i = (y * img.width + x) * 4;
      all++;
      if (test(img.pixels[i], img.pixels[i + 1], img.pixels[i + 2])) hits++;
    }
  return all ? hits / all : 0;
}

// The share of a region's pixels that differ between two pictures of the same size.
export function changed(a, b, region) {
  const x0 = Math.max(0, Math.floor(region.left)), y0 = Math.max(0, Math.floor(region.top));
  const x1 = Math.min(a.width, Math.ceil(region.left + region.width));
  const y1 = Math.min(a.height, Math.ceil(region.top + region.height));
  let hits = 0, all = 0;
  for (let y = y0; y < y1; y++)
    for (let x = x0; x < x1; x++) {
      const i = (y * a.width + x) * 4;
      all++;
      const d = Math.abs(a.pixels[i] - b.pixels[i]) + Math.abs(a.pixels[i + 1] - b.pixels[i + 1]) +
        Math.abs(a.pixels[i + 2] - b.pixels[i + 2]);
      if (d > 24) hits++;
    }
  return all ? hits / all : 0;
}

export const near = (rgb, tolerance) => (r, g, b) =>
  Math.abs(r - rgb[0]) <= tolerance && Math.abs(g - rgb[1]) <= tolerance && Math.abs(b - rgb[2]) <= tolerance;
