// The page around the game: the status line until the game is up, and sound
// that starts with the first touch (browsers keep audio suspended until the
// person has interacted with the page, and a touch's start does not count).
"use strict";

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
    contexts.forEach(function (c) {
      if (c.state === "suspended") c.resume();
    });
  }
  ["touchend", "pointerup", "mousedown", "keydown", "click"].forEach(function (type) {
    document.addEventListener(type, resume, true);
  });
  // The game stops while its tab is hidden; its music should too.
  document.addEventListener("visibilitychange", function () {
    contexts.forEach(function (c) {
      if (document.hidden && c.state === "running") c.suspend();
      else if (!document.hidden && c.state === "suspended") c.resume();
    });
  });
  window.twotoneAudioContexts = contexts;
})();

(function showStatus() {
  var status = document.getElementById("status");
  function show(text) {
    status.textContent = text;
    status.classList.remove("hidden");
  }
  window.addEventListener("twotone-ready", function () {
    status.classList.add("hidden");
  });
  window.addEventListener("twotone-failed", function (e) {
    show("Twotone cannot start here:\n" + e.detail);
  });
  window.Module = {
    onAbort: function (what) {
      show("Twotone stopped: " + what);
    },
  };
})();
