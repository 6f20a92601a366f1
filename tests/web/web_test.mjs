// Plays the browser build in headless Chromium the way a person would, on a
// phone held upright and on its side, on a tablet and a desktop window:
// checks what is drawn (sky, road, rider, the HUD's label), plays a whole
// round to the win page and presses NEXT, loses one and presses RETRY,
// steers by touch and mouse, keeps progress across reloads, survives a lost
// WebGL context and broken saves, tells the player when the game cannot
// load, starts offline and takes a new build. Then it measures the size, the
// first frame (loopback and a throttled slow-4G link) and the frames per
// second of the ride and the fight.
//
//   node web_test.mjs [SITE_DIR] [SHOT_DIR]
// SITE_DIR defaults to build/web-site; screenshots go to SHOT_DIR (default
// build/web-shots). Prints one line per check, the figures as "# ..." lines,
// and "web: N passed, N failed"; any console error of the game fails its part.
import { cpSync, mkdirSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import http from "node:http";
import { deflateRawSync } from "node:zlib";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import * as h from "./harness.mjs";
import { measureSpeed } from "./speed.mjs";

const { check, report, state, controls, centre, until, PHONE, PREFS_ITEM } = h;
const SITE = resolve(process.argv[2] || join(h.ROOT, "build/web-site"));
const SHOTS = resolve(process.argv[3] || join(h.ROOT, "build/web-shots"));
const ROUND_TIMEOUT = 120000;  // a round is about 40 s of play; a slow machine draws fewer frames
const FIXED = "fixedstep=1";   // with a seed, the same round every time

// ---- What the content says should be drawn

const content = (name) => JSON.parse(readFileSync(join(h.ROOT, "content", name), "utf8"));
// Level 1's sky: the first sky of the scene's sky manager, as 0-255 RGB.
function levelOneSky() {
  const scene = content("scene.json");
  let sky = null;
  const walk = (o) => {
    if (!o || typeof o !== "object" || sky) return;
    if (o.type === "SkyManager") sky = o.skyAndFogs[0].skyMaterial;
    Object.values(o).forEach(walk);
  };
  walk(scene);
  return content("assets.json").materials[sky].color.slice(0, 3).map((c) => Math.round(c * 255));
}
const SKY = levelOneSky();

const grey = (r, g, b) => Math.abs(r - g) < 20 && Math.abs(g - b) < 28 && r > 60 && r < 170;
const riderColour = (name) =>
  name === "Blue" ? (r, g, b) => b > r + 70 && b > g + 40 : (r, g, b) => r > g + 70 && r > b + 50;
const white = (r, g, b) => r > 225 && g > 225 && b > 225;

// What the picture shows where the game says things are; a list of what is wrong.
async function drawnProblems(page, shot) {
  const img = await h.picture(page, shot);
  const s = await state(page);
  const c = await controls(page);
  const canvas = await page.evaluate(() => {
    const r = document.getElementById("canvas").getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height };
  });
  const problems = [];
  const expect = (what, got, low, high = 1) => {
    if (!(got >= low && got <= high)) problems.push(`${what}: ${(got * 100).toFixed(0)}%`);
  };
  // The sky: a strip above the HUD across the top of the canvas.
  const skyBand = { left: canvas.left, top: canvas.top, width: canvas.width, height: canvas.height * 0.025 };
  expect("sky colour across the top", h.share(img, skyBand, h.near(SKY, 12)), 0.9);
  // The road: the bottom middle of the screen, in front of the rider.
  const road = {
    left: canvas.left + canvas.width * 0.3, top: canvas.top + canvas.height * 0.88,
    width: canvas.width * 0.4, height: canvas.height * 0.08,
  };
  expect("road grey at the bottom", h.share(img, road, grey), 0.8);
  // The rider: its body just above where it stands, in its colour.
  if (!s.rider) problems.push("no rider");
  else {
    const size = canvas.width * 0.04;
    const body = { left: s.rider.x - size, top: s.rider.y - canvas.height * 0.06 - size, width: 2 * size, height: 2 * size };
    expect(`${s.rider.colour} rider's body`, h.share(img, body, riderColour(s.rider.colour)), 0.15);
  }
  // The level label: white letters, not a white block, and the words it should hold.
  if (!c.level) problems.push("no level label");
  else expect("level label's letters", h.share(img, c.level, white), 0.04, 0.6);
  if (s.hud.level !== `LEVLE ${s.level}`) problems.push(`level label reads ${s.hud.level}`);
  return problems;
}

const sand = (r, g, b) => r > 220 && g > 200 && b > 160 && r - b > 25;  // the arena's floor
const green = (r, g, b) => g > r + 60 && g > b + 40;
const coral = (r, g, b) => r > 190 && g > 60 && g < 150 && b > 40 && b < 140;

async function canvasBox(page) {
  return page.evaluate(() => {
    const r = document.getElementById("canvas").getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height };
  });
}

// Where the game moves the picture changes from one moment to the next; a
// page that has stopped drawing shows the same one.
async function stillProblems(page) {
  const canvas = await canvasBox(page);
  const a = await h.picture(page);
  await page.waitForTimeout(500);
  const moved = h.changed(a, await h.picture(page), canvas);
  return moved >= 0.02 ? [] : [`the picture stands still: ${(moved * 100).toFixed(1)}% changed in half a second`];
}

// The ride: sky, road, rider and label where the game says they are, moving on.
async function rideProblems(page, shot) {
  return [...(await drawnProblems(page, shot)), ...(await stillProblems(page))];
}

