// Runs in the page before the game's main: the saved game's folder on IDBFS, loaded from the
// browser's storage first, and the writes back to it that the game asks for after each commit.
var Module = typeof Module !== 'undefined' ? Module : {};
(function () {
  var saveFolder = '/save'; // kBrowserSaveFolder in save_sync.h
  var syncing = false, again = false;

  function reportSaveError(what, err) {
    console.warn('citydrive: ' + what + ' the saved game in the browser\'s storage: ' + err);
  }

  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    FS.mkdir(saveFolder);
    FS.mount(IDBFS, {}, saveFolder);
    addRunDependency('citydrive-save');
    FS.syncfs(true, function (err) {
      if (err) reportSaveError('cannot read', err);
      removeRunDependency('citydrive-save');
    });
  });

  // One write at a time; a change during a write is written after it.
  Module.citydriveSyncSave = function () {
    if (syncing) { again = true; return; }
    syncing = true;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err) reportSaveError('cannot write', err);
      Module.citydriveSaveWrites = (Module.citydriveSaveWrites || 0) + 1;
      if (again) { again = false; Module.citydriveSyncSave(); }
    });
  };

  // True while a write to the browser's storage is running or queued (the page's tests wait on it).
  Module.citydriveSaveBusy = function () { return syncing || again; };

  // The screen as the game lays it out (screen_probe.h), for the page's tests.
  Module.citydriveScreen = function () {
    return JSON.parse(UTF8ToString(Module._citydrive_describe_screen(Module.citydriveLoop || 0)));
  };

  // Asks the game's link opener for a link, as its buttons do (for the page's tests): true when it
  // was opened, false when refused.
  Module.citydriveOpenLink = function (url) {
    return ccall('citydrive_open_link', 'number', ['number', 'string'], [Module.citydriveLoop || 0, String(url)]) === 1;
  };

  // The game's log as written so far (for the page's tests): the one citydrive.log under the
  // home folder, where the game keeps its state; empty before it is written.
  Module.citydriveLog = function () {
    function find(folder) {
      var names = FS.readdir(folder);
      for (var i = 0; i < names.length; i++) {
        if (names[i] === '.' || names[i] === '..') continue;
        var path = folder + '/' + names[i];
        if (FS.isDir(FS.stat(path).mode)) { var inside = find(path); if (inside) return inside; }
        else if (names[i] === 'citydrive.log') return path;
      }
      return null;
    }
    var file = FS.analyzePath('/home').exists ? find('/home') : null;
    return file ? FS.readFile(file, { encoding: 'utf8' }) : '';
  };

  Module.citydriveEnded = function (code) {
    Module.citydriveExitCode = code;
    if (Module.onCitydriveEnded) Module.onCitydriveEnded(code);
  };
})();
