// Runs in the page before the game's main: the saved game's folder on IDBFS, loaded from the
// browser's storage first, and the writes back to it that the game asks for after each commit.
// One tab at a time holds the saved game (a Web Lock): a second tab waits, says so through the
// page (Module.onSaveHeldElsewhere) and may ask for it; the holder then stops its game, finishes
// its writes and lets go, and only then does the second tab read the saved game and start.
var Module = typeof Module !== 'undefined' ? Module : {};
(function () {
  var saveFolder = '/save'; // kBrowserSaveFolder in save_sync.h
  var lockName = 'citydrive-save';
  var syncing = false, again = false, writing = true, afterWrites = [];
  // No write before the saved game is read: a write of the still empty folder would clear it.
  var saveRead = false, writeAfterRead = false;
  var letGo = null; // ends this tab's hold on the saved game

  function reportSaveError(what, err) {
    console.warn('citydrive: ' + what + ' the saved game in the browser\'s storage: ' + err);
  }

  function readSave() {
    FS.syncfs(true, function (err) {
      if (err) reportSaveError('cannot read', err);
      saveRead = true;
      removeRunDependency('citydrive-save');
      if (writeAfterRead) { writeAfterRead = false; Module.citydriveSyncSave(); }
    });
  }

  // Another tab asks for the saved game: this one's game stops here, its last writes land, and the
  // lock goes to the other tab.
  function giveUp() {
    if (!writing) return;
    Module.citydriveHold('elsewhere', true);
    whenWritten(function () {
      writing = false;
      if (letGo) letGo();
      if (Module.onSaveTakenOver) Module.onSaveTakenOver();
    });
  }

  var channel = typeof BroadcastChannel === 'function' ? new BroadcastChannel(lockName) : null;
  if (channel) channel.onmessage = function (event) { if (event.data === 'take-over' && letGo) giveUp(); };

  // Reads the saved game once the lock is this tab's, and holds the lock until giveUp; a steal by
  // another tab (one whose ask this tab never answered) stops this one's writes too. Without the
  // lock (asked for only if free) whenHeldElsewhere is called.
  function holdSave(options, whenHeldElsewhere) {
    navigator.locks.request(lockName, options, function (lock) {
      if (!lock) { whenHeldElsewhere(); return null; }
      readSave();
      return new Promise(function (release) { letGo = release; });
    }).catch(function (err) {
      if (options.signal && options.signal.aborted) return; // the wait given up for a steal
      writing = false;
      Module.citydriveHold('elsewhere', true);
      if (Module.onSaveTakenOver) Module.onSaveTakenOver();
    });
  }

  // This tab waits for the saved game; takeOver() asks the tab that has it, and takes it from a tab
  // that does not answer within a few seconds (asleep or stuck).
  function waitForSave() {
    var waiting = new AbortController();
    holdSave({ signal: waiting.signal });
    var asked = false;
    Module.onSaveHeldElsewhere(function takeOver() {
      if (asked) return;
      asked = true;
      if (channel) channel.postMessage('take-over');
      setTimeout(function () {
        if (letGo) return;
        waiting.abort();
        holdSave({ steal: true });
      }, channel ? 5000 : 0);
    });
  }

  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    FS.mkdir(saveFolder);
    FS.mount(IDBFS, {}, saveFolder);
    addRunDependency('citydrive-save');
    if (!navigator.locks || !Module.onSaveHeldElsewhere) { readSave(); return; }
    holdSave({ ifAvailable: true }, waitForSave);
  });

  // One write at a time; a change during a write is written after it. None once another tab has
  // the saved game.
  Module.citydriveSyncSave = function () {
    if (!writing) return;
    if (!saveRead) { writeAfterRead = true; return; }
    if (syncing) { again = true; return; }
    syncing = true;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err) reportSaveError('cannot write', err);
      Module.citydriveSaveWrites = (Module.citydriveSaveWrites || 0) + 1;
      if (again) { again = false; Module.citydriveSyncSave(); return; }
      var then = afterWrites;
      afterWrites = [];
      then.forEach(function (f) { f(); });
    });
  };

  // Calls then once every write asked for so far has landed, after one more of its own.
  function whenWritten(then) {
    afterWrites.push(then);
    Module.citydriveSyncSave();
  }

  // True while a write to the browser's storage is running or queued (the page's tests wait on it).
  Module.citydriveSaveBusy = function () { return syncing || again || writeAfterRead; };
  // True while this tab holds the saved game and writes it.
  Module.citydriveHoldsSave = function () { return writing && !!letGo; };

  // The game's frames and sound stop while anything holds it (the phone upright, the saved game
  // gone to another tab) and go on when nothing does.
  var holds = {}, paused = false, soundHeld = false; // soundHeld: suspended here, not waiting for a first gesture
  function applyHolds() {
    var held = Object.keys(holds).some(function (k) { return holds[k]; });
    if (!Module.citydriveLoop || held === paused) return;
    paused = held;
    var sound = Module.SDL2 && Module.SDL2.audioContext;
    if (held) {
      Module.pauseMainLoop();
      if (sound && sound.state === 'running') { sound.suspend(); soundHeld = true; }
    } else {
      Module.resumeMainLoop();
      if (sound && soundHeld) { sound.resume(); soundHeld = false; }
    }
  }
  Module.citydriveHold = function (reason, on) { holds[reason] = on; applyHolds(); };
  Module.citydriveHeld = function () { return paused; };
  Module.postRun = Module.postRun || [];
  Module.postRun.push(applyHolds); // main has handed its frames to the page by now

  // The long music tracks are not in the first download (tools/web_site.py): the first time the
  // game asks for one, its file is fetched and written over the stub in the page's file system.
  // Until then (and for a while after a failed fetch) it is not ready.
  var streamed = Module.citydriveStreamed || {}, arrived = {}, fetching = {};
  Module.citydriveStreamReady = function (path) {
    if (!(path in streamed) || arrived[path]) return true;
    if (fetching[path]) return false;
    fetching[path] = true;
    fetch(streamed[path]).then(function (reply) {
      if (!reply.ok) throw new Error('HTTP ' + reply.status);
      return reply.arrayBuffer();
    }).then(function (bytes) {
      FS.writeFile(path, new Uint8Array(bytes));
      arrived[path] = true;
    }).catch(function (err) {
      console.warn('citydrive: the music ' + path + ' could not be fetched from ' + streamed[path] + ' (' + err + '); it is asked for again in 10 s');
      setTimeout(function () { fetching[path] = false; }, 10000);
    });
    return false;
  };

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