// The fight: the sky, the arena's sand, both crowds on it, the label, all moving.
async function fightProblems(page, shot) {
  const img = await h.picture(page, shot);
  const canvas = await canvasBox(page);
  const c = await controls(page);
  const problems = [];
  const expect = (what, got, low, high = 1) => {
    if (!(got >= low && got <= high)) problems.push(`${what}: ${(got * 100).toFixed(1)}%`);
  };
  const band = (top, height) => ({ left: canvas.left, top: canvas.top + canvas.height * top, width: canvas.width, height: canvas.height * height });
  expect("sky colour across the top", h.share(img, band(0, 0.025), h.near(SKY, 12)), 0.9);
  expect("the arena's sand at the bottom", h.share(img, band(0.9, 0.08), sand), 0.8);
  const arena = band(0.45, 0.4);
  expect("the red crowd on the arena", h.share(img, arena, riderColour("Red")), 0.002);
  expect("the blue crowd on the arena", h.share(img, arena, riderColour("Blue")), 0.002);
  if (!c.level) problems.push("no level label");
  else expect("level label's letters", h.share(img, c.level, white), 0.04, 0.6);
  return [...problems, ...(await stillProblems(page))];
}

// The win or lose page: its button in its colour with its white word on it.
async function pageProblems(page, shot, button, colour) {
  const img = await h.picture(page, shot);
  const box = (await controls(page))[button];
  if (!box) return [`no ${button} button`];
  const problems = [];
  const got = h.share(img, box, colour);
  if (got < 0.5) problems.push(`${button} button's colour: ${(got * 100).toFixed(0)}%`);
  const letters = h.share(img, box, white);
  if (letters < 0.01 || letters > 0.5) problems.push(`${button} button's word: ${(letters * 100).toFixed(0)}%`);
  return problems;
}

// A page whose drawing stops once the round starts (every clear and draw
// call ignored from then on): the checks of the round's shots must find it.
async function stoppedDrawing(site) {
  const b = await h.launch();
  try {
    const { page } = b;
    await page.addInitScript(() => {
      const proto = WebGL2RenderingContext.prototype;
      for (const name of ["clear", "drawArrays", "drawElements", "drawArraysInstanced", "drawElementsInstanced", "drawRangeElements"]) {
        const real = proto[name];
        proto[name] = function (...args) {
          if (!window.__drawingStopped) return real.apply(this, args);
        };
      }
      const watch = setInterval(() => {
        if (window.twotone && window.twotone.ready && window.twotone.state().state !== "None") {
          window.__drawingStopped = true;
          clearInterval(watch);
        }
      }, 20);
    });
    await page.goto(`${site.url}?bot=1&seed=1&${FIXED}&speedup=4`);
    check("a page that stops drawing starts", (await h.waitReady(page)) === "");
    await until(page, () => window.twotone.state().state === "Start", 10000);
    await page.waitForTimeout(1500);
    let problems = await rideProblems(page);
    check("the ride's checks find that nothing is drawn", problems.length > 0, problems.join("; "));
    check("it reaches the fight", await until(page, () => window.twotone.state().fighting, ROUND_TIMEOUT));
    problems = await fightProblems(page);
    check("the fight's checks find it too", problems.length > 0, problems.join("; "));
    check("it reaches the win page", await until(page, () => window.twotone.controls().next !== null, ROUND_TIMEOUT));
    problems = await pageProblems(page, undefined, "next", green);
    check("and the win page's checks", problems.length > 0, problems.join("; "));
  } finally {
    await b.close();
  }
}

// ---- The parts

