// What the browser tests share: skyperch-server on loopback serving the web build, Debian's
// Chromium driven by playwright-core, real touch events through the DevTools protocol, and
// the player's data read back out of the page's IndexedDB with the sqlite3 program.
import { spawn, execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync, existsSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";

export const serverBinary = process.env.SKYPERCH_SERVER || "";
export const gameBinary = process.env.SKYPERCH_GAME || "";
export const webDir = process.env.SKYPERCH_WEB_DIR || "";
export const chromiumPath = process.env.CHROMIUM || "/usr/bin/chromium";

// Why the tests cannot run here, or nothing.
export function missing() {
  if (!serverBinary || !existsSync(serverBinary)) return "no skyperch-server (SKYPERCH_SERVER)";
  if (!webDir || !existsSync(join(webDir, "skyperch.wasm"))) return "no web build (SKYPERCH_WEB_DIR; tools/web.sh)";
  if (!existsSync(chromiumPath)) return "no Chromium at " + chromiumPath;
  const driver = join(fileURLToPath(new URL(".", import.meta.url)), "node_modules", "playwright-core");
  if (!existsSync(driver)) return "no playwright-core (npm ci in tests/web; tools/test.sh does it)";
  return null;
}

function freePort() {
  return new Promise((resolve, reject) => {
    const s = createServer();
    s.once("error", reject);
    s.listen(0, "127.0.0.1", () => {
      const { port } = s.address();
      s.close(() => resolve(port));
    });
  });
}

export async function sleep(ms) {
  await new Promise((r) => setTimeout(r, ms));
}

export async function until(what, check, seconds) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const v = await check();
    if (v) return v;
    if (Date.now() > end) throw new Error("timed out waiting for " + what);
    await sleep(200);
  }
}

// The mean difference (0-255, over the channels) of two PNG images inside a rectangle of
// fractions of their size, worked out by the page's own canvas; the images must match in size.
export async function meanDifference(page, pngA, pngB, rect) {
  return page.evaluate(async ({ a, b, rect }) => {
    const load = async (b64) => createImageBitmap(await (await fetch("data:image/png;base64," + b64)).blob());
    const [ia, ib] = await Promise.all([load(a), load(b)]);
    if (ia.width !== ib.width || ia.height !== ib.height) return { size: [ia.width, ia.height, ib.width, ib.height] };
    const x = Math.round(rect[0] * ia.width), y = Math.round(rect[1] * ia.height);
    const w = Math.round(rect[2] * ia.width), h = Math.round(rect[3] * ia.height);
    const pixels = (img) => {
      const c = new OffscreenCanvas(img.width, img.height);
      const g = c.getContext("2d");
      g.drawImage(img, 0, 0);
      return g.getImageData(x, y, w, h).data;
    };
    const pa = pixels(ia), pb = pixels(ib);
    let sum = 0, n = 0;
    for (let i = 0; i < pa.length; i += 4) {
      for (let k = 0; k < 3; ++k) sum += Math.abs(pa[i + k] - pb[i + k]);
      n += 3;
    }
    return { mean: sum / n };
  }, { a: pngA.toString("base64"), b: pngB.toString("base64"), rect });
}

// skyperch-server on 127.0.0.1 with its own data folder, serving the build under /play/.
export async function startServer() {
  const dir = mkdtempSync(join(tmpdir(), "skyperch-web-"));
  const port = await freePort();
  const proc = spawn(serverBinary, ["--port", String(port), "--data-dir", dir, "--web", webDir],
                     { stdio: ["ignore", "pipe", "pipe"] });
  let log = "";
  proc.stdout.on("data", (d) => (log += d));
  proc.stderr.on("data", (d) => (log += d));
  const base = "http://127.0.0.1:" + port;
  await until("the server", async () => {
    if (proc.exitCode !== null) throw new Error("skyperch-server ended: " + log);
    try {
      return (await fetch(base + "/play/")).ok;
    } catch {
      return false;
    }
  }, 20);
  return {
    base,
    dir,
    log: () => log,
    // A query on the server's own database.
    query(sql) {
      return execFileSync("sqlite3", [join(dir, "skyperch-server.sqlite"), sql], { encoding: "utf8" }).trim();
    },
    async stop() {
      proc.kill("SIGTERM");
      await until("the server to end", () => proc.exitCode !== null || proc.signalCode !== null, 10).catch(() => proc.kill("SIGKILL"));
      rmSync(dir, { recursive: true, force: true });
    },
  };
}

