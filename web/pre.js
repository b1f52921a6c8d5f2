// Runs before the game in the web page. The game reads its pictures, sounds and maps from
// /game (packed with the page) and keeps its records (datasave.dat), its button map
// (configsave.dat) and the player's settings (settings.txt) there too; this keeps a copy of
// those in the browser's storage (IndexedDB, mounted at /save), read back when the page opens
// and written again after every save, so a best time or a volume outlives the page. Two tabs
// of the game save one at a time (the browser's lock), and each first takes the better of its
// records and the stored ones, so neither loses the other's best; the button map and the
// settings are the last tab's that saved them. The best runs' replays (best-short.replay ...
// best-endless.replay) are kept the same way: the game writes one only when it beats the one it
// found, and the last tab's to save it is kept.

Module.preRun = Module.preRun || [];

(function () {
  var kept = ['datasave.dat', 'configsave.dat', 'settings.txt', 'best-short.replay',
    'best-normal.replay', 'best-long.replay', 'best-endless.replay'];
  var records = 'datasave.dat';
  var storageUsable = true;
  var merging = false;
  var writing = Promise.resolve();
  var startProblem = null;
  var told = typeof BroadcastChannel === 'function' ? new BroadcastChannel('pokotan-records') : null;

  // A storage that refuses because it is full, rather than refusing the page altogether.
  function full(problem) {
    return !!problem && (problem.name === 'QuotaExceededError' ||
      /quota|full/i.test(String(problem.message || problem)));
  }

  // On the console and, in words, on the page.
  function say(path, problem) {
    var text = String(problem && problem.message ? problem.message : problem);
    if (Module.pokotanNotice) Module.pokotanNotice(full(problem) ? 'storageFull' : 'storage');
    if (Module.calledRun) {
      Module.ccall('pokotan_storage_failed', null, ['string', 'string'], [path, text]);
    } else {
      startProblem = [path, text];
    }
  }

  function sync(fromStorage) {
    return new Promise(function (resolve, reject) {
      FS.syncfs(fromStorage, function (error) {
        if (error) reject(error); else resolve();
      });
    });
  }

  // One save at a time across the browser's tabs; without the lock API, one at a time here.
  function underLock(work) {
    if (navigator.locks && navigator.locks.request) {
      return navigator.locks.request('pokotan-records', work);
    }
    writing = writing.then(work, work);
    return writing;
  }

  // The stored records may hold another tab's best: the game takes the better of each before
  // its own are stored.
  function mergeStoredRecords() {
    if (!FS.analyzePath('/save/' + records).exists) return;
    merging = true;
    try {
      Module.ccall('pokotan_merge_records', null, ['string'], ['/save/' + records]);
    } finally {
      merging = false;
    }
  }

  function store(name) {
    return underLock(function () {
      return sync(true).then(function () {
        if (name === records) mergeStoredRecords();
        FS.writeFile('/save/' + name, FS.readFile('/game/' + name));
        return sync(false);
      }).then(function () {
        if (told && name === records) told.postMessage('saved');
      });
    }).catch(function (error) {
      say(name, error);
    });
  }

  Module.pokotanKeep = function (path) {
    var name = path.replace(/^.*\//, '');
    if (name === 'settings.txt' && Module.pokotanLanguage) Module.pokotanLanguage();
    if (kept.indexOf(name) < 0 || merging || !storageUsable) return;
    store(name);
  };

  // Another tab saved: the title shows the stored records the next time it is opened.
  if (told) {
    told.onmessage = function () {
      underLock(function () {
        return sync(true).then(mergeStoredRecords);
      }).catch(function (error) {
        say(records, error);
      });
    };
  }

  function storageOpens() {
    try {
      return typeof indexedDB !== 'undefined' && indexedDB !== null;
    } catch (error) {  // a sandboxed frame may refuse even to name it
      return false;
    }
  }

  function readStorage() {
    addRunDependency('pokotan-storage');
    sync(true).then(function () {
      kept.forEach(function (name) {
        if (FS.analyzePath('/save/' + name).exists) {
          FS.writeFile('/game/' + name, FS.readFile('/save/' + name));
        }
      });
    }).catch(function (error) {
      storageUsable = false;
      say(records, error);
    }).then(function () {
      // The pictures of the language the settings name, before the first frame.
      return Module.pokotanLanguage && Module.pokotanLanguage();
    }).then(function () {
      removeRunDependency('pokotan-storage');
    });
  }

  // Without stored settings the game shows the browser's language.
  function languageWithoutStorage() {
    if (!Module.pokotanLanguage) return;
    addRunDependency('pokotan-language');
    Promise.resolve(Module.pokotanLanguage()).then(function () {
      removeRunDependency('pokotan-language');
    });
  }

  Module.preRun.push(function () {
    FS.mkdirTree('/game');
    FS.chdir('/game');
    FS.mkdir('/save');
    if (!storageOpens()) {
      storageUsable = false;
      say(records, 'this browser has no IndexedDB');
      languageWithoutStorage();
      return;
    }
    try {
      FS.mount(IDBFS, {}, '/save');
    } catch (error) {
      storageUsable = false;
      say(records, error);
      languageWithoutStorage();
      return;
    }
    readStorage();
  });

  Module.postRun = Module.postRun || [];
  Module.postRun.push(function () {
    if (startProblem) say(startProblem[0], startProblem[1]);
  });
})();