async function phonePortrait(site) {
  const b = await h.launch();
  try {
    const { page } = b;
    await page.addInitScript(() => {
      // Keeps every vibration the game asks for.
      window.__vibrations = [];
      const real = typeof navigator.vibrate === "function" ? navigator.vibrate.bind(navigator) : null;
      Object.defineProperty(navigator, "vibrate", {
        configurable: true,
        value: (pattern) => {
          window.__vibrations.push(pattern);
          return real ? real(pattern) : true;
        },
      });
    });
    const cdp = await b.cdp();
    await page.goto(site.url);
    const failure = await h.waitReady(page);
    check("the game starts in the page", failure === "" && b.errors.length === 0, failure || b.errors.join("; "));
    // The console is the player's browser's: the game's own diagnostic lines stay out of it.
    const chatter = b.lines.filter((l) => l.type !== "warning" && l.type !== "error");
    check("the console holds only warnings and errors", chatter.length === 0,
          chatter.slice(0, 3).map((l) => `${l.type}: ${l.text}`).join("; "));
    check("the loading screen is gone", await page.evaluate(() => document.getElementById("loading").offsetParent === null));

    let s = await state(page);
    const canvasCss = await page.evaluate(() => [document.getElementById("canvas").clientWidth, document.getElementById("canvas").clientHeight]);
    check("the screen is the canvas times the pixel ratio",
          s.screen[0] === Math.round(canvasCss[0] * s.pixelRatio) && s.screen[1] === Math.round(canvasCss[1] * s.pixelRatio)
          && s.pixelRatio >= 1 && s.pixelRatio <= PHONE.deviceScaleFactor, `${s.screen.join("x")} at ${s.pixelRatio}`);
    check("a round waits on the guide page", s.state === "None" && s.level === 1, `${s.state}, level ${s.level}`);
    let c = await controls(page);
    check("the guide page is shown", c.guide !== null);

    let problems = await drawnProblems(page, join(SHOTS, "portrait.png"));
    check("sky, road, rider and the level label are drawn", problems.length === 0, problems.join("; "));
    // The same checks on a canvas nobody can see must fail, or they prove nothing.
    const hidden = await page.addStyleTag({ content: "#canvas { opacity: 0 }" });
    problems = await drawnProblems(page);
    check("the drawing checks fail on an invisible canvas", problems.length >= 3, problems.join("; "));
    await hidden.evaluate((e) => e.remove());

    // A lost WebGL context (a phone drops it for a background tab) holds the
    // game still, as a hidden page does, and comes back, drawn.
    const lost = await page.evaluate(async () => {
      const gl = document.getElementById("canvas").getContext("webgl2");
      const ext = gl.getExtension("WEBGL_lose_context");
      if (!ext) return { error: "no WEBGL_lose_context" };
      ext.loseContext();
      await new Promise((r) => setTimeout(r, 200));
      const before = window.twotone.state().frames;
      await new Promise((r) => setTimeout(r, 500));
      const after = window.twotone.state().frames;
      if (!gl.isContextLost()) return { error: "the context was not lost" };
      const marked = window.twotonePage.contextLost;
      ext.restoreContext();
      return { error: "", before, after, marked };
    });
    check("the test can take the WebGL context away", lost.error === "", lost.error);
    check("no frame runs while the context is lost", lost.before === lost.after && lost.marked,
          `${lost.before} -> ${lost.after} frames, marked lost: ${lost.marked}`);
    await page.waitForTimeout(800);
    const framesBefore = (await state(page)).frames;
    await page.waitForTimeout(300);
    s = await state(page);
    check("the game goes on after the context comes back", s.frames > framesBefore && b.errors.length === 0,
          b.errors.join("; ") || `${framesBefore} -> ${s.frames} frames`);
    problems = await drawnProblems(page, join(SHOTS, "after-context-loss.png"));
    check("and draws everything again", problems.length === 0, problems.join("; "));


    const vib = centre(c.vibration);
    check("the vibration button sits in the top-left corner", vib.x < PHONE.width / 2 && vib.y < PHONE.height / 4,
          `at ${vib.x.toFixed(0)},${vib.y.toFixed(0)}`);
    const audio = () => page.evaluate(() => window.twotoneAudioContexts.map((a) => a.state));
    let sound = await audio();
    check("no audio context before the first touch", sound.length === 0, sound.join(","));
    check("vibration starts switched on", s.vibration === 1);

    const guide = centre(c.guide);
    await page.touchscreen.tap(guide.x, guide.y);
    check("a tap on the guide page starts the round", await until(page, () => window.twotone.state().state === "Start", 5000));
    check("the guide page closes", (await controls(page)).guide === null);
    await until(page, () => window.twotoneAudioContexts.some((a) => a.state === "running"), 5000);
    sound = await audio();
    check("sound runs after the first touch", sound.includes("running"), sound.join(",") || "no audio");
    const autoplay = b.logs.filter((l) => /AudioContext/.test(l));
    check("the browser never warns about sound started unasked", autoplay.length === 0, autoplay.join("; "));

    s = await state(page);
    const startX = s.riderX;
    const y = PHONE.height * 0.7;
    await h.drag(cdp, { x: PHONE.width * 0.3, y }, { x: PHONE.width * 0.8, y });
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

    // The numeric keypad's 2 is not the developer key 2 (which shows the win page).
    await page.keyboard.press("Numpad2");
    await page.waitForTimeout(300);
    check("the keypad's 2 does not open the win page", (await controls(page)).next === null);

    await page.touchscreen.tap(vib.x, vib.y);
    await until(page, () => window.twotone.state().vibration === 0, 3000);
    s = await state(page);
    check("tapping the vibration button switches vibration off", s.vibration === 0);
    const stored = await page.evaluate((k) => JSON.parse(localStorage.getItem(k) || "{}"), PREFS_ITEM);
    check("the switch is kept in the page's storage", stored.VIB === 0, JSON.stringify(stored));

    await page.reload();
    const again = await h.waitReady(page);
    check("the game starts again after a reload", again === "" && b.errors.length === 0, again || b.errors.join("; "));
    s = await state(page);
    check("the vibration switch survives the reload", s.vibration === 0, `vibration ${s.vibration}`);
    check("the new page waits on the guide page", s.state === "None" && (await controls(page)).guide !== null);

    check("no console chatter after the round either", b.lines.every((l) => l.type === "warning" || l.type === "error"),
          b.lines.filter((l) => l.type !== "warning" && l.type !== "error").slice(0, 3).map((l) => l.text).join("; "));

    // ?verbose=1 shows the engine's diagnostic lines, the seed among them:
    // a fresh one every launch, unless the address gives one.
    for (let i = 0; i < 2; i++) {
      await page.goto(`${site.url}?verbose=1`);
      await h.waitReady(page);
    }
    check('?verbose=1 logs "twotone: ready"', b.logs.includes("twotone: ready"));
    const seeds = b.logs.filter((l) => /^seed \d+$/.test(l));
    check("each launch draws a fresh seed", seeds.length === 2 && seeds[0] !== seeds[1], seeds.join(", "));
    await page.goto(`${site.url}?seed=5&verbose=1`);
    await h.waitReady(page);
    check("?seed=N gives that seed", b.logs.includes("seed 5"));

    // The developer key 2 by the main row's digit does open it (so the keypad check above can fail).
    await page.keyboard.press("Digit2");
    check("the main row's 2 is still the developer key", await until(page, () => window.twotone.controls().next !== null, 3000));
    check("no console errors on the phone", b.errors.length === 0, b.errors.join("; "));
  } finally {
    await b.close();
  }
}

