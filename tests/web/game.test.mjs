// The browser game as a player on a phone meets it: served by skyperch-server, started with a
// touch, the builder steered with a dragged finger, two fingers for the overview, the data
// kept in the browser across a reload, and the player known to the server.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { mkdtempSync, mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync, existsSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { missing, startServer, launch, openGame, until, sleep, gameBinary, meanDifference, widgetAt, startFront, lanName, spread, startDisplay } from "./support.mjs";

const why = missing();
let server;
let browser;

before(async () => {
  if (why) return;
  server = await startServer();
  browser = await launch();
});

after(async () => {
  if (browser) await browser.close();
  if (server) await server.stop();
});

// The start screen's button (开始游戏), as a fraction of the canvas.
const kStart = [0.5, 0.632];
// Where a finger lands to steer: the lower middle of the screen, clear of the buttons.
const kStick = [0.5, 0.72];

async function intoTheGame(game, path) {
  await game.load(path);
  assert.equal((await game.probe()).scene !== "MainScene", true, "the page opened on the start screen");
  await until("the start button to take a touch", async () => {
    await game.tap(...kStart);
    await sleep(300);
    return game.logged("当前平台是:");
  }, 20);
  await until("the main scene", async () => (await game.probe()).scene === "MainScene", 30);
  await until("the stored money", async () => (await game.stored()).MyMoney !== undefined, 20);
}

function distance(a, b) {
  return Math.hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}

test("a touch on start leads into the game and the data survives a reload", { skip: why || false }, async () => {
  const game = await openGame(browser, server.base);
  try {
    await intoTheGame(game);
    const first = await game.stored();
    assert.equal(first.MyMoney, 500, game.log());
    assert.equal(first.MyBest, 1);
    // A later start with money set (as the desktop's --set does) stores it at once.
    await intoTheGame(game, "/play/?nosw&set=MyMoney=123457");
    await until("the set money in the browser's storage", async () => (await game.stored()).MyMoney === 123457, 20);
    // A plain reload reads the same folder back: the money stays, no first-launch defaults.
    await intoTheGame(game);
    await sleep(2000);
    const again = await game.stored();
    assert.ok(again.MyMoney >= 123457, `money ${again.MyMoney} after the reload`);
    assert.equal(again.MyBest, 1);
  } finally {
    await game.context.close();
  }
});

test("a page served over plain http from a LAN address plays as well", { skip: why || false }, async () => {
  const game = await openGame(browser, server.base.replace("127.0.0.1", lanName));
  try {
    await intoTheGame(game);
    // Such a page can have no threads (no cross-origin isolation outside a secure context);
    // the game needs none and keeps its data all the same.
    assert.deepEqual(await game.page.evaluate(() => [isSecureContext, crossOriginIsolated]), [false, false]);
    assert.equal((await game.stored()).MyMoney, 500, game.log());
    assert.ok(!game.logged("pageerror"), game.log());
  } finally {
    await game.context.close();
  }
});