// A name that stands for a computer on the LAN: the browser resolves it to loopback, and a
// page from it over plain http is no secure context (unlike one from 127.0.0.1).
export const lanName = "skyperch-lan.test";

export async function launch() {
  const { chromium } = await import("playwright-core");
  return chromium.launch({
    executablePath: chromiumPath,
    args: ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist", "--no-sandbox",
           `--host-resolver-rules=MAP ${lanName} 127.0.0.1`],
  });
}

// A phone-sized page with touch, its console kept.
export async function openGame(browser, base, size = { width: 405, height: 720 }) {
  const context = await browser.newContext({ viewport: size, hasTouch: true, deviceScaleFactor: 1 });
  const page = await context.newPage();
  const lines = [];
  page.on("console", (m) => lines.push(m.text()));
  page.on("pageerror", (e) => lines.push("pageerror: " + e.message));
  const cdp = await context.newCDPSession(page);
  const game = {
    context,
    page,
    lines,
    log: () => lines.join("\n"),
    logged: (text) => lines.some((l) => l.includes(text)),
    async load(path = "/play/?nosw") {
      lines.length = 0;
      await page.goto(base + path);
      await page.waitForFunction(() => window.Module && Module.skyperchPage && Module.skyperchPage.firstFrameAt,
                                 null, { timeout: 30000 });
    },
    probe: () => page.evaluate(() => Module.skyperchPage.probe()),
    // Touch points in page pixels; fractions of the canvas with at().
    touch: (type, points) =>
      cdp.send("Input.dispatchTouchEvent", {
        type,
        touchPoints: points.map(([x, y], id) => ({ x, y, id, radiusX: 2, radiusY: 2, force: 1 })),
      }),
    async at(fx, fy) {
      const r = await page.evaluate(() => {
        const b = Module.canvas.getBoundingClientRect();
        return { x: b.left, y: b.top, w: b.width, h: b.height };
      });
      return [r.x + fx * r.w, r.y + fy * r.h];
    },
    async tap(fx, fy) {
      const p = await game.at(fx, fy);
      await game.touch("touchStart", [p]);
      await sleep(120);
      await game.touch("touchEnd", []);
    },
    // The stored values of the player (texts that read as numbers as numbers), read from the copy of the data folder that
    // the page keeps in IndexedDB (not from the running game).
    async stored() {
      const files = await page.evaluate(async () => {
        const db = await new Promise((ok, bad) => {
          const r = indexedDB.open("/data");
          r.onsuccess = () => ok(r.result);
          r.onerror = () => bad(r.error);
        });
        const out = {};
        await new Promise((ok, bad) => {
          const tx = db.transaction("FILE_DATA", "readonly");
          const req = tx.objectStore("FILE_DATA").openCursor();
          req.onsuccess = () => {
            const c = req.result;
            if (!c) return ok();
            if (c.value.contents) out[c.key] = Array.from(c.value.contents);
            c.continue();
          };
          req.onerror = () => bad(req.error);
        });
        db.close();
        return out;
      });
      const db = files["/data/prefs.sqlite"];
      if (!db) return {};
      const dir = mkdtempSync(join(tmpdir(), "skyperch-idb-"));
      try {
        writeFileSync(join(dir, "prefs.sqlite"), Buffer.from(db));
        if (files["/data/prefs.sqlite-wal"]) writeFileSync(join(dir, "prefs.sqlite-wal"), Buffer.from(files["/data/prefs.sqlite-wal"]));
        const rows = execFileSync("sqlite3", ["-separator", "=", join(dir, "prefs.sqlite"), "select key, case is_text when 0 then num else txt end from kv"],
                                  { encoding: "utf8" });
        const values = {};
        for (const line of rows.split("\n")) {
          const at = line.lastIndexOf("=");
          if (at > 0) values[line.slice(0, at)] = Number(line.slice(at + 1));
        }
        return values;
      } finally {
        rmSync(dir, { recursive: true, force: true });
      }
    },
  };
  return game;
}

