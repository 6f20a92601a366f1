// The page around the game: the loading screen (with how much of the game
// has arrived), a plain message and a reload button when it cannot start or
// its download stalls, the "turn your phone" hint, the offline cache, and
// sound that starts with the first touch (browsers hold an audio context made
// before the person has interacted with the page silent, with a warning, and
// a touch's start does not count).
"use strict";

// What other scripts (and browser tests) may read: the build, when the first
// frame came, whether the game is held still, whether a new build is waiting.
window.twotonePage = {
  build: document.body.dataset.build,
  firstFrameMs: null,
  paused: false,
  contextLost: false,
  updateReady: false,
  failure: null,
};

(function trackAudioContexts() {
  var Native = window.AudioContext || window.webkitAudioContext;
  var contexts = [];
  if (Native) {
    var Tracked = function (options) {
      var context = options === undefined ? new Native() : new Native(options);
      contexts.push(context);
      return context;
    };
    Tracked.prototype = Native.prototype;
    window.AudioContext = Tracked;
    if (window.webkitAudioContext) window.webkitAudioContext = Tracked;
  }
  function resume() {
    if (window.twotonePage.paused || window.twotonePage.contextLost) return;
    // The game makes its audio context here, inside the tap, the first time.
    if (window.twotoneStartSound) window.twotoneStartSound();
    contexts.forEach(function (c) {
      if (c.state === "suspended") c.resume();
    });
  }
  ["touchend", "pointerup", "mousedown", "keydown", "click"].forEach(function (type) {
    document.addEventListener(type, resume, true);
  });
  // The game stops while its tab is hidden, the phone is on its side or the
  // WebGL context is lost; its music should too.
  function follow() {
    var quiet = document.hidden || window.twotonePage.paused || window.twotonePage.contextLost;
    contexts.forEach(function (c) {
      if (quiet && c.state === "running") c.suspend();
      else if (!quiet && c.state === "suspended") c.resume();
    });
  }
  document.addEventListener("visibilitychange", follow);
  window.addEventListener("twotone-paused", follow);
  var canvas = document.getElementById("canvas");
  canvas.addEventListener("webglcontextlost", function () {
    window.twotonePage.contextLost = true;
    follow();
  });
  canvas.addEventListener("webglcontextrestored", function () {
    window.twotonePage.contextLost = false;
    follow();
  });
  window.twotoneAudioContexts = contexts;
})();

