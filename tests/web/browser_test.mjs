// The web version in a real browser: Debian's Chromium, headless, driven through puppeteer-core,
// emulating a phone held sideways (844x390 CSS pixels, touch, device orientation). The page is
// served by scripts/web_serve.py from the built folder; one browser profile (and so one IndexedDB)
// lasts the whole suite, as one player's phone would: the first evening of a player, from the
// tutorial through the stable and level 1 to the next level, a win posted to a live shared
// leaderboard (the release build's service over its own redis-server) and read back on the page,
// a reload that keeps it all, and Quit.
//   CLEARROUND_NODE_PREFIX=DIR node tests/web/browser_test.mjs BUILD_DIR   (run_browser_tests.sh does it)
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { createRequire } from "node:module";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
// puppeteer-core lives in the web cache (run_browser_tests.sh installs it there), not in the checkout.
const require = createRequire(path.join(process.env.CLEARROUND_NODE_PREFIX || here, "browser_test.cjs"));
const puppeteer = require("puppeteer-core");
const buildDir = path.resolve(process.argv[2] || path.join(here, "../../build/web"));
const chromium = process.env.CLEARROUND_CHROMIUM || "/usr/bin/chromium";
const PHONE = { width: 844, height: 390, deviceScaleFactor: 1, isMobile: true, hasTouch: true, isLandscape: true };

let server, base, browser, page, cdp, profile;
const consoleErrors = [];
// Every button and the smallest text seen on any screen the suite passed through.
const seenButtons = new Map();
let smallestText = Infinity;
const gameErrors = [];
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Waits until `predicate(state)` holds for the page's published state; fails with the last state.
async function waitForState(predicate, what, timeoutMs = 30000) {
  const deadline = Date.now() + timeoutMs;
  let state = {};
  while (Date.now() < deadline) {
    state = await page.evaluate(() => (window.clearRound ? window.clearRound.state : {}));
    for (const b of buttonsOf(state)) seenButtons.set(`${b.panel}/${b.name}`, b);
    if (state && state.screen && state.screen.smallestTextPx > 0) smallestText = Math.min(smallestText, state.screen.smallestTextPx);
    if (state && predicate(state)) return state;
    await sleep(100);
  }
  assert.fail(`timed out waiting for ${what}; last state: ${JSON.stringify(state).slice(0, 1500)}`);
}

function buttonsOf(state) {
  return (state.screen && state.screen.buttons) || [];
}
function findButton(state, panel, name) {
  return buttonsOf(state).find((b) => (panel === null || b.panel === panel) && b.name === name);
}

const screenOf = (s) => buttonsOf(s).map((b) => `${b.panel}/${b.name}`).join(" ");

// Taps the button where the screen shows it, with a finger, and waits for the screen to change (the
// buttons on it). On this shared machine a frame can take a good part of a second; a tap that
// changed nothing in 4 s is tried again, as a player would, at most twice more, and then it fails.
async function tap(panel, name, timeoutMs = 15000) {
  for (let attempt = 1; ; ++attempt) {
    const state = await waitForState((s) => findButton(s, panel, name), `${panel || "a panel"}/${name} on screen`, timeoutMs);
    const b = findButton(state, panel, name);
    const before = screenOf(state);
    await page.touchscreen.tap(b.x + b.w / 2, b.y + b.h / 2);
    try {
      await waitForState((s) => screenOf(s) !== before, `the screen to change after tapping ${name}`, 4000);
      return;
    } catch (e) {
      if (attempt === 3) throw e;
      console.log(`# tapped ${panel || ""}/${name} again: nothing changed on screen after attempt ${attempt}`);
    }
  }
}

// Loads the page and waits for the home menu (or the tutorial over it, on the first run).
async function open() {
  await page.goto(base, { waitUntil: "load" });
  await waitForState((s) => s.scene === "Home" && (findButton(s, "MainMenu", "PlayButton") || findButton(s, "TutorialPanel", "CloseButton")),
    "the home menu (or the first run's tutorial over it)");
}

