// Figures of the browser build (a benchmark, not a test): the compressed size of a first
// load, the time from navigation to the first frame, the median frame time in the close view
// at two tower levels, and the page's memory after some minutes of play. Headless Chromium
// draws WebGL2 in software (SwiftShader).
//   SKYPERCH_SERVER=build/release/bin/skyperch-server SKYPERCH_WEB_DIR=build/web \
//     node tests/web/bench.mjs [--minutes N] [--levels 10,5000]
import { readdirSync, statSync } from "node:fs";
import { join } from "node:path";
import { missing, startServer, launch, openGame, until, sleep, webDir } from "./support.mjs";

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 ? args[i + 1] : fallback;
};
const minutes = Number(option("--minutes", "10"));
const levels = option("--levels", "10,5000").split(",").map(Number);

const why = missing();
if (why) {
  console.error("bench: " + why);
  process.exit(1);
}

// What a first visit downloads, as the server sends it to a browser taking gzip.
const shipped = ["index.html", "skyperch.js", "skyperch.wasm", "skyperch.data",
                 "manifest.webmanifest", "sw.js"];
let compressed = 0;
let plain = 0;
for (const f of shipped) {
  plain += statSync(join(webDir, f)).size;
  compressed += statSync(join(webDir, f + ".gz"), { throwIfNoEntry: false })?.size ?? statSync(join(webDir, f)).size;
}
for (const f of readdirSync(webDir).filter((n) => n.startsWith("icon-"))) {
  plain += statSync(join(webDir, f)).size;
  compressed += statSync(join(webDir, f)).size;
}
console.log(`download: ${(compressed / 1e6).toFixed(2)} MB compressed (${(plain / 1e6).toFixed(2)} MB as files)`);

const server = await startServer();
const browser = await launch();
try {
  const size = { width: 540, height: 1124 };
  const start = async (game, path) => {
    const t0 = Date.now();
    await game.load(path);
    const firstFrame = Date.now() - t0;
    await until("the start button", async () => {
      await game.tap(0.5, 0.632);
      await sleep(300);
      return game.logged("当前平台是:");
    }, 20);
    await until("the main scene", async () => (await game.probe()).scene === "MainScene", 30);
    return firstFrame;
  };
  for (const level of levels) {
    const game = await openGame(browser, server.base, size);
    const firstFrame = await start(game, `/play/?nosw&set=CurLevel=${level}`);
    await sleep(15000);
    const p = await game.probe();
    console.log(`level ${level}: first frame ${firstFrame} ms after navigation; median frame ${p.frameMs.toFixed(2)} ms, ` +
                `render ${p.renderMs.toFixed(2)} ms, ${p.drawCalls} draw calls (${size.width}x${size.height})`);
    await game.context.close();
  }
  if (minutes > 0) {
    const game = await openGame(browser, server.base, size);
    await start(game);
    const cdp = await game.context.newCDPSession(game.page);
    await cdp.send("Performance.enable");
    await sleep(minutes * 60000);
    const metrics = Object.fromEntries((await cdp.send("Performance.getMetrics")).metrics.map((m) => [m.name, m.value]));
    const wasm = await game.page.evaluate(() => (typeof wasmMemory !== "undefined" ? wasmMemory.buffer.byteLength : HEAP8.length));
    console.log(`after ${minutes} min: wasm memory ${(wasm / 1048576).toFixed(1)} MiB, ` +
                `JS heap ${(metrics.JSHeapUsedSize / 1048576).toFixed(1)} MiB used`);
    await game.context.close();
  }
} finally {
  await browser.close();
  await server.stop();
}