test("one finger steers the builder, two turn to the overview, one brings the close view back", { skip: why || false }, async () => {
  const game = await openGame(browser, server.base);
  try {
    await intoTheGame(game);
    await sleep(1500);
    const rest = (await game.probe()).camera;
    // Drag the joystick up and to the right and hold it there: the builder walks, the
    // close view follows.
    const [x, y] = await game.at(...kStick);
    await game.touch("touchStart", [[x, y]]);
    for (let i = 1; i <= 10; ++i) {
      await game.touch("touchMove", [[x + 6 * i, y - 6 * i]]);
      await sleep(30);
    }
    await sleep(1500);
    const walked = (await game.probe()).camera;
    await game.touch("touchEnd", []);
    assert.ok(distance(rest, walked) > 1, `camera at ${rest} before the drag, ${walked} after`);

    // Two fingers: the overview stands far above the close view.
    await sleep(500);
    const close = (await game.probe()).camera;
    const [ax, ay] = await game.at(0.35, 0.5);
    const [bx, by] = await game.at(0.65, 0.5);
    await game.touch("touchStart", [[ax, ay], [bx, by]]);
    await sleep(300);
    await game.touch("touchEnd", []);
    const overview = await until("the overview", async () => {
      const c = (await game.probe()).camera;
      return c[1] > close[1] + 5 ? c : null;
    }, 10);
    // One finger moving returns to the builder.
    await sleep(1500);
    const [cx, cy] = await game.at(...kStick);
    await game.touch("touchStart", [[cx, cy]]);
    for (let i = 1; i <= 5; ++i) {
      await game.touch("touchMove", [[cx, cy - 8 * i]]);
      await sleep(30);
    }
    await game.touch("touchEnd", []);
    await until("the close view", async () => (await game.probe()).camera[1] < overview[1] - 5, 10);
  } finally {
    await game.context.close();
  }
});

// Holds a finger on the joystick, pushed straight up (the way into the shop from the start),
// until done() says so; the finger is lifted in any case.
async function walkUp(game, done, seconds) {
  const [x, y] = await game.at(...kStick);
  await game.touch("touchStart", [[x, y]]);
  try {
    for (let i = 1; i <= 8; ++i) {
      await game.touch("touchMove", [[x, y - 8 * i]]);
      await sleep(30);
    }
    return await until("the builder's walk", done, seconds);
  } finally {
    await game.touch("touchEnd", []);
  }
}

test("a worker hired through the shop lays bricks", { skip: why || false }, async () => {
  const game = await openGame(browser, server.base);
  try {
    await intoTheGame(game);
    // The loading cover hands over to the HUD.
    await sleep(1500);
    const { width, height } = await game.probe();
    const tapWidget = (path) => game.tap(...widgetAt("Panel/PanelShop", path, width, height));
    // Walked into its zone, the shop opens with its first-time hint (stored as shown).
    await walkUp(game, async () => (await game.stored()).Guidance === 1, 20);
    await sleep(800);
    const start = await game.stored();
    assert.equal(start.PersonB, 0);
    // The first tap over worker B's card only takes the hint away; the second hires.
    await tapWidget("Panel/Recruit/BtnPersonB");
    await sleep(1000);
    const hint = await game.stored();
    assert.equal(hint.PersonB, 0, "the hint's tap hired worker B");
    assert.equal(hint.MyMoney, start.MyMoney);
    await tapWidget("Panel/Recruit/BtnPersonB");
    const hired = await until("worker B hired", async () => {
      const s = await game.stored();
      return s.PersonB === 1 ? s : null;
    }, 10);
    assert.ok(hired.MyMoney < start.MyMoney, `money ${hired.MyMoney} after the hire, ${start.MyMoney} before`);
    // Closed, the shop leaves the builder standing where it was; the worker carries bricks
    // up and lays them on the floor being built.
    await tapWidget("Panel/BtnClose");
    await until("more bricks on the floor", async () => (await game.stored()).FloorBricks > hired.FloorBricks, 60);
  } finally {
    await game.context.close();
  }
});

