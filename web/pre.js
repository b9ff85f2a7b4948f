// The page's side of the game, run before the program starts: the command line from the address,
// the player's folder kept in IndexedDB, tilt from the device's orientation, the back button, the
// report and the state the page shows and its tests read.
(function () {
  var params = new URLSearchParams(window.location.search);
  // ?autopilot, ?autopilot=human, ?level=2, ?chapter=1, ?verbose, ?offline, ?seed=3
  var args = [];
  params.forEach(function (value, key) {
    if (key === "autopilot") args.push(value ? "--autopilot=" + value : "--autopilot");
    else if (["level", "chapter", "seed"].indexOf(key) >= 0) args.push("--" + key, value);
    else if (["verbose", "offline"].indexOf(key) >= 0) args.push("--" + key);
  });
  Module["arguments"] = args;

  // The player's folder: an IndexedDB file system, filled from the database before main runs.
  var SAVE_DIR = "/save";
  var storage = { begun: 0, ended: 0, error: "", running: false, again: false };
  Module["crStorage"] = storage;
  function runFlush() {
    storage.running = true;
    storage.again = false;
    var number = ++storage.begun;
    FS.syncfs(false, function (err) {
      storage.error = err ? "the browser's storage refused the save (" + err + ")" : "";
      if (err) console.warn("Clear Round: saving to IndexedDB failed: " + err);
      storage.ended = number;
      storage.running = false;
      if (storage.again) runFlush();
    });
  }
  Module["crFlush"] = function () {
    if (storage.running) storage.again = true;
    else runFlush();
  };
  Module["preRun"] = Module["preRun"] || [];
  Module["preRun"].push(function () {
    ENV["CLEARROUND_DATA_DIR"] = SAVE_DIR;
    ENV["CLEARROUND_GAME_DATA"] = "/data";
    ENV["CLEARROUND_PLAYER"] = "Player";
    if (params.get("quality") !== null) ENV["CLEARROUND_QUALITY"] = params.get("quality");
    // The version check asks the server the page came from (web.sh serves get_version.php beside
    // the page), unless the address names another.
    var here = window.location.origin + window.location.pathname.replace(/\/[^\/]*$/, "");
    ENV["CLEARROUND_VERSION_SERVER"] = params.get("versionServer") || here;
    if (params.get("board")) ENV["CLEARROUND_BOARD"] = params.get("board");
    FS.mkdir(SAVE_DIR);
    FS.mount(IDBFS, {}, SAVE_DIR);
    addRunDependency("clearround-save");
    FS.syncfs(true, function (err) {
      if (err) console.warn("Clear Round: the saved game could not be read from IndexedDB: " + err);
      removeRunDependency("clearround-save");
    });
  });
  // Leaving the page (or hiding it) copies what is in memory once more.
  document.addEventListener("visibilitychange", function () {
    if (document.visibilityState === "hidden" && typeof FS !== "undefined") Module["crFlush"]();
  });

  // Tilt: the latest angles of the device's orientation.
  Module["crOrientation"] = null;
  window.addEventListener("deviceorientation", function (e) {
    if (e.beta === null || e.gamma === null) return;
    Module["crOrientation"] = { beta: e.beta, gamma: e.gamma };
  });

  var page = (window.clearRound = window.clearRound || {});
  page.stopped = false;

  // The browser's back button goes back a panel: the page keeps one entry of its own in the
  // history and puts it back after each press.
  Module["crBackPresses"] = 0;
  history.pushState({ clearRound: true }, "");
  window.addEventListener("popstate", function () {
    // Once the game has stopped, back is the browser's own: the next press leaves the page.
    if (page.stopped) return;
    Module["crBackPresses"]++;
    history.pushState({ clearRound: true }, "");
  });

  page.state = {};
  page.report = "";
  Module["crSetReport"] = function (text) {
    page.report = text;
    var el = document.getElementById("report");
    if (el) el.textContent = text;
  };
  Module["crSetState"] = function (json) {
    page.state = JSON.parse(json);
  };
  Module["crFirstFrame"] = function () {
    page.firstFrameMs = performance.now();
    var el = document.getElementById("loading");
    if (el) el.style.display = "none";
  };
  // The game has quit (a page cannot close its tab): the sound stops, what is in memory goes to
  // IndexedDB once more, and only then does the page say the game has stopped and offer to start
  // it again, so that closing the tab at that point loses nothing.
  Module["crStop"] = function (why) {
    page.stopped = true;
    var audio = Module["SDL2"] && Module["SDL2"].audioContext;
    if (audio && audio.state === "running") audio.suspend();
    Module["crFlush"]();
    (function shown() {
      if (storage.running || storage.again) return setTimeout(shown, 50);
      var reason = why || storage.error;
      var text = "Clear Round has stopped. " +
        (reason ? "Your last progress could not be kept: " + reason + "." : "Your progress is saved in this browser.");
      var el = document.getElementById("stopped-text");
      if (el) el.textContent = text;
      var box = document.getElementById("stopped");
      if (box) box.style.display = "flex";
      Module["crSetReport"](text + "\n");
      page.stoppedShown = true;
    })();
  };

  // The game's log goes to the console as warnings (its error lines begin with "ERROR"); the
  // console's errors are left to faults of the page itself.
  Module["print"] = function (text) { console.log(text); };
  Module["printErr"] = function (text) { console.warn(text); };
})();