// Replays. A link to the page may carry one in its fragment ("#replay="
// and the file, deflated, in base64url): the page unpacks it before the
// game starts, and the game plays it instead of a person. While the win or
// the lose page is up, the page offers the last round's replay, which the
// game keeps in the page's storage: a link that plays it, and the file.
var twotoneReplays = (function replays() {
  var ITEM = "twotone/last-replay";
  var MAX_BYTES = 4 << 20;  // no replay is bigger; a link that unpacks past it is no replay
  var ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  window.twotonePage.replay = null;
  window.twotonePage.shareLink = null;

  function toText(bytes) {
    var out = "", bits = 0, count = 0;
    for (var i = 0; i < bytes.length; i++) {
      bits = ((bits << 8) | bytes[i]) & 0xffff;
      count += 8;
      while (count >= 6) {
        count -= 6;
        out += ALPHABET[(bits >> count) & 63];
      }
    }
    if (count > 0) out += ALPHABET[(bits << (6 - count)) & 63];
    return out;
  }
  function toBytes(text) {
    if (text.length % 4 === 1) return null;
    var out = new Uint8Array(Math.floor((text.length * 6) / 8)), bits = 0, count = 0, n = 0;
    for (var i = 0; i < text.length; i++) {
      var v = ALPHABET.indexOf(text[i]);
      if (v < 0) return null;
      bits = ((bits << 6) | v) & 0xffff;
      count += 6;
      if (count >= 8) {
        count -= 8;
        out[n++] = (bits >> count) & 255;
      }
    }
    return out;
  }
  // What a stream of bytes gives, refused past MAX_BYTES (a tiny link may inflate to gigabytes).
  function gather(stream) {
    var reader = stream.getReader(), parts = [], size = 0;
    function next() {
      return reader.read().then(function (part) {
        if (part.done) {
          var all = new Uint8Array(size), at = 0;
          parts.forEach(function (p) { all.set(p, at); at += p.length; });
          return all;
        }
        size += part.value.length;
        if (size > MAX_BYTES) {
          reader.cancel();
          throw new Error("it unpacks to more than a replay holds");
        }
        parts.push(part.value);
        return next();
      });
    }
    return next();
  }
  function through(bytes, transform) {
    return gather(new Blob([bytes]).stream().pipeThrough(transform));
  }

  // ---- A page opened with a replay
  var ready = Promise.resolve();
  var link = /^#replay=(.*)$/.exec(window.location.hash);
  if (link) {
    var packed = toBytes(link[1]);
    ready = (packed && typeof DecompressionStream !== "undefined"
      ? through(packed, new DecompressionStream("deflate-raw"))
      : Promise.reject(new Error(packed ? "this browser cannot unpack it" : "it is not base64url text")))
      .then(function (bytes) {
        window.twotonePage.replay = toText(bytes);
      })
      .catch(function (e) {
        refused("the link's replay cannot be read: " + e.message);
      });
  }

  var bar = document.getElementById("replay-bar");
  var note = document.getElementById("replay-note");
  var play = document.getElementById("replay-play");
  var close = document.getElementById("replay-close");
  function show(text, button) {
    note.textContent = text;
    play.hidden = button !== play;
    close.hidden = button !== close;
    bar.hidden = false;
  }
  function refused(why) {
    console.warn("twotone: replay refused: " + why);
    show("This replay cannot be played (" + why + "). The game is yours to play.", close);
  }
  window.addEventListener("twotone-replay-refused", function (e) {
    show("This replay cannot be played (" + e.detail + "). The game is yours to play.", close);
  });
  window.addEventListener("twotone-ready", function () {
    if (window.twotone.state().replay === "playing") show("Replay", null);
  });
  window.addEventListener("twotone-replay-ended", function () {
    show("Replay over", play);
  });
  play.addEventListener("click", function () {
    window.location.href = window.location.pathname + window.location.search;  // the same page, without the replay
  });
  close.addEventListener("click", function () {
    bar.hidden = true;
  });

  // ---- Sharing the last round's
  var share = document.getElementById("share");
  var shareButton = document.getElementById("share-replay");
  var shown = document.getElementById("share-link");
  function kept() {
    try {
      var text = window.localStorage.getItem(ITEM);
      return text ? toBytes(text) : null;
    } catch (e) {
      return null;  // storage switched off
    }
  }
  setInterval(function () {
    var t = window.twotone;
    var pageUp = false;
    if (t && t.ready && t.state().replay === null) {
      var c = t.controls();
      pageUp = !!(c.next || c.retry);
    }
    if (pageUp && share.hidden && kept()) {
      shown.textContent = "";
      shareButton.hidden = typeof CompressionStream === "undefined";
    }
    share.hidden = !pageUp || !kept();
  }, 250);
  shareButton.addEventListener("click", function () {
    var bytes = kept();
    if (!bytes) return;
    through(bytes, new CompressionStream("deflate-raw")).then(function (packed) {
      var url = window.location.origin + window.location.pathname + "#replay=" + toText(packed);
      window.twotonePage.shareLink = url;
      shown.textContent = url;
      if (navigator.share) return navigator.share({ title: "Twotone replay", url: url }).catch(function () {});
      if (navigator.clipboard && navigator.clipboard.writeText)
        return navigator.clipboard.writeText(url).then(function () {
          shown.textContent = "Link copied: " + url;
        }, function () {});
    });
  });
  document.getElementById("download-replay").addEventListener("click", function () {
    var bytes = kept();
    if (!bytes) return;
    var level = window.twotone && window.twotone.ready ? window.twotone.state().level : 0;
    var a = document.createElement("a");
    a.href = URL.createObjectURL(new Blob([bytes], { type: "application/octet-stream" }));
    a.download = "twotone-level-" + level + ".twotone-replay";
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(function () { URL.revokeObjectURL(a.href); }, 1000);
  });

  return { ready: ready };
})();

