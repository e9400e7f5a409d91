// The page's side of the browser host (joined to the front of skyperch.js): the player's
// data folder kept in IndexedDB, the on-screen keyboard, sound started by the first touch,
// and the hooks the program calls (Module.skyperchPage).
if (typeof window !== "undefined") {
  (function () {
    const page = (Module.skyperchPage = Module.skyperchPage || {});
    const dataDir = "/data";
    let syncing = false;
    let again = false;
    let ready = false;
    page.syncs = 0;

    // Writes the data folder to IndexedDB; a request while one runs is done after it.
    page.persist = function () {
      if (!ready) return;
      if (syncing) {
        again = true;
        return;
      }
      syncing = true;
      FS.syncfs(false, function (err) {
        syncing = false;
        page.syncs++;
        if (err) console.error("skyperch: saving the data folder failed: " + err);
        if (again) {
          again = false;
          page.persist();
        }
      });
    };

    // Any write under the data folder (the store's commits, the message list, the log)
    // asks for a save once the current task ends, so a frame's writes go in one.
    let queued = false;
    function changed(path) {
      if (!ready || queued || !path || path.indexOf(dataDir + "/") !== 0) return;
      queued = true;
      setTimeout(function () {
        queued = false;
        page.persist();
      }, 0);
    }

    function watchFs() {
      const write = FS.write;
      FS.write = function (stream) {
        const n = write.apply(this, arguments);
        changed(stream && stream.path);
        return n;
      };
      for (const name of ["rename", "unlink", "truncate"]) {
        const original = FS[name];
        FS[name] = function (path) {
          const r = original.apply(this, arguments);
          changed(typeof path === "string" ? path : "");
          return r;
        };
      }
    }

    Module.preRun = Module.preRun || [];
    Module.preRun.push(function () {
      FS.mkdir(dataDir);
      FS.mount(IDBFS, {}, dataDir);
      addRunDependency("skyperch-data");
      FS.syncfs(true, function (err) {
        if (err) console.error("skyperch: reading the data folder failed: " + err);
        ready = true;
        watchFs();
        removeRunDependency("skyperch-data");
      });
    });

    page.newString = function (s) {
      const n = lengthBytesUTF8(s) + 1;
      const p = _malloc(n);
      stringToUTF8(s, p, n);
      return p;
    };

    // Sound may only start from a touch, a click or a key: resume it on the first one.
    function wakeAudio() {
      const sdl = Module.SDL2;
      const ctx = sdl && sdl.audioContext;
      if (ctx && ctx.state === "suspended") ctx.resume();
    }
    for (const type of ["touchend", "pointerup", "mousedown", "keydown"]) {
      window.addEventListener(type, wakeAudio, { capture: true, passive: true });
    }

    // The hidden field that brings up a phone's keyboard for a focused text field. What it
    // takes goes to the game as typed text; it keeps its own keys from the canvas's handler.
    let field = null;
    function keyboardField() {
      if (field) return field;
      field = document.createElement("input");
      field.type = "text";
      field.id = "skyperch-keyboard";
      field.setAttribute("autocomplete", "off");
      field.setAttribute("autocapitalize", "off");
      field.setAttribute("enterkeyhint", "done");
      field.setAttribute("aria-label", "text");
      document.body.appendChild(field);
      const send = function () {
        if (field.value) {
          const p = page.newString(field.value);
          Module._skyperch_page_text(p);
          _free(p);
          field.value = "";
        }
      };
      field.addEventListener("input", function (e) {
        if (!e.isComposing) send();
      });
      field.addEventListener("compositionend", send);
      const key = function (e) {
        e.stopPropagation();
        const code = e.key === "Backspace" ? 0 : e.key === "Enter" ? 1 : -1;
        if (code >= 0 && !e.isComposing) {
          Module._skyperch_page_key(code, e.type === "keydown" ? 1 : 0);
          if (code === 1) e.preventDefault();
        }
      };
      field.addEventListener("keydown", key);
      field.addEventListener("keyup", key);
      field.addEventListener("keypress", function (e) {
        e.stopPropagation();
      });
      return field;
    }
    page.textWanted = function (wanted) {
      const f = keyboardField();
      if (wanted) {
        f.focus({ preventScroll: true });
      } else {
        f.blur();
      }
      document.body.classList.toggle("typing", wanted);
    };

    // A page that hides may never come back: store the session's end and save now.
    function hidden() {
      if (!ready || !Module._skyperch_page_hidden) return;
      Module._skyperch_page_hidden();
      page.persist();
    }
    document.addEventListener("visibilitychange", function () {
      if (document.visibilityState === "hidden") hidden();
    });
    window.addEventListener("pagehide", hidden);

    page.probe = function () {
      return Module._skyperch_probe ? JSON.parse(UTF8ToString(Module._skyperch_probe())) : {};
    };
    page.started = function () {
      page.startedAt = performance.now();
    };
    page.firstFrame = function () {
      page.firstFrameAt = performance.now();
      console.log("skyperch: first frame after " + Math.round(page.firstFrameAt) + " ms");
      const loading = document.getElementById("loading");
      if (loading) loading.remove();
    };
    page.failure = function (text) {
      const loading = document.getElementById("loading");
      if (loading) loading.textContent = text;
    };
  })();
}