// The shared leaderboard for the suite: a private redis-server on a Unix socket and the board
// service (the release build's clearround-board) on a free loopback port, answering the page's
// origin only. Resolves to the service's address.
const BOARD_ID = "CgkIcr0und0001EAIQ";
const boardExe = process.env.CLEARROUND_BOARD_EXE || path.join(here, "../../build/release/clearround-board");
const helpers = [];
async function startBoard(origin) {
  const dir = mkdtempSync(path.join(tmpdir(), "clearround-board-"));
  const sock = path.join(dir, "redis.sock");
  const redis = spawn("redis-server", ["--port", "0", "--unixsocket", sock, "--unixsocketperm", "700", "--save", "",
                                       "--appendonly", "no", "--dir", dir], { stdio: "ignore" });
  helpers.push({ proc: redis, dir });
  const board = spawn(boardExe, ["--redis", "unix:" + sock, "--board", BOARD_ID, "--port", "0", "--startup-wait", "20",
                                 "--allow-origin", origin], { stdio: ["ignore", "pipe", "inherit"] });
  helpers.push({ proc: board });
  return new Promise((resolve, reject) => {
    board.stdout.on("data", (d) => {
      const m = /listening on (\S+:\d+)/.exec(String(d));
      if (m) resolve("http://" + m[1]);
    });
    board.on("exit", (code) => reject(new Error(`the board service (${boardExe}) stopped with status ${code}`)));
    redis.on("error", (e) => reject(new Error("redis-server could not start: " + e.message)));
  });
}

function watch(p) {
  p.on("console", (m) => {
    const text = m.text();
    if (m.type() === "error") consoleErrors.push(text);
    // The game's own error lines (its log reaches the console as warnings).
    if (m.type() === "warn" && /^(ERROR|clearround:)/.test(text)) gameErrors.push(text);
  });
  p.on("pageerror", (e) => consoleErrors.push("uncaught: " + e.message));
}

before(async () => {
  server = spawn("python3", [path.join(here, "../../scripts/web_serve.py"), buildDir, "0"], { stdio: ["ignore", "pipe", "inherit"] });
  base = await new Promise((resolve, reject) => {
    server.stdout.on("data", (d) => {
      const m = /(http:\/\/\S+\/)/.exec(String(d));
      if (m) resolve(m[1]);
    });
    server.on("exit", (code) => reject(new Error("the web server stopped with status " + code)));
  });
  profile = mkdtempSync(path.join(tmpdir(), "clearround-browser-"));
  const args = ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--autoplay-policy=user-gesture-required"];
  // Chromium's sandbox refuses to run as root; anyone else keeps it.
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  browser = await puppeteer.launch({ executablePath: chromium, headless: true, userDataDir: profile, args });
  page = await browser.newPage();
  watch(page);
  await page.emulate({
    viewport: PHONE,
    userAgent: "Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/156.0 Mobile Safari/537.36",
  });
  cdp = await page.createCDPSession();
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.kill();
  for (const h of helpers.reverse()) {
    h.proc.kill();
    if (h.dir) rmSync(h.dir, { recursive: true, force: true });
  }
  if (profile) rmSync(profile, { recursive: true, force: true });
});

