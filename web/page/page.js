// The page around the game. In order of appearance:
// - the loading bar: the code and the first content package are downloaded
//   here, so the bar follows the bytes really arriving (0 to 100 % once), and
//   each file is checked against the build's list before the game gets it;
// - the second content package (sounds, the battle's art), fetched once the
//   title shows (the game asks: Module.loadLateContent), with a thin bar;
// - the service worker, registered once everything is in, which keeps this
//   build for the next visit and for playing offline;
// - the drawing buffer's pixel ratio (Module.canvasPixelRatio), capped;
// - the rotate hint on a phone held upright (the game pauses behind it);
// - the full-screen button (with the landscape lock where the browser allows);
// - the audio context started by the first tap (browsers keep it suspended);
// - the game's options from the address (?arg=--autoplay&arg=--seconds&arg=60);
// - messages in the player's words, with a button to try again;
// - the log lines with their times for the tests (window.deepshotLog).
(function () {
  'use strict';
  if (window.deepshotTooOld) return;

  var BUILD = document.querySelector('meta[name="deepshot-build"]').content;
  var FILES = JSON.parse(document.getElementById('build-files').textContent);
  var VERSION = '?v=' + BUILD;
  // The drawing buffer holds at most this many pixels per design pixel.
  var MAX_DESIGN_RATIO = 2;
  var DESIGN_WIDTH = 960, DESIGN_HEIGHT = 540;

  var $ = function (id) { return document.getElementById(id); };
  var canvas = $('canvas');
  var loading = $('loading');
  var fill = $('loading-fill');
  var statusText = $('loading-status');
  var fullscreen = $('fullscreen');
  var message = $('message');
  var rotateHint = $('rotate-hint');

  var log = window.deepshotLog = [];
  // Work per frame (the game's callback, without the browser's compositing).
  var frames = window.deepshotFrames = { count: 0, busy: 0, first: 0, last: 0 };
  // Every percentage the bar showed, in order (the tests read it).
  var barSteps = window.deepshotBar = [];
  var frameStart = 0;
  var started = false;
  var stopped = false;

  function line(kind, text) {
    log.push({ t: performance.now(), text: String(text) });
    console[kind](text);
  }

  // ---- messages -------------------------------------------------------------
  var PROBLEMS = {
    network: ['Deepshot could not be downloaded',
      'The connection was lost or the server did not answer. Check that you are online, then try again.'],
    damaged: ['The game arrived damaged',
      'Some of its files did not download correctly. Trying again fetches them afresh.'],
    webgl: ['This browser cannot draw the game',
      'Deepshot needs WebGL, which is turned off or missing here. Turn on hardware acceleration in the ' +
      'browser\'s settings, or open the page in another browser.'],
    crashed: ['The game stopped unexpectedly',
      'Your progress up to the last coin is kept. Starting again usually helps.'],
    graphics: ['The graphics were lost',
      'The browser reset the game\'s drawing. Your progress is kept; start again to go on.'],
    updated: ['A new version of Deepshot is here',
      'The game was updated while it loaded. Start again to play the new version.'],
  };

  // A retry that could meet the same broken copy again clears the stored one.
  function forgetStoredCopy() {
    if (!window.caches) return Promise.resolve();
    return caches.keys().then(function (keys) {
      return Promise.all(keys.filter(function (k) { return k.indexOf('deepshot-') === 0; })
        .map(function (k) { return caches.delete(k); }));
    }).catch(function () {});
  }

  function problem(kind, detail) {
    if (stopped) return;
    stopped = true;
    var words = PROBLEMS[kind] || PROBLEMS.crashed;
    window.deepshotProblem = kind;
    if (detail) line('warn', 'page: ' + kind + ': ' + detail);
    loading.hidden = true;
    $('message-title').textContent = words[0];
    $('message-text').textContent = words[1];
    var button = $('message-button');
    button.textContent = 'Try again';
    button.onclick = function () {
      button.disabled = true;
      (kind === 'damaged' || kind === 'updated' ? forgetStoredCopy() : Promise.resolve())
        .then(function () { location.reload(); });
    };
    message.hidden = false;
    button.focus();
  }

  function ended(code) {
    $('message-title').textContent = 'The game has ended';
    $('message-text').textContent = 'Thanks for playing.';
    var button = $('message-button');
    button.textContent = 'Play again';
    button.onclick = function () { location.reload(); };
    message.hidden = false;
  }

  // ---- downloads with an honest bar -------------------------------------------
  // Each file counts with its size on the wire (Content-Length, compressed
  // when the server compresses), filled as its bytes arrive; the bar waits
  // for every file's size before it moves, so it never jumps back.
  var parts = {};
  var shown = 0;

  function paint() {
    var names = Object.keys(parts), total = 0, done = 0;
    for (var i = 0; i < names.length; i++) {
      var p = parts[names[i]];
      if (p.wire === null) return;
      total += p.wire;
      done += p.wire * Math.min(1, p.read / p.bytes);
    }
    var pct = total > 0 ? Math.floor(100 * done / total) : 0;
    if (pct < shown) return;
    shown = pct;
    if (barSteps[barSteps.length - 1] !== pct) barSteps.push(pct);
    fill.style.width = pct + '%';
    loading.setAttribute('aria-valuenow', String(pct));
    statusText.textContent = pct >= 100 ? 'Starting…' :
      'Loading… ' + (done / 1e6).toFixed(1) + ' of ' + (total / 1e6).toFixed(1) + ' MB';
  }

  function hex(buffer) {
    var bytes = new Uint8Array(buffer), s = '';
    for (var i = 0; i < bytes.length; i++) s += (bytes[i] < 16 ? '0' : '') + bytes[i].toString(16);
    return s;
  }

  // The file as the build listed it, or a rejection {kind, detail}. Counted
  // in the loading bar unless onProgress says otherwise (a function of the
  // file's count, or null: not followed).
  function download(name, onProgress) {
    var want = FILES[name];
    var part = { wire: null, read: 0, bytes: want.bytes };
    if (onProgress === undefined) {
      parts[name] = part;
      onProgress = paint;
    }
    return fetch(name + VERSION).catch(function (e) {
      throw { kind: 'network', detail: name + ': ' + e };
    }).then(function (response) {
      if (!response.ok) throw { kind: response.status === 404 ? 'damaged' : 'network',
        detail: name + ': HTTP ' + response.status };
      var length = +response.headers.get('Content-Length');
      var encoded = !!response.headers.get('Content-Encoding');
      part.wire = length > 0 && (encoded || length === want.bytes) ? length : want.bytes;
      var chunks = [], got = 0;
      function finish() {
        var out = new Uint8Array(got), at = 0;
        for (var i = 0; i < chunks.length; i++) { out.set(chunks[i], at); at += chunks[i].length; }
        return out.buffer;
      }
      var body;
      if (response.body && response.body.getReader) {
        var reader = response.body.getReader();
        body = (function pump() {
          return reader.read().then(function (r) {
            if (r.done) return finish();
            chunks.push(r.value);
            got += r.value.length;
            part.read = got;
            if (onProgress) onProgress(part);
            return pump();
          });
        })();
      } else {
        body = response.arrayBuffer().then(function (b) { got = b.byteLength; part.read = got; return b; });
      }
      return body.catch(function (e) { throw { kind: 'network', detail: name + ': ' + e }; });
    }).then(function (buffer) {
      if (buffer.byteLength !== want.bytes)
        throw { kind: 'damaged', detail: name + ': ' + buffer.byteLength + ' bytes, the build has ' + want.bytes };
      // The hash needs a secure context (an address typed from a phone may not be one).
      if (!(window.crypto && crypto.subtle)) return buffer;
      return crypto.subtle.digest('SHA-256', buffer).then(function (d) {
        if (hex(d) !== want.sha256) throw { kind: 'damaged', detail: name + ': its contents differ from the build\'s' };
        return buffer;
      });
    });
  }

  function scriptFrom(buffer, name) {
    return new Promise(function (resolve, reject) {
      var s = document.createElement('script');
      s.src = URL.createObjectURL(new Blob([buffer], { type: 'text/javascript' }));
      s.onload = function () { resolve(); };
      s.onerror = function () { reject({ kind: 'damaged', detail: name + ' does not run' }); };
      document.body.appendChild(s);
    });
  }

  // ---- the game's module ---------------------------------------------------------
  var query = new URLSearchParams(location.search);
  var args = query.getAll('arg');
  // ?buffer=full: the drawing buffer at the device's whole ratio (to measure what the cap saves).
  var fullBuffer = query.get('buffer') === 'full';
  var packages = {};

  window.Module = {
    canvas: canvas,
    arguments: args,
    print: function (text) { line('log', text); },
    printErr: function (text) { line('warn', text); },
    setStatus: function () { /* the page's bar follows the downloads itself */ },
    locateFile: function (path) { return path + VERSION; },
    // The packages were downloaded (and checked) by the page.
    getPreloadedPackage: function (name) {
      var key = name.replace(/\?.*$/, '').replace(/^.*\//, '');
      var b = packages[key];
      delete packages[key];
      return b || null;
    },
    instantiateWasm: function (imports, done) {
      WebAssembly.instantiate(packages['deepshot.wasm'], imports).then(function (r) {
        delete packages['deepshot.wasm'];
        done(r.instance);
      }).catch(function (e) { problem('damaged', 'deepshot.wasm: ' + e); });
      return {};
    },
    monitorRunDependencies: function (left) {
      if (left === 0 && lateState === 'unpacking') checkLate();
    },
    preMainLoop: function () { frameStart = performance.now(); },
    postMainLoop: function () {
      var now = performance.now();
      // The game's frames run now: its pause behind the rotate hint can take hold.
      if (!frames.count) { frames.first = now; updateRotateHint(); }
      frames.count += 1;
      frames.busy += now - frameStart;
      frames.last = now;
    },
    onRuntimeInitialized: function () {
      started = true;
      checkLate();
      loading.hidden = true;
      fullscreen.hidden = !document.fullscreenEnabled;
      canvas.focus();
      updateRotateHint();
    },
    onGameExit: function (code) {
      line('log', 'page: the game ended with code ' + code);
      window.deepshotExitCode = code;
      if (!args.length) ended(code);
    },
    onAbort: function (what) { problem('crashed', String(what)); },
    canvasPixelRatio: function () {
      var dpr = window.devicePixelRatio || 1;
      if (fullBuffer) return (window.deepshotCanvasRatio = dpr);
      var w = canvas.clientWidth || innerWidth, h = canvas.clientHeight || innerHeight;
      // The game fits its design into the window; beyond the design's own
      // pixels (times a cap) a bigger buffer only costs fill.
      var designScale = Math.min(w / DESIGN_WIDTH, h / DESIGN_HEIGHT);
      var ratio = Math.min(dpr, Math.min(dpr, MAX_DESIGN_RATIO) / Math.max(designScale, 0.01));
      window.deepshotCanvasRatio = ratio;
      return ratio;
    },
  };

  // ---- the second package, once the title shows --------------------------------
  var lateState = 'none';
  var lateBar = $('late-loading');
  var lateFill = $('late-fill');
  function checkLate() {
    if (lateState !== 'unpacking' || typeof FS === 'undefined') return;
    if (!FS.analyzePath('/Resources/Sound/ogg/CommonBg.mp3').exists) return;
    lateState = 'ready';
    Module.lateContentReady = true;
    lateBar.hidden = true;
    line('log', 'page: the battle\'s content is in');
    // A run with game options (a test, a measurement) is no visit to keep.
    if (!args.length) registerServiceWorker();
    else window.deepshotStored = 'not for runs with options';
  }
  Module.loadLateContent = function () {
    if (lateState !== 'none') return;
    lateState = 'fetching';
    lateBar.hidden = false;
    var data = download('deepshot-late.data', function (p) {
      lateFill.style.width = Math.floor(100 * Math.min(1, p.read / p.bytes)) + '%';
    });
    Promise.all([download('deepshot-late.js', null), data]).then(function (got) {
      packages['deepshot-late.data'] = got[1];
      lateState = 'unpacking';
      return scriptFrom(got[0], 'deepshot-late.js');
    }).then(checkLate).catch(function (e) {
      problem(e.kind || 'network', e.detail || String(e));
    });
  };

  // ---- the service worker: this build, kept for the next visit and offline ---------
  function registerServiceWorker() {
    if (!('serviceWorker' in navigator) || !window.isSecureContext) {
      window.deepshotStored = 'unavailable';
      return;
    }
    navigator.serviceWorker.register('sw.js').then(function () {
      return navigator.serviceWorker.ready;
    }).then(function () {
      return caches.has('deepshot-' + BUILD);
    }).then(function (has) {
      window.deepshotStored = has ? BUILD : 'incomplete';
    }).catch(function (e) {
      window.deepshotStored = 'failed';
      line('warn', 'page: this build is not kept for offline play: ' + e);
    });
  }

  // ---- start ----------------------------------------------------------------------
  function hasWebGL() {
    try {
      var probe = document.createElement('canvas');
      return !!(probe.getContext('webgl') || probe.getContext('experimental-webgl'));
    } catch (e) {
      return false;
    }
  }

  if (!hasWebGL()) {
    problem('webgl', 'no WebGL context');
    return;
  }
  paint();
  var first = [download('deepshot.js'), download('deepshot.wasm'), download('deepshot.data')];
  // A fixed-frame-time run (the tests' repeatable runs) takes everything
  // first: its timeline must not depend on when the second package arrives.
  var allFirst = args.indexOf('--fixed-dt') >= 0;
  if (allFirst) first.push(download('deepshot-late.js'), download('deepshot-late.data'));
  Promise.all(first).then(function (got) {
    packages['deepshot.wasm'] = got[1];
    packages['deepshot.data'] = got[2];
    paint();
    if (!allFirst) return scriptFrom(got[0], 'deepshot.js');
    // The second loader first: it queues its files for the game's start-up.
    lateState = 'unpacking';
    packages['deepshot-late.data'] = got[4];
    return scriptFrom(got[3], 'deepshot-late.js').then(function () { return scriptFrom(got[0], 'deepshot.js'); });
  }).catch(function (e) {
    problem(e.kind || 'network', e.detail || String(e));
  });

  canvas.addEventListener('webglcontextlost', function (e) {
    e.preventDefault();
    problem('graphics', 'WebGL context lost');
  });
  window.addEventListener('error', function (e) {
    if (!started) problem('crashed', e.message);
  });

  // ---- a phone held upright -----------------------------------------------------------
  var paused = false;
  function isPhone() {
    var touch = navigator.maxTouchPoints > 0 || matchMedia('(pointer: coarse)').matches;
    return touch && Math.min(screen.width, screen.height) <= 600;
  }
  function updateRotateHint() {
    var upright = isPhone() && innerHeight > innerWidth;
    rotateHint.hidden = !upright;
    window.deepshotRotateHint = upright;
    if (started && Module._kelp_page_set_paused && (upright !== paused || upright)) {
      paused = upright;
      Module._kelp_page_set_paused(upright ? 1 : 0);
    }
  }
  window.addEventListener('resize', updateRotateHint);
  window.addEventListener('orientationchange', updateRotateHint);
  // Coming back to the tab resumes the game; behind the hint it stays paused.
  document.addEventListener('visibilitychange', function () { setTimeout(updateRotateHint, 0); });
  window.addEventListener('focus', function () { setTimeout(updateRotateHint, 0); });
  updateRotateHint();

  // ---- sound ----------------------------------------------------------------------------
  // The first tap or key starts the sound (the game's audio context is made
  // suspended until the page is touched). A touch grants that only when it
  // ends: hence touchend and pointerup, not just the starts SDL listens to.
  function resumeAudio() {
    var sdl = window.Module.SDL2;
    if (sdl && sdl.audioContext && sdl.audioContext.state === 'suspended') sdl.audioContext.resume();
  }
  ['pointerdown', 'pointerup', 'touchend', 'mousedown', 'keydown', 'click'].forEach(function (type) {
    document.addEventListener(type, resumeAudio, { capture: true, passive: true });
  });

  // ---- full screen ---------------------------------------------------------------------
  fullscreen.addEventListener('click', function () {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(function () {});
    } else {
      document.documentElement.requestFullscreen({ navigationUI: 'hide' }).then(function () {
        // Where the browser allows (phones, mostly), keep it sideways.
        if (screen.orientation && screen.orientation.lock)
          return screen.orientation.lock('landscape').catch(function () {});
      }).catch(function () {});
    }
    canvas.focus();
  });
  document.addEventListener('fullscreenchange', function () {
    fullscreen.title = document.fullscreenElement ? 'Leave full screen' : 'Full screen';
    fullscreen.setAttribute('aria-label', fullscreen.title);
  });
})();
