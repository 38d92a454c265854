// The save as a file, beside the game: Export downloads the whole progress
// in the format `deepshot --export-save` writes (docs/save-data.md), Import
// takes such a file (from this browser or a desktop), has the game check it
// and restarts the game on it; the save it replaces is kept in the save
// folder as a dated backup. The game does the writing and checking itself
// (deepshot_export_save / deepshot_check_save); a checked file waits in the
// save folder as import-pending.json, which the next start reads in.
// window.deepshotSaves.exportText() / importText(text) are the same actions
// without the file dialogs (the tests use them).
(function () {
  'use strict';
  var EXPORT = '/tmp/deepshot-export.json';
  var IMPORT = '/tmp/deepshot-import.json';
  var ERROR = '/tmp/deepshot-save-error.txt';
  var PENDING = '/save/import-pending.json';

  var style = document.createElement('style');
  style.textContent =
    '#saves { position: fixed; top: max(8px, env(safe-area-inset-top)); right: calc(56px + env(safe-area-inset-right)); }' +
    '#saves > button { width: 40px; height: 40px; padding: 9px; border: 0; border-radius: 8px; color: #e8f6ff;' +
    '  background: rgba(4, 36, 58, 0.55); cursor: pointer; opacity: 0.7; }' +
    '#saves > button:hover, #saves.open > button { opacity: 1; }' +
    '#saves .panel { position: absolute; right: 0; top: 46px; width: 230px; padding: 10px; border-radius: 8px;' +
    '  background: rgba(4, 36, 58, 0.92); box-shadow: 0 2px 10px rgba(0, 0, 0, 0.4); font-size: 14px; }' +
    '#saves .panel button { display: block; width: 100%; margin: 0 0 8px; padding: 8px; border: 0; border-radius: 6px;' +
    '  background: #3fd0ff; color: #04243a; font-size: 14px; cursor: pointer; }' +
    '#saves .status { min-height: 1.2em; overflow-wrap: anywhere; opacity: 0.9; }';
  document.head.appendChild(style);

  var box = document.createElement('div');
  box.id = 'saves';
  box.innerHTML =
    '<button type="button" id="saves-toggle" title="Move your save" aria-label="Move your save" aria-expanded="false">' +
    '<svg viewBox="0 0 24 24" width="22" height="22" aria-hidden="true"><path fill="currentColor" d="M5 3h11l5 5v11a2 ' +
    '2 0 0 1-2 2H5a2 2 0 0 1-2-2V5a2 2 0 0 1 2-2zm2 2v5h9V5H7zm5 8a3 3 0 1 0 0 6 3 3 0 0 0 0-6z"/></svg></button>' +
    '<div class="panel" hidden>' +
    '<button type="button" id="save-export">Export save</button>' +
    '<button type="button" id="save-import">Import save…</button>' +
    '<input type="file" id="save-import-file" accept=".json,application/json" hidden>' +
    '<div class="status" id="save-status" role="status"></div></div>';
  // Among the page's own buttons where the page has a toolbar for them.
  (document.getElementById('toolbar') || document.body).appendChild(box);
  var panel = box.querySelector('.panel');
  var status = document.getElementById('save-status');
  var fileInput = document.getElementById('save-import-file');

  function say(text) { status.textContent = text; }
  function game() { return window.Module && Module.FS && Module._deepshot_export_save ? Module : null; }
  function errorText(m) {
    try { return m.FS.readFile(ERROR, { encoding: 'utf8' }) || 'unknown error'; } catch (e) { return 'unknown error'; }
  }
  function stamp() { return new Date().toISOString().replace(/[-:]/g, '').replace('T', '-').slice(0, 15); }

  // The whole save as the export's text; throws with the game's reason.
  function exportText() {
    var m = game();
    if (!m) throw new Error('the game is still loading');
    if (m._deepshot_export_save() !== 0) throw new Error(errorText(m));
    return m.FS.readFile(EXPORT, { encoding: 'utf8' });
  }

  // Resolves false (with the reason shown) for a file the game refuses;
  // otherwise restarts the page once the file is in IndexedDB.
  function importText(text) {
    var m = game();
    if (!m) { say('The game is still loading.'); return Promise.resolve(false); }
    m.FS.writeFile(IMPORT, text);
    if (m._deepshot_check_save() !== 0) {
      say('Not imported: ' + errorText(m).replace(IMPORT + ': ', ''));
      return Promise.resolve(false);
    }
    m.FS.writeFile(PENDING, text);
    say('Restarting on the imported save…');
    var before = m.savesPersisted || 0;
    if (m.persistSaves) m.persistSaves();
    return new Promise(function (resolve) {
      (function wait() {
        if (m.persistSaves && ((m.savesPersisted || 0) <= before || m.saveSyncBusy())) return setTimeout(wait, 30);
        resolve(true);
        location.reload();
      })();
    });
  }
  window.deepshotSaves = { exportText: exportText, importText: importText };

  document.getElementById('saves-toggle').addEventListener('click', function () {
    panel.hidden = !panel.hidden;
    box.classList.toggle('open', !panel.hidden);
    this.setAttribute('aria-expanded', String(!panel.hidden));
    if (!panel.hidden) say('');
  });
  // A click elsewhere (the game) closes the panel.
  document.addEventListener('pointerdown', function (e) {
    if (!panel.hidden && !box.contains(e.target)) {
      panel.hidden = true;
      box.classList.remove('open');
      document.getElementById('saves-toggle').setAttribute('aria-expanded', 'false');
    }
  }, true);
  document.getElementById('save-export').addEventListener('click', function () {
    var text;
    try { text = exportText(); } catch (e) { say('Not exported: ' + e.message); return; }
    var a = document.createElement('a');
    a.href = URL.createObjectURL(new Blob([text], { type: 'application/json' }));
    a.download = 'deepshot-save-' + stamp() + '.json';
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(function () { URL.revokeObjectURL(a.href); }, 10000);
    say('Downloaded ' + a.download + '.');
  });
  document.getElementById('save-import').addEventListener('click', function () { fileInput.click(); });
  fileInput.addEventListener('change', function () {
    var file = fileInput.files && fileInput.files[0];
    fileInput.value = '';
    if (!file) return;
    // Far larger than any save: not read at all (the game's own limit is 1 MiB).
    if (file.size > 1048576) { say('Not imported: ' + file.name + ' is far larger than any save.'); return; }
    var reader = new FileReader();
    reader.onload = function () { importText(new Uint8Array(reader.result)); };
    reader.onerror = function () { say('Not imported: ' + file.name + ' cannot be read.'); };
    reader.readAsArrayBuffer(file);
  });
})();