describe("the web version on a phone held sideways", () => {
  it("shows the home menu, filling the page, in many colours", async () => {
    await open();
    const layout = await page.evaluate(() => {
      const c = document.getElementById("canvas").getBoundingClientRect();
      return { w: c.width, h: c.height, scroll: document.scrollingElement.scrollHeight, turn: getComputedStyle(document.getElementById("turn")).display };
    });
    assert.deepEqual([layout.w, layout.h], [844, 390], "the canvas fills the page");
    assert.ok(layout.scroll <= 390, "the page does not scroll");
    assert.equal(layout.turn, "none", "no 'turn your phone' notice when held sideways");
    // The first run's tutorial lies over the menu until it is closed; closing it is kept (in
    // IndexedDB) before the next test reloads the page.
    const flushed = (await waitForState(() => true, "state")).flushesEnded;
    await tap("TutorialPanel", "CloseButton");
    await waitForState((s) => s.flushesEnded > flushed && findButton(s, "MainMenu", "PlayButton"), "the home menu, the tutorial's end kept");
    // The picture itself: decoded in the page, colours counted at 5 bits a channel; the stable's
    // scene may still be fading in for a moment after the menu's buttons are up.
    const count = async () => page.evaluate(async (data) => {
      const img = new Image();
      img.src = "data:image/png;base64," + data;
      await img.decode();
      const c = new OffscreenCanvas(img.width, img.height);
      const g = c.getContext("2d");
      g.drawImage(img, 0, 0);
      const px = g.getImageData(0, 0, img.width, img.height).data;
      const seen = new Set();
      for (let i = 0; i < px.length; i += 4) seen.add(((px[i] >> 3) << 10) | ((px[i + 1] >> 3) << 5) | (px[i + 2] >> 3));
      return seen.size;
    }, (await page.screenshot({ encoding: "base64" })).toString());
    let colours = await count();
    for (let i = 0; i < 10 && colours < 200; ++i) {
      await sleep(500);
      colours = await count();
    }
    assert.ok(colours >= 200, `the home menu is drawn (${colours} colours in the screenshot)`);
  });

  it("shows a 'turn your phone' notice when held upright", async () => {
    await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 1, isMobile: true, hasTouch: true, isLandscape: false });
    const shown = await page.evaluate(() => getComputedStyle(document.getElementById("turn")).display);
    await page.setViewport(PHONE);
    // Changing the emulated device reloads the page: the next tests start from a page loaded anew.
    await open();
    assert.equal(shown, "flex");
  });

  it("goes back a panel with the browser's back button", async () => {
    await waitForState((s) => findButton(s, "MainMenu", "PlayButton"), "the home menu");
    await tap("MainMenu", "PlayButton");
    // The first touch started the sound (browsers keep it suspended until one).
    assert.equal(await page.evaluate(() => Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.state), "running");
    await waitForState((s) => buttonsOf(s).some((b) => b.panel === "HorsePanel"), "the stable's horse panel");
    await page.goBack();
    await waitForState((s) => !buttonsOf(s).some((b) => b.panel === "HorsePanel") && findButton(s, "MainMenu", "PlayButton"),
      "the home menu again after back");
    assert.ok(page.url().startsWith(base), "the page stays on the game");
  });

  it("reaches the ride by tapping Play, a level and Ride", async () => {
    await tap("MainMenu", "PlayButton");
    // Through the stable (the rider's button says Ride) and the chapter to level 1, as the panels come.
    const steps = [["HorsePanel", "ChooseButton"], ["RiderPanel", "ChooseButton"], ["ChapterPanel", "StartButton"],
                   ["LevelPanel", "Level1"]];
    for (const [panel, name] of steps) await tap(panel, name);
    const ride = await waitForState((s) => s.scene === "PlayScene", "the ride scene");
    assert.equal(ride.scene, "PlayScene");
  });

  it("steers the horse by tilting the phone", async () => {
    await tap(null, "StartButton");
    await waitForState((s) => s.tiltSteering, "tilt steering (the first-run setting)");
    async function tilt(beta) {
      await cdp.send("DeviceOrientation.setDeviceOrientationOverride", { alpha: 0, beta, gamma: 0 });
      const s = await waitForState((st) => Math.abs(st.tiltX) > 0.3 && Math.sign(st.tiltX) === Math.sign(beta),
        `tilt ${beta} reaching the game`);
      const h0 = s.heading;
      await sleep(1500);
      const s1 = await waitForState(() => true, "state");
      return { steer: s1.steer, turned: ((s1.heading - h0 + 540) % 360) - 180 };
    }
    const right = await tilt(25);
    const left = await tilt(-25);
    await cdp.send("DeviceOrientation.clearDeviceOrientationOverride");
    assert.ok(right.steer > 0.2 && left.steer < -0.2, `steering ${right.steer} then ${left.steer}`);
    assert.ok(Math.sign(right.turned) !== Math.sign(left.turned) && Math.abs(right.turned) > 2 && Math.abs(left.turned) > 2,
      `the horse turned ${right.turned} then ${left.turned} degrees`);
  });

  it("takes two fingers at once: one resting on the screen while the other presses Faster", async () => {
    const before = await waitForState((s) => s.scene === "PlayScene" && findButton(s, null, "GearUpButton"), "the gear buttons");
    const b = findButton(before, null, "GearUpButton");
    const rest = { x: 200, y: 300, id: 1 };
    const faster = { x: b.x + b.w / 2, y: b.y + b.h / 2, id: 2 };
    await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [rest] });
    await sleep(150);
    // The second finger comes down on Faster while the first still rests; then both lift.
    await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [rest, faster] });
    await sleep(150);
    await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
    const after = await waitForState((s) => s.gear === before.gear + 1, `gear ${before.gear + 1}`, 5000);
    assert.equal(after.gear, before.gear + 1);
  });

  let balance = 0;
  it("rides level 1 with the autopilot, wins it and says so, saved", async () => {
    await page.goto(base + "?autopilot", { waitUntil: "load" });
    const done = await waitForState((s) => s.reported, "the ride's report", 240000);
    const report = await page.evaluate(() => document.getElementById("report").textContent);
    assert.match(report, /Chapter 1, level 1.*: COMPLETE/);
    assert.match(report, /Progress saved in this browser/);
    balance = Number(/cash balance\s+(\d+)/.exec(report)[1]);
    assert.ok(balance > 0, report);
    assert.equal(done.cash, balance);
  });

  it("keeps the cash and the opened level over a reload", async () => {
    await page.goto(base, { waitUntil: "load" });
    const s = await waitForState((st) => st.scene === "Home" && st.frame > 5, "the home menu after the reload");
    assert.equal(s.cash, balance);
    assert.equal(s.won, 1, "level 1 is won, so level 2 is open");
  });

  let boardUrl, balance2 = 0;
  it("rides the next level and posts the win to the shared leaderboard, read back on the page", async () => {
    boardUrl = await startBoard(new URL(base).origin);
    const board = "board=" + encodeURIComponent(boardUrl);
    // The autopilot goes through the panels as a player would, to the next level to play.
    await page.goto(`${base}?autopilot&${board}`, { waitUntil: "load" });
    await waitForState((s) => s.reported, "the second ride's report", 240000);
    const report = await page.evaluate(() => document.getElementById("report").textContent);
    assert.match(report, /Chapter 1, level 2.*: COMPLETE/);
    assert.match(report, /Progress saved in this browser/);
    balance2 = Number(/cash balance\s+(\d+)/.exec(report)[1]);
    assert.ok(balance2 > balance, report);
    // The board's answer may come after the report: the rows below show whether it took the score.
    assert.match(report, new RegExp(`score ${balance2} posted`));

    await page.goto(`${base}?${board}`, { waitUntil: "load" });
    await tap("MainMenu", "LeaderboardButton");
    const digits = (t) => t.replace(/\D/g, "");
    const shown = await waitForState((s) => s.screen.texts.some((t) => t.panel === "LeaderboardPanel" && t.name === "Score" &&
      digits(t.text) === String(balance2)), "the posted score in the leaderboard's rows");
    const own = shown.screen.texts.find((t) => t.panel === "LeaderboardPanel" && t.name === "YourScore");
    assert.equal(digits(own.text), String(balance2), "the player's own entry");
    await tap("LeaderboardPanel", "CloseButton");
  });

  it("keeps everything of the first evening over a reload: no tutorial again, cash, levels, rider, setting", async () => {
    await page.goto(base, { waitUntil: "load" });
    const s = await waitForState((st) => st.scene === "Home" && st.frame > 5 && findButton(st, "MainMenu", "PlayButton"),
      "the home menu after the reload");
    assert.equal(findButton(s, "TutorialPanel", "CloseButton"), undefined, "the tutorial is not shown again");
    assert.equal(s.cash, balance2);
    assert.equal(s.won, 2, "levels 1 and 2 are won");
    assert.ok(s.tiltSteering, "the tilt steering chosen on the first run");
  });

  it("stops on Quit, saying so with the progress kept, and starts again on Play again", async () => {
    // Tapped once: the screen under the notice does not change, so tap() would tap again.
    const menu = await waitForState((st) => findButton(st, "MainMenu", "QuitButton"), "Quit on the home menu");
    const quit = findButton(menu, "MainMenu", "QuitButton");
    await page.touchscreen.tap(quit.x + quit.w / 2, quit.y + quit.h / 2);
    await page.waitForFunction(() => window.clearRound.stoppedShown, { timeout: 15000 });
    const stopped = await page.evaluate(() => ({
      text: document.getElementById("stopped-text").textContent,
      shown: getComputedStyle(document.getElementById("stopped")).display,
      frame: window.clearRound.state.frame,
    }));
    assert.equal(stopped.shown, "flex");
    assert.match(stopped.text, /stopped.*progress is saved in this browser/i);
    await sleep(500);
    assert.equal(await page.evaluate(() => window.clearRound.state.frame), stopped.frame, "no frames run after the stop");
    const again = await page.evaluate(() => {
      const r = document.getElementById("again").getBoundingClientRect();
      return { x: r.x + r.width / 2, y: r.y + r.height / 2, w: r.width, h: r.height };
    });
    assert.ok(again.w >= 48 && again.h >= 48, `Play again is ${again.w}x${again.h}`);
    await Promise.all([page.waitForNavigation({ waitUntil: "load" }), page.touchscreen.tap(again.x, again.y)]);
    const s = await waitForState((st) => st.scene === "Home" && findButton(st, "MainMenu", "PlayButton"), "the home menu again");
    assert.equal(s.cash, balance2);
  });

  it("has touch targets of at least 48 CSS px and text of at least 12 px on every screen it showed", () => {
    const panels = new Set([...seenButtons.values()].map((b) => b.panel));
    for (const p of ["MainMenu", "HorsePanel", "RiderPanel", "ChapterPanel", "LevelPanel", "LevelCompletePanel", "LeaderboardPanel"])
      assert.ok(panels.has(p), `the suite saw ${p}`);
    const small = [...seenButtons.values()].filter((b) => b.w < 48 || b.h < 48);
    assert.deepEqual(small.map((b) => `${b.panel}/${b.name} ${b.w}x${b.h}`), []);
    assert.ok(smallestText >= 12, `smallest text ${smallestText} px`);
  });

  it("writes no error to the console", () => {
    assert.deepEqual(consoleErrors, []);
    assert.deepEqual(gameErrors, []);
  });
});