// Where a widget of a panel template lies on a screen-filling canvas, as fractions of the
// canvas (x right, y down): the template's own placement rules (anchors within the parent,
// pivot, position, size) on the 2248-high reference canvas, so a test follows a layout that moves.
export function widgetAt(template, path, width, height) {
  const assets = fileURLToPath(new URL("../../assets/Resources/", import.meta.url));
  let node = JSON.parse(readFileSync(join(assets, template + ".prefab"), "utf8"));
  const refW = (2248 * width) / height;
  let x0 = -refW / 2, y0 = -1124, w = refW, h = 2248;
  const place = (n) => {
    for (const c of n.components || []) {
      if (c.type !== "RectTransform") continue;
      const [ax0, ay0] = c.anchorMin, [ax1, ay1] = c.anchorMax, [px, py] = c.pivot;
      const nw = (ax1 - ax0) * w + c.sizeDelta[0];
      const nh = (ay1 - ay0) * h + c.sizeDelta[1];
      const pivotX = x0 + w * (ax0 + (ax1 - ax0) * px) + c.anchoredPosition[0];
      const pivotY = y0 + h * (ay0 + (ay1 - ay0) * py) + c.anchoredPosition[1];
      x0 = pivotX - px * nw, y0 = pivotY - py * nh, w = nw, h = nh;
    }
  };
  place(node);
  for (const name of path.split("/")) {
    node = (node.children || []).find((c) => c.name === name);
    if (!node) throw new Error(`no ${path} in ${template}`);
    place(node);
  }
  return [(x0 + w / 2 + refW / 2) / refW, (1124 - (y0 + h / 2)) / 2248];
}

// A front for skyperch-server on its own loopback port, as the page's origin: it answers the
// given paths itself (handler(req, res) returns true when it did) and passes every other
// request on unchanged, headers included.
export async function startFront(upstream, handler) {
  const { createServer: createHttpServer, request } = await import("node:http");
  const target = new URL(upstream);
  const front = createHttpServer((req, res) => {
    if (handler(req, res)) return;
    const out = request({ host: target.hostname, port: target.port, method: req.method, path: req.url, headers: req.headers },
                        (up) => {
                          res.writeHead(up.statusCode, up.headers);
                          up.pipe(res);
                        });
    out.on("error", () => res.destroy());
    req.pipe(out);
  });
  const port = await freePort();
  await new Promise((ok) => front.listen(port, "127.0.0.1", ok));
  return {
    base: "http://127.0.0.1:" + port,
    stop: () => new Promise((ok) => {
      front.closeAllConnections();
      front.close(ok);
    }),
  };
}

// How far the pixels inside a rectangle (fractions of the size) lie from their own mean
// colour, on average (0-255): near 0 for a flat area, high where there is lettering.
export async function spread(page, png, rect) {
  return page.evaluate(async ({ a, rect }) => {
    const img = await createImageBitmap(await (await fetch("data:image/png;base64," + a)).blob());
    const c = new OffscreenCanvas(img.width, img.height);
    const g = c.getContext("2d");
    g.drawImage(img, 0, 0);
    const x = Math.round(rect[0] * img.width), y = Math.round(rect[1] * img.height);
    const d = g.getImageData(x, y, Math.round(rect[2] * img.width), Math.round(rect[3] * img.height)).data;
    const mean = [0, 0, 0];
    const n = d.length / 4;
    for (let i = 0; i < d.length; i += 4) for (let k = 0; k < 3; ++k) mean[k] += d[i + k] / n;
    let sum = 0;
    for (let i = 0; i < d.length; i += 4) for (let k = 0; k < 3; ++k) sum += Math.abs(d[i + k] - mean[k]);
    return sum / (3 * n);
  }, { a: png.toString("base64"), rect });
}

// A private X display (Xvfb) for a desktop window, whatever display the test was given.
export async function startDisplay() {
  const proc = spawn("Xvfb", ["-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                     { stdio: ["ignore", "ignore", "pipe", "pipe"] });
  let number = "";
  proc.stdio[3].on("data", (d) => (number += d));
  await until("the X display", () => {
    if (proc.exitCode !== null) throw new Error("Xvfb ended");
    return number.includes("\n");
  }, 20);
  return {
    name: ":" + number.trim(),
    async stop() {
      proc.kill("SIGTERM");
      await until("Xvfb to end", () => proc.exitCode !== null || proc.signalCode !== null, 10).catch(() => proc.kill("SIGKILL"));
    },
  };
}