// A whole round won by the game's own autoplayer, NEXT pressed by the test,
// and then a round lost and RETRY pressed; progress checked after reloads.
async function wholeRounds(site, speed) {
  const b = await h.launch();
  try {
    const { page } = b;
    await page.goto(`${site.url}?bot=1&seed=1&${FIXED}`);
    check("the autoplayer's page starts", (await h.waitReady(page)) === "");
    check("a fresh save starts at level 1 with no coins", (await state(page)).level === 1 && (await state(page)).coins === 0);
    // The ride and the fight, checked and measured while the autoplayer plays them: the ride from
    // a second after the autoplayer's tap (a busy machine may keep the guide page up for longer).
    check("the autoplayer starts the round", await until(page, () => window.twotone.state().state === "Start", ROUND_TIMEOUT));
    await page.waitForTimeout(1500);
    let problems = await rideProblems(page, join(SHOTS, "ride.png"));
    check("the ride: sky, road, rider and label drawn, and moving", problems.length === 0, problems.join("; "));
    speed.ride = await h.framesPerSecond(page, 3000);
    speed.ratio = (await state(page)).pixelRatio;
    speed.rideDrawCalls = (await state(page)).drawCalls;
    check("the round reaches the fight", await until(page, () => window.twotone.state().fighting, ROUND_TIMEOUT));
    await page.waitForTimeout(1000);  // the camera has arrived; the drawing scale has had time to follow
    problems = await fightProblems(page, join(SHOTS, "fight.png"));
    check("the fight: sky, the arena, both crowds and the label drawn, and moving", problems.length === 0, problems.join("; "));
    speed.fight = await h.framesPerSecond(page, 2500);
    speed.fightRatio = (await state(page)).pixelRatio;
    speed.fightDrawCalls = (await state(page)).drawCalls;
    check("the round reaches the win page", await until(page, () => window.twotone.controls().next !== null, ROUND_TIMEOUT));
    problems = await pageProblems(page, join(SHOTS, "win.png"), "next", green);
    check("the win page's green NEXT is drawn", problems.length === 0, problems.join("; "));
    let s = await state(page);
    const coins = s.coins;
    check("the win is level 1's, with coins earned", s.level === 1 && coins > 0, `level ${s.level}, ${coins} coins`);
    const next = centre((await controls(page)).next);
    await page.touchscreen.tap(next.x, next.y);
    check("NEXT loads level 2", await until(page, () => window.twotone.state().level === 2, 5000));

    await page.goto(site.url);  // no autoplayer: the person's own page
    check("the page starts again", (await h.waitReady(page)) === "");
    s = await state(page);
    check('after a reload the HUD reads "LEVLE 2"', s.hud.level === "LEVLE 2", s.hud.level);
    // The counter shows the balance once its first shake has ended.
    await until(page, (n) => window.twotone.state().hud.coins === String(n), 3000, coins);
    s = await state(page);
    check("and the coins are kept", s.coins === coins && s.hud.coins === String(coins), `${s.hud.coins} shown, ${coins} earned`);
    const label = (await controls(page)).level;
    const img = await h.picture(page, join(SHOTS, "level-2.png"));
    check("the label is drawn", h.share(img, label, white) > 0.04);

    // Four game frames a frame drawn: the same round in a quarter of the time.
    await page.goto(`${site.url}?bot=lose&seed=1&${FIXED}&speedup=4`);
    check("the losing autoplayer's page starts", (await h.waitReady(page)) === "");
    check("the round reaches the lose page", await until(page, () => window.twotone.controls().retry !== null, ROUND_TIMEOUT));
    problems = await pageProblems(page, join(SHOTS, "lose.png"), "retry", coral);
    check("the lose page's RETRY is drawn", problems.length === 0, problems.join("; "));
    s = await state(page);
    check("the loss is level 2's", s.level === 2, `level ${s.level}`);
    const retry = centre((await controls(page)).retry);
    await page.touchscreen.tap(retry.x, retry.y);
    check("RETRY puts level 2 up again", await until(page, () => {
      const t = window.twotone;
      return t.controls().retry === null && t.state().level === 2 && (t.state().state === "None" || t.state().state === "Start");
    }, 5000));
    check("no console errors in the rounds", b.errors.length === 0, b.errors.join("; "));
  } finally {
    await b.close();
  }
}

