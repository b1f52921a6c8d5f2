// The page around the game: it loads the game's three files with a progress bar, says in words
// what went wrong, fits the frame to the screen, turns the on-screen controls of a touch
// screen into the game's buttons, which the game reads as it reads keys and pads, and gives the
// sound a mute button and two volumes that the game keeps in its settings.
(function () {
  'use strict';

  // The files the page downloads, with their sizes (written by the build).
  var FILES = {"pokotan.js": 0, "pokotan.wasm": 0, "pokotan.data": 0};
  var FRAME_WIDTH = 512;
  var FRAME_HEIGHT = 384;
  // The game's buttons as it numbers them.
  var BUTTONS = {up: 2, down: 3, decide: 4, back: 5, pause: 6};

  var $ = function (id) { return document.getElementById(id); };
  var canvas = $('canvas');
  var touchShown = false;
  var started = false;

  // ---- What went wrong, in words ----

  var NOTICES = {
    storage: 'This browser does not let the page keep anything (a private window, a game ' +
      'site\'s frame, or storage turned off): you can play, but records are not kept once ' +
      'the page is closed.',
    sound: 'This browser could not start the sound: the game plays silently.',
  };

  // Something the game can run without: said once, until the player closes it.
  function notice(what) {
    var notices = $('notices');
    if (notices.querySelector('[data-what="' + what + '"]')) return;
    var line = document.createElement('p');
    line.textContent = NOTICES[what];
    line.dataset.what = what;
    var close = document.createElement('button');
    close.type = 'button';
    close.textContent = '×';
    close.title = 'close';
    close.addEventListener('click', function () {
      line.remove();
      notices.hidden = !notices.children.length;
    });
    line.appendChild(close);
    notices.appendChild(line);
    notices.hidden = false;
  }

  // Something that stops the game: said instead of the loading bar or over the frame.
  function problem(text) {
    $('loading').hidden = true;
    $('problem-text').textContent = text;
    $('problem').hidden = false;
  }

  function missing(name, status) {
    if (status === 404) {
      return 'The game could not be loaded: its file ' + name + ' is missing on the server ' +
        '(404). The page may be half updated: reload it in a minute.';
    }
    return 'The game could not be loaded: the server answered ' + status + ' for ' + name +
      '. Reload the page to try again.';
  }

  // ---- Loading, with one bar over every file ----

  function totalBytes() {
    return Object.keys(FILES).reduce(function (sum, name) { return sum + FILES[name]; }, 0);
  }

  var received = {};
  function showProgress() {
    var done = Object.keys(received).reduce(function (s, n) { return s + received[n]; }, 0);
    var total = Math.max(totalBytes(), done);
    $('bar').style.width = (total ? 100 * done / total : 0).toFixed(1) + '%';
    $('progress-text').textContent = 'Loading ' + (done / 1048576).toFixed(1) + ' / ' +
      (total / 1048576).toFixed(1) + ' MB';
  }

  function broken(name) {
    return new Error('The connection broke while loading ' + name + ': check the network and ' +
      'reload the page.');
  }

  // The file's bytes, counted into the bar as they come.
  function readCounting(name, body) {
    var reader = body.getReader();
    var parts = [];
    var length = 0;
    received[name] = 0;
    function next() {
      return reader.read().then(function (chunk) {
        if (chunk.done) return joined(parts, length);
        parts.push(chunk.value);
        length += chunk.value.length;
        received[name] = length;
        showProgress();
        return next();
      });
    }
    return next().catch(function () { throw broken(name); });
  }

  function joined(parts, length) {
    var all = new Uint8Array(length);
    var at = 0;
    parts.forEach(function (part) {
      all.set(part, at);
      at += part.length;
    });
    return all.buffer;
  }

  // The game's code is compiled while it comes in, beside the data.
  function compiling(response) {
    if (!WebAssembly.compileStreaming) return null;
    return WebAssembly.compileStreaming(new Response(response,
      {headers: {'Content-Type': 'application/wasm'}}));
  }

  function download(name) {
    return fetch(name).catch(function () {
      throw broken(name);
    }).then(function (response) {
      if (!response.ok) throw new Error(missing(name, response.status));
      if (!response.body || !response.body.getReader) {
        return response.arrayBuffer().then(function (bytes) { return {bytes: bytes}; });
      }
      var streams = name.slice(-5) === '.wasm' ? response.body.tee() : [response.body];
      var compiled = streams[1] ? compiling(streams[1]) : null;
      return readCounting(name, streams[0]).then(function (bytes) {
        return {bytes: bytes, compiled: compiled};
      });
    });
  }

  function runGame(files) {
    var code = files['pokotan.wasm'];
    Module.instantiateWasm = function (imports, receive) {
      var module = code.compiled ? code.compiled.catch(function () {
        return WebAssembly.compile(code.bytes);
      }) : WebAssembly.compile(code.bytes);
      module.then(function (compiled) {
        return WebAssembly.instantiate(compiled, imports).then(function (instance) {
          receive(instance, compiled);
        });
      }).catch(function (error) {
        problem('This browser could not start the game\'s code (' + error + '). Reload the ' +
          'page, or open it in a current Firefox, Chrome, Edge or Safari.');
      });
      return {};
    };
    Module.getPreloadedPackage = function () { return files['pokotan.data'].bytes; };
    var script = document.createElement('script');
    script.src = URL.createObjectURL(new Blob([files['pokotan.js'].bytes],
      {type: 'text/javascript'}));
    document.body.appendChild(script);
  }

  function load() {
    if (location.protocol === 'file:') {
      problem('This page cannot run from a file on your disk: the browser only loads the game ' +
        'from a web server. Serve the folder (scripts/web --serve starts one at ' +
        'http://localhost:8600/) and open it there.');
      return;
    }
    if (typeof WebAssembly !== 'object' || typeof fetch !== 'function') {
      problem('This browser is too old to run the game (it needs WebAssembly): open the page ' +
        'in a current Firefox, Chrome, Edge or Safari.');
      return;
    }
    showProgress();
    var names = Object.keys(FILES);
    Promise.all(names.map(download)).then(function (buffers) {
      var files = {};
      names.forEach(function (name, i) { files[name] = buffers[i]; });
      $('progress-text').textContent = 'Starting…';
      runGame(files);
    }).catch(function (error) {
      problem(error.message);
    });
  }

  // The sound's AudioContext, opened at once, while the game downloads (it takes a while to
  // start), and here rather than by SDL, so that a browser that refuses one leaves the game
  // running silently (SDL then finds no sound at all) and says so.
  function openSound() {
    var Context = window.AudioContext || window.webkitAudioContext;
    try {
      if (!Context) throw new Error('no Web Audio');
      return {audioContext: new Context()};
    } catch (error) {
      window.AudioContext = undefined;
      window.webkitAudioContext = undefined;
      console.warn('the sound cannot start: ' + error);
      window.setTimeout(function () { notice('sound'); });
      return {};
    }
  }

  window.Module = {
    SDL2: openSound(),
    canvas: canvas,
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
    pokotanNotice: notice,
    onRuntimeInitialized: function () {
      started = true;
      $('loading').hidden = true;
      document.body.classList.add('running');
      fit();
      keepForOffline();
    },
    // The game has read its settings by now: the sound's controls show them.
    postRun: [function () { readSound(); }],
    onAbort: function (what) {
      problem('The game stopped with an error (' + what + '). Reload the page to play again.');
    },
  };

  window.addEventListener('error', function (event) {
    if (!started) problem('The game could not start: ' + event.message + '. Reload the page.');
  });

  // ---- The frame, as large as the page allows ----

  // Room the on-screen controls take: beside the frame on a wide screen, below it on a tall one.
  var SIDE_CONTROLS = 130;
  var BELOW_CONTROLS = 200;

  function frameScale(width, height) {
    var fit = Math.min(width / FRAME_WIDTH, height / FRAME_HEIGHT);
    var whole = Math.floor(fit);
    // A whole multiple keeps every pixel square; taken when it fills nearly as much.
    return whole >= 1 && whole / fit >= 0.9 ? whole : fit;
  }

  // Below a phone's notch or status bar, where the page is drawn under it.
  function safeTop() {
    return parseFloat(getComputedStyle($('safe')).paddingTop) || 0;
  }

  // The room the frame has: all the page, or with the controls beside it or below it,
  // whichever leaves the larger frame.
  function frameRoom(width, height) {
    var whole = {width: width, height: height, beside: width * FRAME_HEIGHT >= height * FRAME_WIDTH};
    if (!touchShown) return whole;
    var beside = {width: Math.max(width - 2 * SIDE_CONTROLS, width / 2), height: height,
      beside: true};
    var below = {width: width, height: Math.max(height - BELOW_CONTROLS - safeTop(), height / 2),
      beside: false};
    var fits = function (room) { return Math.min(room.width / FRAME_WIDTH, room.height / FRAME_HEIGHT); };
    return fits(beside) >= fits(below) ? beside : below;
  }

  function fit() {
    var width = window.innerWidth;
    var height = window.innerHeight;
    var room = frameRoom(width, height);
    document.body.classList.toggle('landscape', room.beside);
    document.body.classList.toggle('portrait', !room.beside);
    var scale = frameScale(room.width, room.height);
    var frameWidth = Math.floor(FRAME_WIDTH * scale);
    var frameHeight = Math.floor(FRAME_HEIGHT * scale);
    // Shrunk below one pixel a pixel, nearest-neighbour sampling would drop whole rows of the
    // picture (outlines, letters): the browser's smooth scaling keeps them.
    canvas.classList.toggle('shrunk', scale < 1);
    var top = touchShown && !room.beside ? safeTop() : Math.floor((height - frameHeight) / 2);
    var stage = $('stage');
    stage.style.left = Math.floor((width - frameWidth) / 2) + 'px';
    stage.style.top = top + 'px';
    stage.style.width = frameWidth + 'px';
    stage.style.height = frameHeight + 'px';
    var style = document.body.style;
    style.setProperty('--frame-width', frameWidth + 'px');
    style.setProperty('--frame-bottom', top + frameHeight + 'px');
    placeSoundPanel();
  }
  window.addEventListener('resize', fit);

  // ---- Keys ----

  // The keys of the game never scroll the page.
  var GAME_KEYS = ['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', ' ', 'PageUp', 'PageDown',
    'Home', 'End'];
  window.addEventListener('keydown', function (event) {
    if (GAME_KEYS.indexOf(event.key) >= 0) event.preventDefault();
    showTouch(false);
  });

  // The first key, click or tap lets the sound play, as browsers ask; it reaches the game too.
  function startSound() {
    var audio = Module.SDL2 && Module.SDL2.audioContext;
    if (audio && audio.state !== 'running') audio.resume();
  }
  ['keydown', 'mousedown', 'pointerup', 'touchend'].forEach(function (type) {
    window.addEventListener(type, startSound, true);
  });

  // ---- Touch ----

  function press(button, held) {
    document.body.classList.add('tapped');
    if (started) Module.ccall('pokotan_touch', null, ['number', 'number'], [button, held ? 1 : 0]);
  }

  function showTouch(shown) {
    if (touchShown === shown) return;
    touchShown = shown;
    document.body.classList.toggle('touch', shown);
    fit();
  }

  // Each on-screen button is held while any finger is on it.
  function holdable(element, button) {
    var fingers = {};
    var count = 0;
    function down(event) {
      event.preventDefault();
      if (fingers[event.pointerId]) return;
      fingers[event.pointerId] = true;
      if (count++ === 0) {
        element.classList.add('held');
        press(button, true);
      }
    }
    function up(event) {
      if (!fingers[event.pointerId]) return;
      delete fingers[event.pointerId];
      if (--count === 0) {
        element.classList.remove('held');
        press(button, false);
      }
    }
    element.addEventListener('pointerdown', down);
    ['pointerup', 'pointercancel', 'pointerleave'].forEach(function (type) {
      element.addEventListener(type, up);
    });
  }

  Object.keys(BUTTONS).forEach(function (name) {
    holdable($('touch-' + name), BUTTONS[name]);
  });

  // A swipe up or down on the frame jumps or slides, held until the finger lifts.
  var SWIPE = 24;  // CSS pixels
  var swipes = {};
  canvas.addEventListener('pointerdown', function (event) {
    if (event.pointerType !== 'touch') return;
    swipes[event.pointerId] = {y: event.clientY, button: -1};
  });
  canvas.addEventListener('pointermove', function (event) {
    var swipe = swipes[event.pointerId];
    if (!swipe || swipe.button >= 0) return;
    var moved = event.clientY - swipe.y;
    if (Math.abs(moved) < SWIPE) return;
    swipe.button = moved < 0 ? BUTTONS.up : BUTTONS.down;
    press(swipe.button, true);
  });
  ['pointerup', 'pointercancel'].forEach(function (type) {
    canvas.addEventListener(type, function (event) {
      var swipe = swipes[event.pointerId];
      delete swipes[event.pointerId];
      if (swipe && swipe.button >= 0) press(swipe.button, false);
    });
  });

  // The controls come with the first touch and go with a key or a pad's button.
  window.addEventListener('pointerdown', function (event) {
    if (event.pointerType === 'touch') showTouch(true);
  }, true);
  function padUsed() {
    var pads = navigator.getGamepads ? navigator.getGamepads() : [];
    for (var i = 0; i < pads.length; i++) {
      var pad = pads[i];
      if (pad && pad.buttons.some(function (b) { return b.pressed; })) return true;
    }
    return false;
  }
  window.setInterval(function () {
    if (touchShown && padUsed()) showTouch(false);
    readSound();  // M in the game mutes too: the button follows
  }, 250);
  // No menu or selection on a long press.
  document.addEventListener('contextmenu', function (event) { event.preventDefault(); });

  // ---- The sound: mute, and the music's and the effects' volumes ----

  // The game holds the settings (and keeps them in settings.txt); the controls show its copy.
  var sound = {music: 10, effects: 10, muted: false};
  var soundSaid = '';
  var SLIDERS = ['music', 'effects'];

  function showSound() {
    var mute = $('mute');
    mute.setAttribute('aria-pressed', String(sound.muted));
    mute.setAttribute('aria-label', sound.muted ? 'Unmute' : 'Mute');
    mute.title = (sound.muted ? 'Unmute' : 'Mute') + ' (M)';
    $('sound-panel').classList.toggle('muted', sound.muted);
    SLIDERS.forEach(function (name) {
      // Not while a finger or the mouse holds the slider: it would jump back under it.
      if (document.activeElement !== $(name)) $(name).value = sound[name];
      $(name + '-value').textContent = sound[name];
    });
  }

  function readSound() {
    if (!started) return;
    var said = Module.UTF8ToString(Module._pokotan_sound());
    if (said === soundSaid) return;
    soundSaid = said;
    sound = JSON.parse(said);
    showSound();
  }

  function setSound(change) {
    if (!started) return;
    Object.keys(change).forEach(function (name) { sound[name] = change[name]; });
    Module.ccall('pokotan_set_sound', 'number', ['number', 'number', 'number'],
      [sound.music, sound.effects, sound.muted ? 1 : 0]);
    readSound();
    showSound();
  }

  // The keys are the game's: a control clicked or dragged gives the focus back at once, so that
  // Enter or Space do not press it again and the arrows move the cat, not a slider.
  function giveFocusBack(event) {
    var control = event.currentTarget;
    if (document.activeElement === control) control.blur();
  }

  function panelOpen() {
    return !$('sound-panel').hidden;
  }

  function openPanel(open) {
    $('sound-panel').hidden = !open;
    document.body.classList.toggle('sound-open', open);
    $('sound-open').setAttribute('aria-expanded', String(open));
    if (open) {
      readSound();
      placeSoundPanel();
    }
  }

  // Where the panel leaves the frame uncovered: its volumes one under the other below the
  // buttons where that is beside, above or below the frame, else in one row beside the buttons
  // above the frame; over the frame only in a window too small for any of those.
  var PANEL_COLUMN = 150;  // the narrowest the panel is, its volumes one under the other
  var PANEL_ROW = 360;     // and in one row
  function placeSoundPanel() {
    var panel = $('sound-panel');
    if (panel.hidden) return;
    var buttons = $('sound').getBoundingClientRect();
    var stage = $('stage').getBoundingClientRect();
    var full = $('full').getBoundingClientRect();
    var column = {left: buttons.left, top: buttons.bottom + 8,
      width: Math.min(260, window.innerWidth - buttons.left - 8)};
    var besideFrame = stage.left - buttons.left - 8;
    if (besideFrame >= PANEL_COLUMN) column.width = Math.min(column.width, besideFrame);
    put(panel, column, false);
    var bottom = column.top + panel.offsetHeight;
    var rowWidth = full.left - 8 - (buttons.right + 8);
    if (besideFrame < PANEL_COLUMN && buttons.top < stage.bottom && bottom > stage.top &&
        buttons.bottom + 4 <= stage.top && rowWidth >= PANEL_ROW) {
      put(panel, {left: buttons.right + 8, top: buttons.top, width: Math.min(520, rowWidth),
        height: buttons.height}, true);
    }
  }

  function put(panel, place, row) {
    panel.classList.toggle('row', row);
    panel.style.left = place.left + 'px';
    panel.style.top = place.top + 'px';
    panel.style.width = place.width + 'px';
    panel.style.height = place.height ? place.height + 'px' : '';
  }

  $('mute').addEventListener('click', function (event) {
    setSound({muted: !sound.muted});
    giveFocusBack(event);
  });
  $('sound-open').addEventListener('click', function (event) {
    openPanel(!panelOpen());
    giveFocusBack(event);
  });
  SLIDERS.forEach(function (name) {
    var slider = $(name);
    slider.addEventListener('input', function () {
      var change = {};
      change[name] = Number(slider.value);
      setSound(change);
    });
    ['change', 'pointerup', 'pointercancel', 'touchend'].forEach(function (type) {
      slider.addEventListener(type, function (event) {
        giveFocusBack(event);
        showSound();
      });
    });
  });
  // A click or a tap anywhere else closes the panel.
  window.addEventListener('pointerdown', function (event) {
    if (!panelOpen()) return;
    if ($('sound-panel').contains(event.target) || $('sound-open').contains(event.target)) return;
    openPanel(false);
  }, true);

  // ---- Full screen, in landscape where the browser allows ----

  $('full').addEventListener('click', function () {
    if (document.fullscreenElement) {
      document.exitFullscreen();
      return;
    }
    var root = document.documentElement;
    if (!root.requestFullscreen) return;
    root.requestFullscreen().then(function () {
      if (screen.orientation && screen.orientation.lock) {
        return screen.orientation.lock('landscape');
      }
    }).catch(function () {});
  });

  // ---- Offline, after one visit ----

  // Once the game runs, so that keeping the files never takes the network from the first load
  // (the files just downloaded are in the browser's cache, and come from there).
  function keepForOffline() {
    if (!('serviceWorker' in navigator) || location.protocol === 'file:') return;
    navigator.serviceWorker.register('sw.js').catch(function (error) {
      console.warn('the page will not work offline: ' + error);
    });
  }

  showTouch(window.matchMedia && window.matchMedia('(pointer: coarse)').matches);
  fit();
  load();
})();
