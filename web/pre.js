// Runs inside the game's module before main: the save folder is IndexedDB
// (IDBFS at /save, read in before main starts), the content is at /Resources,
// and Module.persistSaves() copies the save folder back to IndexedDB. The game
// asks for that after every store write and when the page hides; requests
// made while a copy runs are folded into one more copy after it.
(function () {
  var SAVE_DIR = '/save';
  var busy = false, again = false;

  function persist() {
    if (typeof FS === 'undefined' || !FS.syncfs) return;
    if (busy) { again = true; return; }
    busy = true;
    FS.syncfs(false, function (err) {
      busy = false;
      if (err) console.error('save: cannot write to IndexedDB: ' + err);
      else Module.savesPersisted += 1;
      if (again) { again = false; persist(); }
    });
  }
  Module.persistSaves = persist;
  Module.savesPersisted = 0; // copies finished (the tests wait on it)
  Module.saveSyncBusy = function () { return busy || again; };

  var preRun = Module.preRun ? [].concat(Module.preRun) : [];
  preRun.unshift(function () {
    ENV.DEEPSHOT_DATA_DIR = SAVE_DIR;
    ENV.DEEPSHOT_RESOURCES = '/Resources';
    FS.mkdir(SAVE_DIR);
    FS.mount(IDBFS, {}, SAVE_DIR);
    addRunDependency('load-saves');
    FS.syncfs(true, function (err) {
      // Without IndexedDB (a private window may refuse it) the game still
      // runs; its progress then lasts as long as the page.
      if (err) console.error('save: cannot read IndexedDB, progress will not be kept: ' + err);
      removeRunDependency('load-saves');
    });
  });
  Module.preRun = preRun;

  // The page may be discarded once hidden; what is in memory goes now.
  addEventListener('pagehide', persist);
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') persist();
  });
})();