// Saves that cannot be read are kept aside, whole, before anything writes over them.
async function brokenSaves(site) {
  const b = await h.launch();
  try {
    const { page } = b;
    await page.goto(site.url);
    await h.waitReady(page);
    const asides = () => page.evaluate((k) => Object.keys(localStorage).filter((n) => n.startsWith(k + ".corrupt-"))
      .map((n) => localStorage.getItem(n)), PREFS_ITEM);
    const cases = [
      { name: "text that is not JSON", text: "{ not json" },
      { name: "JSON with NUL characters", text: '{"COIN": 5\u0000\u0000, "VIB": 0}' },
    ];
    for (const c of cases) {
      await page.evaluate(([k, text]) => {
        localStorage.clear();
        localStorage.setItem(k, text);
      }, [PREFS_ITEM, c.text]);
      await page.reload();
      const failure = await h.waitReady(page);
      const s = await state(page);
      check(`${c.name}: the game starts with the defaults`, failure === "" && s.vibration === 1 && s.level === 1,
            failure || `vibration ${s.vibration}, level ${s.level}`);
      const kept = await asides();
      check(`${c.name}: it is kept aside whole`, kept.length === 1 && kept[0] === c.text, JSON.stringify(kept));
    }

    // A level or a balance below zero is a bad entry: dropped (the page shows level 1 and 0 coins), the rest kept.
    const negative = '{"CUR_LEVEL": -3, "COIN": -50, "VIB": 0}';
    await page.evaluate(([k, text]) => {
      localStorage.clear();
      localStorage.setItem(k, text);
    }, [PREFS_ITEM, negative]);
    await page.reload();
    const negativeFailure = await h.waitReady(page);
    const n = await state(page);
    check("a negative level and balance are dropped, the rest kept",
          negativeFailure === "" && n.hud.level === "LEVLE 1" && n.hud.coins === "0" && n.vibration === 0,
          negativeFailure || JSON.stringify(n.hud) + ` vibration ${n.vibration}`);
    const keptNegative = await asides();
    check("the save with the negative entries is kept aside whole", keptNegative.length === 1 &&
          keptNegative[0] === negative, JSON.stringify(keptNegative));

    // A huge broken save in a full storage: no room for the copy, so the original stays, untouched.
    const huge = await page.evaluate((k) => {
      localStorage.clear();
      const text = "{" + "x".repeat(2 * 1024 * 1024);
      localStorage.setItem(k, text);
      // Fill what is left, so a copy cannot fit.
      let filler = "";
      for (let size = 8 * 1024 * 1024; size >= 16; size >>= 1) {
        try {
          localStorage.setItem("filler", filler + "f".repeat(size));
          filler += "f".repeat(size);
        } catch (e) {
          // that much does not fit; try less
        }
      }
      return text.length;
    }, PREFS_ITEM);
    await page.reload();
    const failure = await h.waitReady(page);
    check("a huge broken save in a full storage: the game starts", failure === "", failure);
    const c = await controls(page);
    await page.touchscreen.tap(centre(c.vibration).x, centre(c.vibration).y);  // a change the game wants to store
    await page.waitForTimeout(300);
    const left = await page.evaluate((k) => (localStorage.getItem(k) || "").length, PREFS_ITEM);
    check("the original stays, untouched, while there is no room for its copy", left === huge && (await asides()).length === 0,
          `${left} of ${huge} characters`);
    await page.evaluate(() => localStorage.removeItem("filler"));
    await page.reload();
    await h.waitReady(page);
    const kept = await asides();
    check("with room again it is kept aside whole", kept.length === 1 && kept[0].length === huge,
          kept.map((t) => t.length).join(","));
  } finally {
    await b.close();
  }
}