test("skipping the update while a pack trickles in stops its download", { skip: why || false }, async () => {
  // A newer version with one more pack, listed at 1 GiB, that comes a byte every half second.
  const listed = readFileSync(new URL("../../assets/StreamingAssets/ResInfoJson.txt", import.meta.url), "utf8");
  const list = listed.slice(0, listed.lastIndexOf("]")) + ',{"Name":"Trickle","Md5":"00000000000000000000000000000000","Size":1073741824}]';
  const pack = { sent: 0, closedEarly: false };
  const front = await startFront(server.base, (req, res) => {
    const path = new URL(req.url, "http://x").pathname;
    if (path === "/Version.txt") {
      res.end('\uFEFF{"proName":"skyperch","Version":99}');
    } else if (path === "/ResInfoJson.txt") {
      res.end(list);
    } else if (path.endsWith("/Trickle.respack")) {
      res.writeHead(200, { "Content-Type": "application/octet-stream", "Content-Length": String(1 << 30) });
      const timer = setInterval(() => {
        res.write("x");
        ++pack.sent;
      }, 500);
      res.on("close", () => {
        clearInterval(timer);
        pack.closedEarly = !res.writableFinished;
      });
    } else {
      return false;
    }
    return true;
  });
  const game = await openGame(browser, front.base);
  try {
    await game.load();
    const { width, height } = await game.probe();
    // The start-up screen's buttons, from the centre of its 2248-high canvas: 开始游戏, then
    // the update panel's download and skip.
    const atRef = (x, y) => [0.5 + x / ((2248 * width) / height), 0.5 - y / 2248];
    const pressUntil = (what, at, text) => until(what, async () => {
      await game.tap(...at);
      await sleep(500);
      return game.logged(text);
    }, 20);
    await pressUntil("开始游戏 to take a touch", atRef(0, -300), "当前平台是:");
    await until("the update offered", async () => game.logged("计算完毕"), 20);
    await sleep(300);
    await pressUntil("the download to start", atRef(-220, -200), "热更下载:");
    await until("the pack to trickle", async () => pack.sent >= 2, 10);
    await pressUntil("the skip to take a touch", atRef(220, -200), "热更新完成:跳转场景...");
    // The skip cancels the download: the page lets go of the connection.
    await until("the trickling connection to close", async () => pack.closedEarly, 10);
    await until("the main scene", async () => (await game.probe()).scene === "MainScene", 30);
    await until("the stored money", async () => (await game.stored()).MyMoney === 500, 20);
    const sent = pack.sent;
    await sleep(1500);
    assert.equal(pack.sent, sent, "bytes still sent after the cancel");
    assert.ok(!game.logged("pageerror"), game.log());
    assert.ok(!game.logged("Trickle加载错误"), "the cancelled download was reported as a failure");
  } finally {
    await game.context.close();
    await front.stop();
  }
});

test("the server registers the browser's player and gets its score", { skip: why || false }, async () => {
  const game = await openGame(browser, server.base);
  try {
    await intoTheGame(game);
    await until("the player on the server", async () => Number(server.query("select count(*) from players")) > 0, 30);
    assert.equal(server.query("select count(*) from board_scores"), "0");
    // +10 (ten floors after a rewarded video, which the desktop host stands in for): every
    // finished floor uploads the prosperity.
    await until("the +10 button to take a touch", async () => {
      await game.tap(0.894, 0.75);
      await sleep(1000);
      return game.logged("rewarded video");
    }, 20);
    await until("a score on the server", async () => Number(server.query("select max(score) from board_scores") || 0) > 0, 40);
  } finally {
    await game.context.close();
  }
});

