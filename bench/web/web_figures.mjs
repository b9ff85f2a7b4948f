// Figures of the web version in headless Chromium (software WebGL through SwiftShader), emulating a
// phone held sideways at 844x390: the time from navigation to the first frame of the home menu, and
// the frames of a ride of level 1 by the autopilot at quality 0 (frame to frame, and the game's own
// work in a frame without drawing). Each run has a fresh profile, as a first visit does. Prints one
// JSON line. Run it pinned to the cores to measure (scripts/web_figures.sh runs it on two):
//   CLEARROUND_NODE_PREFIX=DIR node bench/web/web_figures.mjs BUILD_DIR [runs]
import { spawn } from "node:child_process";
import { createRequire } from "node:module";
import path from "node:path";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const require = createRequire(path.join(process.env.CLEARROUND_NODE_PREFIX || here, "web_figures.cjs"));
const puppeteer = require("puppeteer-core");
const buildDir = path.resolve(process.argv[2] || path.join(here, "../../build/web"));
const runs = Number(process.argv[3] || 5);
const PHONE = { width: 844, height: 390, deviceScaleFactor: 1, isMobile: true, hasTouch: true, isLandscape: true };
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const median = (v) => [...v].sort((a, b) => a - b)[Math.floor((v.length - 1) / 2)];

const server = spawn("python3", [path.join(here, "../../scripts/web_serve.py"), buildDir, "0"], { stdio: ["ignore", "pipe", "inherit"] });
const base = await new Promise((resolve) => server.stdout.on("data", (d) => {
  const m = /(http:\/\/\S+\/)/.exec(String(d));
  if (m) resolve(m[1]);
}));
const args = ["--use-angle=swiftshader", "--enable-unsafe-swiftshader"];
if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
const browser = await puppeteer.launch({ executablePath: process.env.CLEARROUND_CHROMIUM || "/usr/bin/chromium", headless: true, args });

async function freshPage() {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.emulate({ viewport: PHONE, userAgent: "Mozilla/5.0 (Linux; Android 14) Mobile" });
  return { context, page };
}
async function waitFor(page, predicate, timeoutMs) {
  const deadline = Date.now() + timeoutMs;
  while (Date.now() < deadline) {
    const v = await page.evaluate(predicate);
    if (v) return v;
    await sleep(50);
  }
  throw new Error("timed out");
}

const firstFrames = [];
for (let i = 0; i < runs; ++i) {
  const { context, page } = await freshPage();
  await page.goto(base, { waitUntil: "load" });
  firstFrames.push(await waitFor(page, () => window.clearRound && window.clearRound.firstFrameMs, 30000));
  await context.close();
}
const rides = [];
for (let i = 0; i < Math.max(1, Math.ceil(runs / 2)); ++i) {
  const { context, page } = await freshPage();
  await page.goto(base + "?autopilot&quality=0", { waitUntil: "load" });
  rides.push(await waitFor(page, () => window.clearRound && window.clearRound.state.reported && window.clearRound.state, 300000));
  await context.close();
}
await browser.close();
server.kill();
const pick = (k) => median(rides.map((r) => r[k]));
console.log(JSON.stringify({
  firstFrameMedianMs: Math.round(median(firstFrames)), firstFrameRunsMs: firstFrames.map(Math.round),
  rideFrames: pick("rideFrames"), frameMedianMs: pick("frameMedianMs"), frameP99Ms: pick("frameP99Ms"),
  gameMedianMs: pick("gameMedianMs"), gameP99Ms: pick("gameP99Ms"), drawSubmitMedianMs: pick("drawMedianMs"), rides: rides.length,
}));