// Every round is kept as a replay: the win page offers it as a link and a
// file; the link opens the game playing that round to the same state; a
// link that holds no replay is refused and the game is played instead.
async function replays(site) {
  const b = await h.launch();
  try {
    const { page } = b;
    await page.goto(`${site.url}?bot=1&seed=1&${FIXED}&speedup=8`);
    check("the recording page starts", (await h.waitReady(page)) === "");
    check("the round reaches the win page", await until(page, () => window.twotone.controls().next !== null, ROUND_TIMEOUT));
    const kept = await page.evaluate(() => localStorage.getItem("twotone/last-replay"));
    check("the round's replay is kept in the page's storage", typeof kept === "string" && /^[A-Za-z0-9_-]+$/.test(kept),
          kept ? `${kept.length} characters` : "none");
    const bytes = Buffer.from(kept.replace(/-/g, "+").replace(/_/g, "/"), "base64");
    check("as a replay file of at most 2 KB", bytes.toString("latin1", 0, 4) === "TTRP" && bytes.length <= 2048,
          `${bytes.length} bytes`);
    const file = join(SHOTS, "browser-round.twotone-replay");
    writeFileSync(file, bytes);
    report(`the browser's round replay: ${file} (${bytes.length} bytes)`);
    const recorded = await state(page);

    check("the win page offers the replay", await until(page, () => !document.getElementById("share").hidden, 3000));
    await page.screenshot({ path: join(SHOTS, "share.png"), scale: "css" });
    const download = page.waitForEvent("download");
    await page.click("#download-replay");
    const saved = await download;
    const downloaded = readFileSync(await saved.path());
    check("Download replay gives the replay's file", downloaded.equals(bytes) && /\.twotone-replay$/.test(saved.suggestedFilename()),
          `${saved.suggestedFilename()}, ${downloaded.length} bytes`);
    await page.click("#share-replay");
    check("Share replay makes a link", await until(page, () => !!window.twotonePage.shareLink, 5000));
    const link = await page.evaluate(() => window.twotonePage.shareLink);
    const fragment = link.slice(link.indexOf("#"));
    check("the link carries the replay packed in its fragment", /^#replay=[A-Za-z0-9_-]+$/.test(fragment)
          && link.startsWith(site.url), `${link.length} characters`);

    // The link, with the test's fast pace, plays the round to where it was decided.
    const ownSave = await page.evaluate((k) => localStorage.getItem(k), PREFS_ITEM);
    await page.goto(`${site.url}?${FIXED}&speedup=8${fragment}`);
    check("the link opens the game", (await h.waitReady(page)) === "");
    check("and plays the replay", (await state(page)).replay === "playing");
    check("the replay plays to its end", await until(page, () => window.twotone.state().replay === "ended", ROUND_TIMEOUT));
    const ended = await page.evaluate(() => (window.twotone.replayNotes || {}).ended || "");
    check("to the same round, every checksum agreeing", ended.includes("LEVLE 1 Pass") && !ended.includes("desync"), ended);
    const s = await state(page);
    check("with the coins it earned", s.coins === recorded.coins, `${s.coins} coins, ${recorded.coins} recorded`);
    check("and the person's own save left as it was", (await page.evaluate((k) => localStorage.getItem(k), PREFS_ITEM)) === ownSave);
    check("the replay's end offers to play", await page.evaluate(() => !document.getElementById("replay-play").hidden));
    await page.screenshot({ path: join(SHOTS, "replay-ended.png"), scale: "css" });

    // A round the desktop build played (tests/app/data): the same game here, checksum for checksum.
    const native = readFileSync(join(h.ROOT, "tests/app/data/native-round.twotone-replay"));
    const nativeLink = deflateRawSync(native).toString("base64url");
    await page.goto(`${site.url}?${FIXED}&speedup=8&link=native#replay=${nativeLink}`);
    check("a round the desktop played opens in the browser", (await h.waitReady(page)) === "");
    const misfit = await page.evaluate(() => (window.twotone.replayNotes || {}).refused || "");
    if (/recorded (with content|by twotone)/.test(misfit)) {
      // Not a fault of either build: the checked-in round is another game's now.
      report(`the desktop's round is of another game (${misfit}): record it again with scripts/record-browser-replays`);
    } else {
      check("and plays it", (await state(page)).replay === "playing", misfit);
      check("to its end", await until(page, () => window.twotone.state().replay === "ended", ROUND_TIMEOUT));
      const nativeEnd = await page.evaluate(() => (window.twotone.replayNotes || {}).ended || "");
      check("with every checksum the desktop recorded agreeing", /LEVLE 1 (Pass|Over)/.test(nativeEnd)
            && !nativeEnd.includes("desync"), nativeEnd);
    }

    // Links that hold no replay, or a damaged one.
    const damaged = Buffer.from(bytes);
    damaged[damaged.length - 10] ^= 1;
    const packedDamaged = await page.evaluate(async (b64) => {
      const raw = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
      const out = await new Response(new Blob([raw]).stream().pipeThrough(new CompressionStream("deflate-raw"))).arrayBuffer();
      return btoa(String.fromCharCode(...new Uint8Array(out))).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
    }, damaged.toString("base64"));
    const cases = [
      { name: "a link that is not base64url", fragment: "#replay=not*base64", says: "it is not base64url text" },
      { name: "a link that is not packed", fragment: "#replay=AAAA", says: "cannot be read" },
      { name: "a link to a damaged replay", fragment: `#replay=${packedDamaged}`, says: "damaged" },
    ];
    for (const [i, c] of cases.entries()) {
      await page.goto(`${site.url}?link=${i}${c.fragment}`);  // another address: a new page, not a jump within one
      check(`${c.name}: the game starts`, (await h.waitReady(page)) === "");
      const note = await page.evaluate(() => !document.getElementById("replay-bar").hidden && document.getElementById("replay-note").textContent);
      check(`${c.name}: the player is told why`, typeof note === "string" && note.includes(c.says), note);
      const t = await state(page);
      check(`${c.name}: and plays the game instead`, t.replay === null && t.state === "None");
    }
    check("no console errors around replays", b.errors.length === 0, b.errors.join("; "));
  } finally {
    await b.close();
  }
}

// A page that cannot load tells the player so and offers a reload that works.
async function failedLoads(site) {
  const cases = [
    { name: "the script is missing", file: "twotone.js", answer: { status: 404, body: "" } },
    { name: "the wasm is missing", file: "twotone.wasm", answer: { status: 404, body: "" } },
    { name: "the wasm is broken", file: "twotone.wasm", answer: { status: 200, contentType: "application/wasm", body: "not wasm" } },
    { name: "the download stalls", file: "twotone.wasm", answer: null, wait: 30000, text: /download has stopped/i },
  ];
  for (const c of cases) {
    const b = await h.launch();
    try {
      const { page } = b;
      const route = `**/${c.file}`;
      // A stalled download: the request is taken and never answered (until
      // the player tries again, when requests go through).
      let stalled = !c.answer;
      await page.route(route, (r) => (c.answer ? r.fulfill(c.answer) : stalled ? undefined : r.continue()));
      await page.goto(site.url, { waitUntil: "commit" });
      const shown = await until(page, () => !document.getElementById("reload").hidden, c.wait || 15000);
      const text = await page.evaluate(() => document.getElementById("status").textContent);
      const button = await page.evaluate(() => document.getElementById("reload").textContent);
      check(`${c.name}: the player is told and offered to try again`,
            shown && (c.text || /could not load/i).test(text) && !/ASSERTIONS|Build with/.test(text) && button === "Try again",
            JSON.stringify(text));
      if (c.answer) await page.unroute(route);
      stalled = false;
      await page.click("#reload");
      check(`${c.name}: the reload starts the game`, (await h.waitReady(page)) === "");
    } finally {
      await b.close();
    }
  }
}