test("the HUD is laid out and lettered as in the desktop window of the same size", { skip: why || (!existsSync(gameBinary) && "no desktop game (SKYPERCH_GAME)") || false }, async () => {
  const dir = mkdtempSync(join(tmpdir(), "skyperch-desk-"));
  try {
    // The desktop window's frame after five game seconds of a new player, 540x1124.
    execFileSync(gameBinary, ["--data-dir", join(dir, "data"), "--config", join(dir, "config.json"), "--seed", "7",
                              "--server", "http://127.0.0.1:1", "--screenshot", join(dir, "desk.png"), "--after", "5"], { timeout: 120000 });
    const desk = readFileSync(join(dir, "desk.png"));
    const game = await openGame(browser, server.base, { width: 540, height: 1124 });
    try {
      await intoTheGame(game);
      await sleep(4000);
      const web = await game.page.screenshot();
      // The HUD's top rows (money, prosperity, bricks, the disaster bar, the round buttons)
      // and the +10 button; the world behind moves on its own and is left out. The two match
      // to about 0.6 of a step on average; the three counters' digits alone left out come to 3.
      const top = await meanDifference(game.page, desk, web, [0, 0, 1, 0.26]);
      assert.equal(top.size, undefined, `sizes differ: ${top.size}`);
      assert.ok(top.mean < 1.5, `the top of the HUD differs by ${top.mean.toFixed(1)} on average`);
      const button = await meanDifference(game.page, desk, web, [0.78, 0.7, 0.2, 0.1]);
      assert.ok(button.mean < 1.5, `the +10 button differs by ${button.mean.toFixed(1)} on average`);
    } finally {
      await game.context.close();
    }
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});

test("the start screen is laid out and lettered as in the desktop window of the same size", { skip: why || (!existsSync(gameBinary) && "no desktop game (SKYPERCH_GAME)") || (!existsSync("/usr/bin/Xvfb") && "no Xvfb") || false }, async (t) => {
  const dir = mkdtempSync(join(tmpdir(), "skyperch-desk-"));
  const display = await startDisplay();
  let desktop = null;
  try {
    // A player's desktop window, 405x720 (the size it was left at), on the start screen;
    // its own screenshot key (F12) writes what it shows into the data folder.
    const data = join(dir, "data");
    mkdirSync(data);
    writeFileSync(join(data, "window.json"), JSON.stringify({ x: 0, y: 0, width: 405, height: 720 }));
    desktop = spawn(gameBinary, ["--data-dir", data, "--config", join(dir, "config.json"), "--seed", "7", "--lang", "zh",
                                 "--server", "http://127.0.0.1:1"], { env: { ...process.env, DISPLAY: display.name }, stdio: "ignore" });
    const x = (args) => execFileSync("xdotool", args, { env: { ...process.env, DISPLAY: display.name }, encoding: "utf8" }).trim();
    const win = await until("the desktop window", () => {
      if (desktop.exitCode !== null) throw new Error("the desktop game ended");
      try {
        return x(["search", "--pid", String(desktop.pid)]).split("\n")[0];
      } catch {
        return null;
      }
    }, 30);
    await sleep(3000);
    x(["mousemove", "--window", win, "200", "100"]);
    x(["windowfocus", win]);
    x(["key", "F12"]);
    const shot = await until("the desktop's screenshot", () => readdirSync(data).find((f) => /^screenshot-.*\.png$/.test(f)), 20);
    await sleep(500);
    const desk = readFileSync(join(data, shot));

    const game = await openGame(browser, server.base, { width: 405, height: 720 });
    try {
      await game.load("/play/?nosw&lang=zh");
      await sleep(3000);
      assert.notEqual((await game.probe()).scene, "MainScene");
      const web = await game.page.screenshot();
      const whole = await meanDifference(game.page, desk, web, [0, 0, 1, 1]);
      assert.equal(whole.size, undefined, `sizes differ: ${whole.size}`);
      // The title (天空之塔) and the start button (开始游戏): lettered in both, in the same place.
      const cases = [["the title", [0.25, 0.26, 0.5, 0.1]], ["the start button", [0.27, 0.59, 0.46, 0.09]]];
      for (const [what, rect] of cases) {
        const d = await meanDifference(game.page, desk, web, rect);
        t.diagnostic(`${what}: ${d.mean.toFixed(2)} apart on average`);
        assert.ok(d.mean < 3, `${what} differs by ${d.mean.toFixed(1)} on average`);
        for (const [name, png] of [["desktop", desk], ["browser", web]]) {
          const s = await spread(game.page, png, rect);
          assert.ok(s > 10, `${what} in the ${name} screenshot looks empty (spread ${s.toFixed(1)})`);
        }
      }
      t.diagnostic(`the whole screen: ${whole.mean.toFixed(2)} apart on average`);
      assert.ok(whole.mean < 1, `the start screens differ by ${whole.mean.toFixed(2)} on average`);
    } finally {
      await game.context.close();
    }
  } finally {
    if (desktop && desktop.exitCode === null) desktop.kill("SIGTERM");
    await display.stop();
    rmSync(dir, { recursive: true, force: true });
  }
});

test("the nickname field takes text through the page's keyboard field", { skip: why || false }, async () => {
  const game = await openGame(browser, server.base);
  try {
    await intoTheGame(game);
    await sleep(1500);
    // The settings panel (the round button at the top right), then the name's Edit.
    await game.tap(0.928, 0.039);
    await sleep(1500);
    await game.tap(0.76, 0.522);
    await until("the keyboard field to take focus",
                () => game.page.evaluate(() => document.activeElement && document.activeElement.id === "skyperch-keyboard"), 10);
    // What a phone's keyboard sends: text input into the focused field, then Enter.
    await game.page.keyboard.type("Kite42");
    await sleep(300);
    await game.page.keyboard.press("Enter");
    await until("the new name on the server",
                async () => server.query("select count(*) from players where name = 'Kite42'") === "1", 20);
    // Editing over, the field lets go and the page's keyboard goes away.
    await until("the keyboard field to let go",
                () => game.page.evaluate(() => !document.activeElement || document.activeElement.id !== "skyperch-keyboard"), 10);
  } finally {
    await game.context.close();
  }
});

test("the screen follows the page from a small phone to a desktop window and a turned phone", { skip: why || false }, async () => {
  const game = await openGame(browser, server.base, { width: 360, height: 640 });
  try {
    await intoTheGame(game);
    const cases = [
      // page size, the game's screen: a portrait page is filled, a wide one gets a 3:4 column
      { page: [360, 640], screen: [360, 640] },
      { page: [768, 1024], screen: [768, 1024] },
      { page: [1280, 800], screen: [600, 800] },
      { page: [640, 360], screen: [270, 360] },
    ];
    for (const c of cases) {
      await game.page.setViewportSize({ width: c.page[0], height: c.page[1] });
      const p = await until(`the screen at ${c.page}`, async () => {
        const q = await game.probe();
        return Math.abs(q.width - c.screen[0]) <= 1 && Math.abs(q.height - c.screen[1]) <= 1 ? q : null;
      }, 10).catch(async (e) => assert.fail(`${e.message}: ${JSON.stringify(await game.probe())}`));
      assert.equal(p.scene, "MainScene");
    }
  } finally {
    await game.context.close();
  }
});

test("after one visit the game starts without a network", { skip: why || false }, async () => {
  const game = await openGame(browser, server.base);
  try {
    // With the service worker: the first visit fills its cache.
    await game.load("/play/");
    await until("the offline cache", () => game.page.evaluate(async () => {
      const r = await navigator.serviceWorker.ready;
      return !!r.active && (await caches.keys()).some((k) => k.startsWith("skyperch-"));
    }), 30);
    await game.context.setOffline(true);
    await game.load("/play/");
    assert.notEqual((await game.probe()).scene, undefined);
  } finally {
    await game.context.close();
  }
});

test("a page that hides stores when the session ended, in the browser's storage", { skip: why || false }, async () => {
  const game = await openGame(browser, server.base);
  try {
    await intoTheGame(game);
    const before = (await game.stored()).SessionEnd;
    assert.equal(before, undefined, "noted only once a minute or on hiding");
    // The event a browser sends as the page goes (closed, navigated away, put in the
    // background on a phone); headless pages never hide by themselves.
    await game.page.evaluate(() => window.dispatchEvent(new PageTransitionEvent("pagehide", { persisted: false })));
    const noted = await until("the session's end in storage", async () => (await game.stored()).SessionEnd, 10);
    assert.ok(Math.abs(noted - Date.now() / 1000) < 120, `SessionEnd ${noted}`);
  } finally {
    await game.context.close();
  }
});
