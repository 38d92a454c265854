// The page around the game: the loading bar while the code and content
// download, the full-screen button, the audio context started by the first
// tap (browsers keep it suspended until then), the game's options from the
// address (?arg=--autoplay&arg=--seconds&arg=60), a message when the game
// ends or cannot start, and the log lines with their times for the tests
// (window.deepshotLog).
(function () {
  'use strict';
  var canvas = document.getElementById('canvas');
  var loading = document.getElementById('loading');
  var fill = document.getElementById('loading-fill');
  var statusText = document.getElementById('loading-status');
  var fullscreen = document.getElementById('fullscreen');
  var message = document.getElementById('message');

  var log = window.deepshotLog = [];
  // Work per frame (the game's callback, without the browser's compositing).
  var frames = window.deepshotFrames = { count: 0, busy: 0, first: 0, last: 0 };
  var frameStart = 0;

  function line(kind, text) {
    log.push({ t: performance.now(), text: String(text) });
    console[kind](text);
  }

  function show(text, buttonText) {
    document.getElementById('message-text').textContent = text;
    document.getElementById('message-button').textContent = buttonText || 'Play again';
    message.hidden = false;
  }
  document.getElementById('message-button').addEventListener('click', function () { location.reload(); });

  function progress(done, total, text) {
    var pct = total > 0 ? Math.min(100, Math.round(100 * done / total)) : 0;
    fill.style.width = pct + '%';
    loading.setAttribute('aria-valuenow', String(pct));
    statusText.textContent = text;
  }

  var args = new URLSearchParams(location.search).getAll('arg');
  var started = false;

  window.Module = {
    canvas: canvas,
    arguments: args,
    print: function (text) { line('log', text); },
    printErr: function (text) { line('warn', text); },
    setStatus: function (text) {
      // "Downloading data... (123/456)" while the content arrives.
      var m = /\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/.exec(text || '');
      if (m) progress(+m[1], +m[2], 'Loading the sea… ' + Math.round(+m[2] / 1048576) + ' MB');
      else if (text) statusText.textContent = text;
    },
    monitorRunDependencies: function (left) {
      if (left === 0 && !started) progress(1, 1, 'Starting…');
    },
    preMainLoop: function () { frameStart = performance.now(); },
    postMainLoop: function () {
      var now = performance.now();
      if (!frames.count) frames.first = now;
      frames.count += 1;
      frames.busy += now - frameStart;
      frames.last = now;
    },
    onRuntimeInitialized: function () {
      started = true;
      loading.hidden = true;
      fullscreen.hidden = !document.fullscreenEnabled;
      canvas.focus();
    },
    onGameExit: function (code) {
      line('log', 'page: the game ended with code ' + code);
      window.deepshotExitCode = code;
      if (!args.length) show('The game has ended.');
    },
    onAbort: function (what) {
      loading.hidden = true;
      show('The game stopped: ' + what, 'Reload');
    },
  };

  canvas.addEventListener('webglcontextlost', function (e) {
    e.preventDefault();
    show('The graphics were lost (the browser reset WebGL).', 'Reload');
  });
  window.addEventListener('error', function (e) {
    if (!started) { loading.hidden = true; show('The game cannot start: ' + e.message, 'Reload'); }
  });
  try {
    var probe = document.createElement('canvas');
    if (!(probe.getContext('webgl') || probe.getContext('experimental-webgl')))
      show('This browser has no WebGL, which the game draws with.', 'Reload');
  } catch (e) { /* the game's own start-up reports it */ }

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

  fullscreen.addEventListener('click', function () {
    if (document.fullscreenElement) document.exitFullscreen();
    else document.documentElement.requestFullscreen({ navigationUI: 'hide' }).catch(function () {});
    canvas.focus();
  });
  document.addEventListener('fullscreenchange', function () {
    fullscreen.title = document.fullscreenElement ? 'Leave full screen' : 'Full screen';
  });
})();