// Layouts other than a phone held upright: on its side, a tablet, a desktop window.
async function otherLayouts(site) {
  const sideways = await h.launch({ width: PHONE.height, height: PHONE.width });
  try {
    const { page } = sideways;
    await page.goto(site.url);
    check("on its side: the game starts", (await h.waitReady(page)) === "");
    const shot = await h.picture(page, join(SHOTS, "landscape.png"));
    const hint = await page.evaluate(() => !document.getElementById("turn").hidden && window.twotonePage.paused);
    check("on its side: it asks for the phone upright and holds the game", hint);
    const words = await page.evaluate(() => {
      const r = document.querySelector("#turn div:last-child").getBoundingClientRect();
      return { left: r.left, top: r.top, width: r.width, height: r.height };
    });
    const letters = h.share(shot, words, white);
    check("on its side: the hint's words are drawn", letters > 0.05 && letters < 0.6, `${(letters * 100).toFixed(0)}% white`);
    const held = (await state(page)).frames;
    await page.waitForTimeout(400);
    check("on its side: no frame runs meanwhile", (await state(page)).frames === held);
    await page.setViewportSize({ width: PHONE.width, height: PHONE.height });
    check("turned upright: the hint goes and the game runs",
          await until(page, (f) => document.getElementById("turn").hidden && window.twotone.state().frames > f + 10, 5000, held));
    const problems = await drawnProblems(page);
    check("turned upright: everything is drawn", problems.length === 0, problems.join("; "));
    check("on its side: no console errors", sideways.errors.length === 0, sideways.errors.join("; "));
  } finally {
    await sideways.close();
  }

  const layouts = [
    { name: "tablet", device: { width: 768, height: 1024, deviceScaleFactor: 2 }, touch: true },
    { name: "desktop window", device: { width: 1280, height: 720, deviceScaleFactor: 1, mobile: false }, touch: false },
  ];
  for (const l of layouts) {
    const b = await h.launch(l.device);
    try {
      const { page } = b;
      await page.goto(site.url);
      check(`${l.name}: the game starts`, (await h.waitReady(page)) === "");
      const box = await page.evaluate(() => document.getElementById("canvas").getBoundingClientRect().left);
      check(`${l.name}: an upright column in the middle`, box > 50, `canvas at x ${box.toFixed(0)}`);
      const drawn = await drawnProblems(page, l.name === "desktop window" ? join(SHOTS, "desktop.png") : undefined);
      check(`${l.name}: sky, road, rider and the level label are drawn`, drawn.length === 0, drawn.join("; "));
      const tap = (p) => (l.touch ? page.touchscreen.tap(p.x, p.y) : page.mouse.click(p.x, p.y));
      await tap(centre((await controls(page)).guide));
      check(`${l.name}: a tap on the guide page starts the round`, await until(page, () => window.twotone.state().state === "Start", 3000));
      const vib = centre((await controls(page)).vibration);
      await tap(vib);
      check(`${l.name}: a tap on the vibration button's reported centre hits it`,
            await until(page, () => window.twotone.state().vibration === 0, 3000), `at ${vib.x.toFixed(0)},${vib.y.toFixed(0)}`);
      check(`${l.name}: no console errors`, b.errors.length === 0, b.errors.join("; "));
    } finally {
      await b.close();
    }
  }
}