(function loadGame() {
  var loading = document.getElementById("loading");
  var status = document.getElementById("status");
  var progress = document.getElementById("progress");
  var reload = document.getElementById("reload");
  var wasmBytes = Number(document.body.dataset.wasmBytes) || 0;

  // The person sees what happened and what to do; the details go to the console.
  function fail(text, detail) {
    if (window.twotonePage.failure) return;
    if (stallTimer !== null) clearTimeout(stallTimer);
    window.twotonePage.failure = text;
    if (detail) console.error("twotone: " + detail);
    loading.classList.remove("hidden");
    loading.classList.add("failed");
    status.textContent = text;
    reload.hidden = false;
  }
  reload.addEventListener("click", function () {
    window.location.reload();
  });
  var CANNOT_LOAD = "Twotone could not load.\nCheck your connection, then try again.";
  var STALLED = "The download has stopped.\nCheck your connection, then try again.";
  // How long the download may go without a byte before the person is told.
  var STALL_MS = 15000;
  var stallTimer = null;
  // Each sign of life (a part of the download, the script) puts the deadline back.
  function alive() {
    if (stallTimer !== null) clearTimeout(stallTimer);
    stallTimer = setTimeout(function () {
      fail(STALLED, "no part of the download came for " + STALL_MS / 1000 + " s");
    }, STALL_MS);
  }
  function arrived() {
    if (stallTimer !== null) clearTimeout(stallTimer);
    stallTimer = null;
  }

  window.addEventListener("twotone-ready", function () {
    window.twotonePage.firstFrameMs = performance.now();
    loading.classList.add("hidden");
  });
  window.addEventListener("twotone-failed", function (e) {
    fail("Twotone cannot start here:\n" + e.detail);
  });
  window.addEventListener("error", function (e) {
    if (!window.twotone || !window.twotone.ready) fail(CANNOT_LOAD, e.message || "a script failed");
  });

  function showProgress(received) {
    var total = Math.max(wasmBytes, received, 1);
    var kb = function (n) { return Math.round(n / 1024); };
    progress.style.width = Math.min(100, (100 * received) / total).toFixed(1) + "%";
    status.textContent = "Loading… " + kb(received) + " of " + kb(total) + " KB";
  }

  // The wasm holds the game and its content. Counting its bytes as they
  // arrive (after any decompression, which is what the build's size is) is
  // the loading screen's progress; the browser still compiles it as it streams.
  function counted(response) {
    if (!response.body || typeof ReadableStream === "undefined") return response;
    var reader = response.body.getReader();
    var received = 0;
    var stream = new ReadableStream({
      pull: function (controller) {
        return reader.read().then(function (part) {
          if (part.done) {
            alive();
            controller.close();
            return;
          }
          received += part.value.byteLength;
          alive();
          showProgress(received);
          controller.enqueue(part.value);
        });
      },
    });
    return new Response(stream, { headers: { "Content-Type": "application/wasm" } });
  }

  alive();
  var wasm = fetch("twotone.wasm", { credentials: "same-origin" }).then(function (response) {
    if (!response.ok) throw new Error("twotone.wasm: HTTP " + response.status);
    alive();
    return response;
  });
  wasm.catch(function (e) {
    fail(CANNOT_LOAD, String(e));
  });

  window.Module = {
    instantiateWasm: function (imports, receive) {
      wasm
        .then(function (response) {
          var body = counted(response);
          if (WebAssembly.instantiateStreaming) return WebAssembly.instantiateStreaming(body, imports);
          return body.arrayBuffer().then(function (bytes) { return WebAssembly.instantiate(bytes, imports); });
        })
        .then(function (result) {
          arrived();  // what comes now is the game starting, not the network
          status.textContent = "Starting…";
          receive(result.instance, result.module);
        })
        .catch(function (e) {
          fail(CANNOT_LOAD, "twotone.wasm: " + e);
        });
      return {};  // the exports come later, through receive
    },
    onAbort: function (what) {
      fail("Twotone stopped.\nReload to play again.", "stopped: " + what);
    },
  };
  showProgress(0);

  // The first WebGL context of a page starts the browser's GPU side, the
  // slowest step of all (half a second with software WebGL), and blocks the
  // page meanwhile. A worker's offscreen context starts it instead, beside
  // the download; the game's own context then comes at once.
  if (typeof Worker !== "undefined" && typeof OffscreenCanvas !== "undefined" && typeof Blob !== "undefined") {
    try {
      var warm = "try { new OffscreenCanvas(1, 1).getContext('webgl2'); } catch (e) {} postMessage(0);";
      var url = URL.createObjectURL(new Blob([warm], { type: "text/javascript" }));
      var worker = new Worker(url);
      worker.onmessage = worker.onerror = function () {
        worker.terminate();
        URL.revokeObjectURL(url);
      };
    } catch (e) {
      // no head start: the game's context starts the GPU side itself
    }
  }

  var script = document.createElement("script");
  script.src = "twotone.js";
  script.async = true;
  script.onload = alive;
  script.onerror = function () {
    fail(CANNOT_LOAD, "twotone.js did not load");
  };
  // A replay in the address is unpacked first: the game reads it as it starts.
  twotoneReplays.ready.then(function () {
    document.body.appendChild(script);
  });
})();

// A phone on its side would get a strip of game too narrow to play: ask for
// it upright instead, and hold the game still meanwhile. Wider screens
// (tablets, desktops) keep the upright column in their middle.
(function askForUpright() {
  var sideways = window.matchMedia("(orientation: landscape) and (max-height: 540px) and (pointer: coarse)");
  var turn = document.getElementById("turn");
  function follow() {
    var paused = sideways.matches;
    if (paused === window.twotonePage.paused) return;
    window.twotonePage.paused = paused;
    turn.hidden = !paused;
    document.body.classList.toggle("sideways", paused);
    window.dispatchEvent(new Event("twotone-paused"));
  }
  if (sideways.addEventListener) sideways.addEventListener("change", follow);
  else sideways.addListener(follow);
  window.addEventListener("resize", follow);
  follow();
})();

// The offline cache. A worker of a newer build takes over while an older
// page runs; the page then reloads at the next guide page, where no round
// is lost by it.
(function keepOffline() {
  if (!("serviceWorker" in navigator) || !window.isSecureContext) return;
  var hadWorker = !!navigator.serviceWorker.controller;
  navigator.serviceWorker.addEventListener("controllerchange", function () {
    if (!hadWorker) {
      hadWorker = true;
      return;
    }
    window.twotonePage.updateReady = true;
    var waiting = setInterval(function () {
      var t = window.twotone;
      var idle = !t || !t.ready || (t.state().state === "None" && t.controls().guide !== null);
      if (!idle) return;
      clearInterval(waiting);
      window.location.reload();
    }, 500);
  });
  window.addEventListener("load", function () {
    navigator.serviceWorker.register("sw.js", { updateViaCache: "none" }).catch(function (e) {
      console.warn("twotone: no offline cache: " + e);
    });
  });
})();
