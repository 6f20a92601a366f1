// The browser build's figures: its size, how soon the first frame is drawn
// (on loopback and on a throttled slow-4G link, each from a fresh profile:
// nothing cached), and the frames per second of the ride and the fight that
// the whole-round part measured. They are printed, not held to a bound: a
// shared or two-core machine draws fewer frames than a phone's GPU.
import { existsSync, statSync } from "node:fs";
import { join } from "node:path";
import * as h from "./harness.mjs";

// Lighthouse's mobile "slow 4G": 150 ms round trip, 1.6 Mbit/s down, 750 kbit/s up.
const SLOW_4G = { offline: false, latency: 150, downloadThroughput: (1638.4 * 1024) / 8, uploadThroughput: (750 * 1024) / 8 };

function kb(bytes) {
  return `${Math.round(bytes / 1024)} KB`;
}

function sizes(dir) {
  const size = (name) => (existsSync(join(dir, name)) ? statSync(join(dir, name)).size : 0);
  const game = (ext) => size("twotone.js" + ext) + size("twotone.wasm" + ext);
  return { raw: game(""), gz: game(".gz"), br: game(".br") };
}

// Milliseconds from the start of navigation to the game's first frame, in a fresh profile.
async function firstFrame(site, network) {
  const b = await h.launch();
  try {
    const cdp = await b.cdp();
    await cdp.send("Network.enable");
    await cdp.send("Network.setCacheDisabled", { cacheDisabled: true });
    if (network) await cdp.send("Network.emulateNetworkConditions", network);
    let transferred = 0;
    cdp.on("Network.loadingFinished", (e) => (transferred += e.encodedDataLength));
    // What the loading screen says while the wasm arrives.
    await b.page.addInitScript(() => {
      window.__shown = [];
      const look = () => {
        const s = document.getElementById("status");
        if (s && !window.__shown.includes(s.textContent)) window.__shown.push(s.textContent);
        if (!(window.twotone && window.twotone.ready)) setTimeout(look, 50);
      };
      document.addEventListener("DOMContentLoaded", look);
    });
    await b.page.goto(site.url);
    const failure = await h.waitReady(b.page, 60000);
    if (failure) throw new Error(`the game did not start: ${failure}`);
    return await b.page.evaluate((t) => {
      const entry = (name) => performance.getEntriesByName(new URL(name, location.href).href)[0];
      return {
        ms: window.twotonePage.firstFrameMs,
        transferred: t,
        shown: window.__shown,
        // The wasm's request went out before the script had arrived: the two came side by side.
        parallel: entry("twotone.wasm").startTime < entry("twotone.js").responseEnd,
      };
    }, transferred);
  } finally {
    await b.close();
  }
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

export async function measureSpeed(site, dir, speed) {
  const s = sizes(dir);
  h.report(`size: twotone.js + twotone.wasm ${kb(s.raw)}, ${kb(s.gz)} gzip, ${kb(s.br)} brotli`);
  const runs = [];
  for (let i = 0; i < 3; i++) runs.push(await firstFrame(site, null));
  const loopback = median(runs.map((r) => r.ms));
  const slow = await firstFrame(site, SLOW_4G);
  h.report(`first frame: ${loopback.toFixed(0)} ms on loopback (median of 3; target 1000), `
           + `${slow.ms.toFixed(0)} ms on slow 4G (150 ms RTT, 1.6 Mbit/s; target 3000), ${kb(slow.transferred)} transferred`);
  h.check("the first frame comes on loopback and on slow 4G", loopback > 0 && slow.ms > 0);
  h.check("the wasm is fetched beside the script, not after it", slow.parallel);
  const progress = slow.shown.map((t) => t.match(/Loading… (\d+) of (\d+) KB/)).filter(Boolean);
  const total = Math.round(statSync(join(dir, "twotone.wasm")).size / 1024);
  h.check("the loading screen counts the wasm's kilobytes as they arrive",
          progress.length >= 3 && progress.every((m) => Number(m[2]) === total)
          && progress.some((m) => Number(m[1]) > 0 && Number(m[1]) < total),
          `${progress.length} readings of ${total} KB${progress.length < 3 ? ": " + slow.shown.join(" | ") : ""}`);
  if (speed.ride !== undefined) {
    h.report(`frames per second at ${h.PHONE.width}x${h.PHONE.height}x${h.PHONE.deviceScaleFactor}, software WebGL: `
             + `ride ${speed.ride.toFixed(1)}, fight ${speed.fight !== undefined ? speed.fight.toFixed(1) : "not reached"} `
             + `(target 60; drawing at ${speed.ratio} and ${speed.fightRatio ?? "-"} pixels per CSS pixel, `
             + `${speed.rideDrawCalls} and ${speed.fightDrawCalls ?? "-"} draw calls)`);
  }
}