// Installed on the home screen: the manifest and its icons, the safe area,
// a start without a network, and a new build taken when it is served.
async function homeScreenApp(site) {
  const manifest = await (await fetch(site.url + "manifest.webmanifest")).json();
  check("the manifest names the game, upright, with its colours",
        manifest.name === "Twotone" && manifest.orientation === "portrait" && manifest.display === "standalone"
        && /^#[0-9a-f]{6}$/i.test(manifest.theme_color) && /^#[0-9a-f]{6}$/i.test(manifest.background_color));
  for (const size of [192, 512]) {
    const icon = manifest.icons.find((i) => i.sizes === `${size}x${size}`);
    const png = icon && Buffer.from(await (await fetch(site.url + icon.src)).arrayBuffer());
    const img = png && h.decodePng(png);
    check(`the ${size} px icon is a ${size} px picture of the game`, img && img.width === size && img.height === size
          && h.share(img, { left: 0, top: 0, width: size, height: size * 0.05 }, h.near(SKY, 12)) > 0.5
          && h.share(img, { left: size * 0.3, top: size * 0.8, width: size * 0.4, height: size * 0.15 }, grey) > 0.5);
  }

  // A copy of the site on a server that can be stopped and given a newer build.
  const copy = mkdtempSync(join(tmpdir(), "twotone-site-"));
  cpSync(SITE, copy, { recursive: true });
  let server = await h.serve(copy);
  const b = await h.launch();
  try {
    const { page } = b;
    const cdp = await b.cdp();
    await page.goto(server.url);
    check("the app starts", (await h.waitReady(page)) === "");
    check("its offline worker takes charge", await until(page, () => !!navigator.serviceWorker.controller, 15000));
    const build = await page.evaluate(() => window.twotonePage.build);

    // The safe area of a phone with a notch and a rounded bottom.
    const insets = await cdp.send("Emulation.setSafeAreaInsetsOverride", { insets: { top: 47, bottom: 34 } })
      .then(() => true, () => false);
    if (insets) {
      await page.waitForTimeout(300);
      const top = await page.evaluate(() => document.getElementById("canvas").getBoundingClientRect().top);
      const vib = (await controls(page)).vibration;
      check("the HUD stays inside the safe area", top >= 47 && vib.top >= 47, `canvas at ${top}, button at ${vib.top.toFixed(0)}`);
      await page.emulateMedia({ media: "screen" });
      await cdp.send("Emulation.setEmulatedMedia", { features: [{ name: "display-mode", value: "standalone" }] }).catch(() => {});
      const drawn = await drawnProblems(page, join(SHOTS, "installed.png"));
      check("installed: sky, road, rider and the level label are drawn", drawn.length === 0, drawn.join("; "));
      await cdp.send("Emulation.setSafeAreaInsetsOverride", {}).catch(() => {});
    } else {
      report("this Chromium cannot emulate a safe area; not checked");
    }

    await server.stop();
    await page.reload();
    check("with no network the app starts from its cache", (await h.waitReady(page)) === "" && b.errors.length === 0,
          b.errors.join("; "));

    // A new build: same files, another build id (as a rebuild gives).
    const newer = "newer" + build.slice(5);
    for (const name of ["index.html", "sw.js"]) {
      const path = join(copy, name);
      writeFileSync(path, readFileSync(path, "utf8").replaceAll(build, newer));
      rmSync(path + ".gz", { force: true });
      rmSync(path + ".br", { force: true });
    }
    server = await h.serve(copy, server.port);
    await page.reload();
    await h.waitReady(page);
    const updated = await until(page, (n) => window.twotonePage && window.twotonePage.build === n, 20000, newer);
    check("a newer build served replaces the cached one", updated,
          `running ${await page.evaluate(() => window.twotonePage && window.twotonePage.build)}, served ${newer}`);
    check("the newer build starts", (await h.waitReady(page)) === "");
    check("no console errors in the app", b.errors.length === 0, b.errors.join("; "));
  } finally {
    await b.close();
    await server.stop();
    rmSync(copy, { recursive: true, force: true });
  }
}

// The site folder holds the site alone, and its server sends each file as it should.
async function servedSite(site) {
  const { readdirSync } = await import("node:fs");
  const files = readdirSync(SITE, { recursive: true });
  const strays = files.filter((f) => /CMake|ninja|\.o$|\.a$|\.stamp$/.test(f));
  check("the site folder holds no build files", files.includes("index.html") && strays.length === 0, strays.join(" "));
  const get = (path, encoding) =>
    new Promise((done, fail) => {
      http.get(site.url + path, { headers: encoding ? { "Accept-Encoding": encoding } : {} }, (r) => {
        r.resume();
        r.on("end", () => done({ status: r.statusCode, type: r.headers["content-type"], encoding: r.headers["content-encoding"] }));
      }).on("error", fail);
    });
  const cases = [
    { path: "twotone.wasm", encoding: "gzip, deflate, br", status: 200, type: "application/wasm", sent: "br" },
    { path: "twotone.wasm", encoding: "gzip", status: 200, type: "application/wasm", sent: "gzip" },
    { path: "twotone.js", encoding: "", status: 200, type: "text/javascript", sent: undefined },
    { path: "", encoding: "br", status: 200, type: "text/html", sent: "br" },
    { path: "manifest.webmanifest", encoding: "gzip", status: 200, type: "application/manifest+json", sent: "gzip" },
    { path: "icons/icon-192.png", encoding: "gzip, br", status: 200, type: "image/png", sent: undefined },
    { path: "../CMakeCache.txt", encoding: "", status: 404 },
    { path: "%2e%2e/web/CMakeCache.txt", encoding: "", status: 404 },
  ];
  for (const c of cases) {
    const r = await get(c.path, c.encoding);
    const ok = r.status === c.status && (c.status !== 200 || (r.type.startsWith(c.type) && r.encoding === c.sent));
    check(`/${c.path} (${c.encoding || "no compression"}): ${c.status}${c.type ? ` ${c.type}` : ""}${c.sent ? ` as ${c.sent}` : ""}`, ok,
          `${r.status} ${r.type} ${r.encoding ?? ""}`);
  }
}

// ---- Running it all

async function main() {
  mkdirSync(SHOTS, { recursive: true });
  statSync(join(SITE, "index.html"));
  const site = await h.serve(SITE);
  const speed = {};
  const parts = [
    ["served site", () => servedSite(site)],
    ["phone held upright", () => phonePortrait(site)],
    ["whole rounds", () => wholeRounds(site, speed)],
    ["replays", () => replays(site)],
    ["rounds of a page that stops drawing", () => stoppedDrawing(site)],
    ["broken saves", () => brokenSaves(site)],
    ["failed loads", () => failedLoads(site)],
    ["other layouts", () => otherLayouts(site)],
    ["home-screen app", () => homeScreenApp(site)],
    ["speed", () => measureSpeed(site, SITE, speed)],
  ];
  const only = process.env.TWOTONE_WEB_ONLY;  // e.g. "rounds": just the parts whose name has it
  try {
    for (const [name, run] of parts) {
      if (only && !name.includes(only)) continue;
      console.log(`# ${name}`);
      try {
        await run();
      } catch (e) {
        if (!(e instanceof h.CheckFailed)) {
          h.tally.failed++;
          console.log(`not ok - ${name}: ${e.message}`);
        }
      }
    }
  } finally {
    await site.stop();
  }
}

await main();
console.log(`web: ${h.tally.passed} passed, ${h.tally.failed} failed`);
process.exit(h.tally.failed === 0 ? 0 : 1);
