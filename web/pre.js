// Runs before the game in the web page. The game reads its pictures, sounds and maps from
// /game (packed with the page) and keeps datasave.dat and configsave.dat there too; this keeps
// a copy of those two in the browser's storage (IndexedDB, mounted at /save), read back when
// the page opens and written again after every save, so a best time outlives the page.

Module.preRun = Module.preRun || [];

(function () {
  var kept = ['datasave.dat', 'configsave.dat'];
  var syncing = false;
  var again = false;
  var startProblem = null;

  function say(path, problem) {
    var text = String(problem && problem.message ? problem.message : problem);
    if (Module.calledRun) {
      Module.ccall('pokotan_storage_failed', null, ['string', 'string'], [path, text]);
    } else {
      startProblem = [path, text];
    }
  }

  // One write to IndexedDB at a time; a save during one is written after it.
  function writeStorage(path) {
    if (syncing) {
      again = true;
      return;
    }
    syncing = true;
    FS.syncfs(false, function (error) {
      syncing = false;
      if (error) say(path, error);
      if (again) {
        again = false;
        writeStorage(path);
      }
    });
  }

  Module.pokotanKeep = function (path) {
    var name = path.replace(/^.*\//, '');
    if (kept.indexOf(name) < 0) return;
    try {
      FS.writeFile('/save/' + name, FS.readFile('/game/' + name));
    } catch (error) {
      say(path, error);
      return;
    }
    writeStorage(path);
  };

  Module.preRun.push(function () {
    FS.mkdirTree('/game');
    FS.chdir('/game');
    FS.mkdir('/save');
    try {
      FS.mount(IDBFS, {}, '/save');
    } catch (error) {
      say('datasave.dat', error);
      return;
    }
    addRunDependency('pokotan-storage');
    FS.syncfs(true, function (error) {
      if (error) {
        say('datasave.dat', error);
      } else {
        kept.forEach(function (name) {
          if (FS.analyzePath('/save/' + name).exists) {
            FS.writeFile('/game/' + name, FS.readFile('/save/' + name));
          }
        });
      }
      removeRunDependency('pokotan-storage');
    });
  });

  Module.postRun = Module.postRun || [];
  Module.postRun.push(function () {
    if (startProblem) say(startProblem[0], startProblem[1]);
  });
})();
