// The page around the game: it loads the game's three files with a progress bar, says in words
// what went wrong, fits the frame to the screen, turns the on-screen controls of a touch
// screen into the game's buttons, which the game reads as it reads keys and pads, gives the
// sound a mute button and two volumes that the game keeps in its settings, and lists the kept
// best runs to download, share as a link or watch, with any replay the player opens.
(function () {
  'use strict';

  // The files the page downloads, with their sizes (written by the build): the game's code, its
  // data, its sounds, which come once the title is shown, and the pictures with words in each
  // language, of which the page downloads the shown language's first and the other's only when
  // the game switches to it.
  var FILES = {"pokotan.js": 0, "pokotan.wasm": 0, "pokotan.data": 0, "pokotan-sound.data": 0, "pokotan-ja.data": 0, "pokotan-en.data": 0};
  var GAME_FILES = ['pokotan.js', 'pokotan.wasm', 'pokotan.data'];
  var LANGUAGE_PACKS = {ja: 'pokotan-ja.data', en: 'pokotan-en.data'};
  var SOUNDS = 'pokotan-sound.data';
  var LANGUAGE_KEPT = 'pokotan-language';  // the game's language at the last visit
  var FRAME_WIDTH = 512;
  var FRAME_HEIGHT = 384;
  // The game's buttons as it numbers them.
  var BUTTONS = {up: 2, down: 3, decide: 4, back: 5, pause: 6};

  var $ = function (id) { return document.getElementById(id); };
  var canvas = $('canvas');
  var touchShown = false;
  var started = false;

  // ---- The page's own words, in the game's language ----

  // {0}, {1}: the values filled in. The game's own words are in its text tables; these are the
  // page's, around it.
  var WORDS = {
    en: {
      loading: 'Loading {0} / {1} MB', starting: 'Starting…', cannotStart: 'ぽこたんらん！ cannot start',
      storage: 'This browser does not let the page keep anything (storage turned off, or a ' +
        'frame of another site): you can play, but records are not kept once the page is closed.',
      storageFull: 'The browser\'s storage for this page is full: you can play, but records ' +
        'are not kept once the page is closed. Free some space in the browser\'s site settings.',
      sound: 'This browser could not start the sound: the game plays silently.',
      noSounds: 'The game\'s sounds could not be loaded ({0}): it plays silently. Reload the ' +
        'page to try again.',
      close: 'Close',
      missing: 'The game could not be loaded: its file {0} is missing on the server (404). The ' +
        'page may be half updated: reload it in a minute.',
      status: 'The game could not be loaded: the server answered {0} for {1}. Reload the page ' +
        'to try again.',
      broken: 'The connection broke while loading {0}: check the network and reload the page.',
      noCode: 'This browser could not start the game\'s code ({0}). Reload the page, or open it ' +
        'in a current Firefox, Chrome, Edge or Safari.',
      fromFile: 'This page cannot run from a file on your disk: the browser only loads the game ' +
        'from a web server. Serve the folder (scripts/web --serve starts one at ' +
        'http://localhost:8600/) and open it there.',
      tooOld: 'This browser is too old to run the game (it needs WebAssembly): open the page in ' +
        'a current Firefox, Chrome, Edge or Safari.',
      stopped: 'The game stopped with an error ({0}). Reload the page to play again.',
      notStarted: 'The game could not start: {0}. Reload the page.',
      jump: 'Jump', slide: 'Slide', decide: 'OK', back: 'Back', pause: 'Pause',
      keys: '↑ or Space jump · ↓ slide · Z, Enter or a click decides · X back · C pause · M mute',
      taps: 'Tap the picture or OK to start · a tap jumps, a swipe down slides',
      turn: 'Turn the phone for a bigger picture',
      full: 'Full screen', mute: 'Mute', unmute: 'Unmute', volumes: 'Volumes', music: 'Music',
      effects: 'Effects', musicVolume: 'Music volume', effectsVolume: 'Effects volume',
      replays: 'Replays', bestRuns: 'Best runs',
      none: 'None kept yet: a course\'s best time or the endless run\'s best distance keeps its ' +
        'run here.',
      openFile: 'Open a replay…', faster: 'Watch faster', play: 'Play',
      watch: 'Watch', watchTitle: 'Watch {0}', download: 'Download', downloadTitle: 'Download {0}',
      copyLink: 'Copy link', linkTitle: 'A link that plays {0}',
      copyByHand: 'Copy this link to {0}:',
      copied: 'The link to {0} is copied: whoever opens it watches the run.',
      refused: 'The replay {0} cannot be played: {1}. The game goes on.',
      inLink: 'in this page\'s link',
      badLink: 'The replay in this page\'s link cannot be read: the link is cut short or ' +
        'changed. The game plays as usual.',
      ended: 'The replay of {0} has ended.', playing: '▶ Replay {0} · {1} left',
      unreadable: 'The file {0} cannot be read: {1}',
    },
    ja: {
      loading: 'よみこみ中 {0} / {1} MB', starting: 'はじまります…',
      cannotStart: 'ぽこたんらん！ をはじめられません',
      storage: 'このブラウザーではページが何も保存できません（保存がオフか、ほかのサイトの枠の中）。' +
        'あそべますが、ページを閉じると記録は残りません。',
      storageFull: 'このページのためのブラウザーの保存領域がいっぱいです。あそべますが、ページを' +
        '閉じると記録は残りません。ブラウザーのサイトの設定で空きを作ってください。',
      sound: 'このブラウザーでは音を出せませんでした。音なしであそべます。',
      noSounds: 'ゲームの音を読みこめませんでした（{0}）。音なしであそべます。' +
        '再読みこみするともう一度ためします。',
      close: '閉じる',
      missing: 'ゲームを読みこめませんでした：ファイル {0} がサーバーにありません（404）。' +
        '更新の途中かもしれません。少ししてから再読みこみしてください。',
      status: 'ゲームを読みこめませんでした：{1} にサーバーが {0} と答えました。' +
        '再読みこみしてください。',
      broken: '{0} の読みこみ中に接続が切れました。ネットワークを確かめて再読みこみしてください。',
      noCode: 'このブラウザーではゲームのコードを動かせませんでした（{0}）。再読みこみするか、' +
        '新しい Firefox、Chrome、Edge、Safari で開いてください。',
      fromFile: 'このページはディスクのファイルからは動きません：ブラウザーはゲームをウェブサーバー' +
        'からしか読みこみません。フォルダーをサーバーで公開して（scripts/web --serve で ' +
        'http://localhost:8600/ に立ちます）そこで開いてください。',
      tooOld: 'このブラウザーは古くてゲームを動かせません（WebAssembly が要ります）。新しい ' +
        'Firefox、Chrome、Edge、Safari で開いてください。',
      stopped: 'ゲームがエラーで止まりました（{0}）。再読みこみするとまたあそべます。',
      notStarted: 'ゲームをはじめられませんでした：{0}。再読みこみしてください。',
      jump: 'ジャンプ', slide: 'スライド', decide: 'けってい', back: 'もどる', pause: 'ポーズ',
      keys: '↑かスペース ジャンプ · ↓ スライド · Z、Enter かクリック けってい · X もどる · ' +
        'C ポーズ · M 音を消す',
      taps: '画面か「けってい」をタップしてスタート · タップでジャンプ、下へスワイプでスライド',
      turn: 'スマホを横にすると大きな画面であそべます',
      full: '全画面', mute: '音を消す', unmute: '音を出す', volumes: '音量', music: '音楽',
      effects: '効果音', musicVolume: '音楽の音量', effectsVolume: '効果音の音量',
      replays: 'リプレイ', bestRuns: 'ベストラン',
      none: 'まだありません：コースのベストタイムやエンドレスのベスト距離を出すと、その走りが' +
        'ここに残ります。',
      openFile: 'リプレイを開く…', faster: '早送り', play: 'あそぶ',
      watch: '見る', watchTitle: '{0} を見る', download: 'ダウンロード',
      downloadTitle: '{0} をダウンロード', copyLink: 'リンクをコピー',
      linkTitle: '{0} を再生するリンク', copyByHand: '{0} へのリンクをコピーしてください：',
      copied: '{0} へのリンクをコピーしました：開いた人はその走りを見られます。',
      refused: 'リプレイ {0} は再生できません：{1}。ゲームはそのまま続きます。',
      inLink: '（このページのリンク）',
      badLink: 'このページのリンクのリプレイを読めません：リンクが途中で切れているか、' +
        '変わっています。ゲームはふつうにあそべます。',
      ended: '{0} のリプレイが終わりました。', playing: '▶ リプレイ {0} · のこり {1}',
      unreadable: 'ファイル {0} を読めません：{1}',
    },
  };
  var language = 'en';  // the page's: the game's once it runs

  function words(key) {
    var values = Array.prototype.slice.call(arguments, 1);
    return (WORDS[language][key] || WORDS.en[key]).replace(/\{(\d)\}/g, function (all, i) {
      return values[Number(i)];
    });
  }

  // The words of the page's elements: data-words for the text, data-words-title and
  // data-words-label for the title and the aria-label.
  function showWords() {
    document.documentElement.lang = language;
    [['words', function (e, t) { e.textContent = t; }],
      ['words-title', function (e, t) { e.title = t; }],
      ['words-label', function (e, t) { e.setAttribute('aria-label', t); }]].forEach(function (k) {
      document.querySelectorAll('[data-' + k[0] + ']').forEach(function (element) {
        k[1](element, words(element.getAttribute('data-' + k[0])));
      });
    });
    if (started) {
      soundSaid = '';
      readSound();
      replaysSaid = '';
      watchingSaid = '';
      readWatching();
    }
  }

  function speak(wanted) {
    if (wanted === language) return;
    language = wanted;
    showWords();
  }

  // ---- What went wrong, in words ----

  // Something the game can run without: said once, until the player closes it (a notice with
  // text of its own replaces the one before it of the same kind).
  function notice(what, text) {
    var notices = $('notices');
    var before = notices.querySelector('[data-what="' + what + '"]');
    if (before && !text) return;
    if (before) before.remove();
    var line = document.createElement('p');
    line.textContent = text || words(what);
    line.dataset.what = what;
    var close = document.createElement('button');
    close.type = 'button';
    close.textContent = '×';
    close.title = words('close');
    close.setAttribute('aria-label', words('close'));
    close.addEventListener('click', function () {
      line.remove();
      notices.hidden = !notices.children.length;
      placeHints();
    });
    line.appendChild(close);
    notices.appendChild(line);
    notices.hidden = false;
    placeHints();
  }

  // Something that stops the game: said instead of the loading bar or over the frame.
  function problem(text) {
    $('loading').hidden = true;
    $('problem-text').textContent = text;
    $('problem').hidden = false;
  }

  function missing(name, status) {
    return status === 404 ? words('missing', name) : words('status', status, name);
  }

  // ---- Loading, with one bar over every file ----

  var loading = [];  // the files downloaded before the game starts
  function totalBytes() {
    return loading.reduce(function (sum, name) { return sum + FILES[name]; }, 0);
  }

  var received = {};
  function showProgress() {
    var done = Object.keys(received).reduce(function (s, n) { return s + received[n]; }, 0);
    var total = Math.max(totalBytes(), done);
    $('bar').style.width = (total ? 100 * done / total : 0).toFixed(1) + '%';
    $('progress-text').textContent = words('loading', (done / 1048576).toFixed(1),
      (total / 1048576).toFixed(1));
  }

  function broken(name) {
    return new Error(words('broken', name));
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
        problem(words('noCode', error));
      });
      return {};
    };
    Module.preRun.push(function () {
      Object.keys(files).forEach(function (name) {
        if (/\.data$/.test(name)) unpack(files[name].bytes);
      });
    });
    var script = document.createElement('script');
    script.src = URL.createObjectURL(new Blob([files['pokotan.js'].bytes],
      {type: 'text/javascript'}));
    document.body.appendChild(script);
  }

  function load() {
    if (location.protocol === 'file:') {
      problem(words('fromFile'));
      return;
    }
    if (typeof WebAssembly !== 'object' || typeof fetch !== 'function') {
      problem(words('tooOld'));
      return;
    }
    packsIn[language] = true;
    loading = GAME_FILES.concat([LANGUAGE_PACKS[language]]);
    showProgress();
    var names = loading;
    Promise.all(names.map(download)).then(function (buffers) {
      var files = {};
      names.forEach(function (name, i) { files[name] = buffers[i]; });
      $('progress-text').textContent = words('starting');
      runGame(files);
    }).catch(function (error) {
      problem(error.message);
    });
  }

  // ---- The pictures with words, in the game's language ----

  // The packed files (web/pack_data.py) into the game's folder.
  function unpack(buffer) {
    var view = new DataView(buffer);
    var indexLength = view.getUint32(0, true);
    var index = JSON.parse(new TextDecoder().decode(new Uint8Array(buffer, 4, indexLength)));
    var at = 4 + indexLength;
    index.forEach(function (entry) {
      var path = '/game/' + entry[0];
      Module.FS.mkdirTree(path.replace(/\/[^/]*$/, ''));
      Module.FS.writeFile(path, new Uint8Array(buffer, at, entry[1]));
      at += entry[1];
    });
  }

  function kept(name) {
    try {
      return window.localStorage.getItem(name);
    } catch (error) {  // storage turned off
      return null;
    }
  }

  function keep(name, value) {
    try {
      window.localStorage.setItem(name, value);
    } catch (error) {
      // the language is found again from the game's settings at the next visit
    }
  }

  // As the game finds it without a setting of the player's: Japanese for a first preferred
  // language of Japanese, else English.
  function browserLanguage() {
    var first = (navigator.languages && navigator.languages[0]) || navigator.language || '';
    return first.toLowerCase().split('-')[0] === 'ja' ? 'ja' : 'en';
  }

  // The language the game will most likely show: the one it showed at the last visit.
  function firstLanguage() {
    var last = kept(LANGUAGE_KEPT);
    return LANGUAGE_PACKS[last] ? last : browserLanguage();
  }

  // The language of the game's settings.txt, or the browser's when it has none.
  function settingsLanguage() {
    var path = '/game/settings.txt';
    if (!Module.FS.analyzePath(path).exists) return browserLanguage();
    var line = /^language\s+(ja|en)\s*$/m.exec(Module.FS.readFile(path, {encoding: 'utf8'}));
    return line ? line[1] : browserLanguage();
  }

  var packsIn = {};  // language: true once its pack is in the game's folder (or coming)
  function keepPacksOffline() {
    if (!('serviceWorker' in navigator) || !navigator.serviceWorker.controller) return;
    var names = Object.keys(packsIn).map(function (shown) { return LANGUAGE_PACKS[shown]; });
    navigator.serviceWorker.controller.postMessage({keep: names});
  }

  // The pictures of the game's language, brought when they are not in yet: the game shows the
  // other language's until they are. Resolves once they are in.
  function bringLanguage() {
    var shown = settingsLanguage();
    keep(LANGUAGE_KEPT, shown);
    speak(shown);
    if (packsIn[shown]) return Promise.resolve();
    packsIn[shown] = true;
    var name = LANGUAGE_PACKS[shown];
    return fetch(name).then(function (response) {
      if (!response.ok) throw new Error(missing(name, response.status));
      return response.arrayBuffer();
    }).then(function (bytes) {
      unpack(bytes);
      if (started) Module._pokotan_files_arrived();
      keepPacksOffline();
    }).catch(function (error) {
      delete packsIn[shown];
      console.warn('the pictures in the game\'s language cannot be loaded: ' + error.message);
    });
  }

  // The sounds, once the title is shown: the game starts its music when they are in. Then the
  // page's files are kept for offline play, from the browser's cache.
  function bringSounds() {
    fetch(SOUNDS).then(function (response) {
      if (!response.ok) throw new Error(missing(SOUNDS, response.status));
      return response.arrayBuffer();
    }).then(function (bytes) {
      unpack(bytes);
      Module._pokotan_files_arrived();
    }).catch(function (error) {
      notice('noSounds', words('noSounds', error.message));
    }).then(keepForOffline);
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
    // The stored settings are read (pre.js), and written again when the player changes them.
    pokotanLanguage: bringLanguage,
    preRun: [],
    onRuntimeInitialized: function () {
      started = true;
      $('loading').hidden = true;
      document.body.classList.add('running');
      fit();
    },
    // The game has read its settings by now: the sound's controls show them. A link that
    // carries a replay plays it.
    postRun: [function () { readSound(); watchLinked(); bringSounds(); }],
    onAbort: function (what) {
      problem(words('stopped', what));
    },
  };

  window.addEventListener('error', function (event) {
    if (!started) problem(words('notStarted', event.message));
  });

  // ---- The frame, as large as the page allows ----

  // Room the on-screen controls take: beside the frame on a wide screen, below it on a tall one.
  var SIDE_CONTROLS = 130;
  var BELOW_CONTROLS = 200;

  // The frame's scale in the screen's own pixels (devicePixelRatio of them to a CSS pixel):
  // the largest whole multiple that fits, each of the game's pixels a square of the screen's,
  // drawn nearest-neighbour; only where even one screen pixel a game pixel does not fit, the
  // largest that fits, smoothed.
  function frameScale(width, height, ratio) {
    var fit = Math.min(width * ratio / FRAME_WIDTH, height * ratio / FRAME_HEIGHT);
    return fit >= 1 ? Math.floor(fit) : fit;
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
    var ratio = window.devicePixelRatio || 1;
    var scale = frameScale(room.width, room.height, ratio);
    // In CSS pixels, on whole screen pixels.
    var frameWidth = Math.floor(FRAME_WIDTH * scale) / ratio;
    var frameHeight = Math.floor(FRAME_HEIGHT * scale) / ratio;
    canvas.classList.toggle('shrunk', scale < 1);
    // At whole CSS pixels, which are whole screen pixels at any whole ratio.
    var top = Math.floor(touchShown && !room.beside ? safeTop() : (height - frameHeight) / 2);
    canvas.style.transform = 'scale(' + frameWidth / FRAME_WIDTH + ')';
    var stage = $('stage');
    stage.style.left = Math.floor((width - frameWidth) / 2) + 'px';
    stage.style.top = top + 'px';
    // A pixel more than the frame: the page is laid out in 64ths of a pixel, and a stage of
    // the frame's size would cut its last column of screen pixels.
    stage.style.width = Math.ceil(frameWidth) + 1 + 'px';
    stage.style.height = Math.ceil(frameHeight) + 1 + 'px';
    var style = document.body.style;
    style.setProperty('--frame-width', frameWidth + 'px');
    style.setProperty('--frame-bottom', top + frameHeight + 'px');
    placeSoundPanel();
    placeReplays();
    placeHints();
  }
  window.addEventListener('resize', fit);
  // A page zoomed, or moved to a screen of another density.
  if (window.matchMedia) {
    var density = function () {
      var query = window.matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
      var changed = function () {
        query.removeEventListener('change', changed);
        fit();
        density();
      };
      if (query.addEventListener) query.addEventListener('change', changed);
    };
    density();
  }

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

  // A tap or a click on the frame: in a run it jumps at once, held while the finger stays;
  // on the title and in the menus it decides when the finger lifts, unless it moved. A swipe
  // up or down jumps or slides (moves the cursor in a menu), held until the finger lifts; a
  // swipe down in a run turns the tap's jump into the slide.
  var SWIPE = 24;  // CSS pixels
  var swipes = {};
  canvas.addEventListener('pointerdown', function (event) {
    if (!started || event.button > 0 || event.pokotanClosedAPanel) return;
    var tapped = Module._pokotan_tap_button();
    var swipe = {y: event.clientY, button: -1, tapped: tapped};
    swipes[event.pointerId] = swipe;
    if (tapped === BUTTONS.up) {
      swipe.button = BUTTONS.up;
      press(BUTTONS.up, true);
    }
  });
  canvas.addEventListener('pointermove', function (event) {
    var swipe = swipes[event.pointerId];
    if (!swipe || event.pointerType !== 'touch') return;
    var moved = event.clientY - swipe.y;
    if (Math.abs(moved) < SWIPE) return;
    var button = moved < 0 ? BUTTONS.up : BUTTONS.down;
    swipe.tapped = -1;  // no tap: a swipe
    if (swipe.button === button) return;
    if (swipe.button >= 0) press(swipe.button, false);
    swipe.button = button;
    press(button, true);
  });
  ['pointerup', 'pointercancel'].forEach(function (type) {
    canvas.addEventListener(type, function (event) {
      var swipe = swipes[event.pointerId];
      delete swipes[event.pointerId];
      if (!swipe) return;
      if (swipe.button >= 0) press(swipe.button, false);
      if (type === 'pointerup' && swipe.button < 0 && swipe.tapped >= 0) {
        // Pressed and let go before the next frame: the game still sees one press.
        press(swipe.tapped, true);
        press(swipe.tapped, false);
      }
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
    readWatching();
    if (replaysOpen()) listReplays();  // a run may have been kept since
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
    mute.setAttribute('aria-label', words(sound.muted ? 'unmute' : 'mute'));
    mute.title = words(sound.muted ? 'unmute' : 'mute') + ' (M)';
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
    var stage = rect(canvas);
    var full = $('replays-open').getBoundingClientRect();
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
    event.pokotanClosedAPanel = true;  // and does nothing else
  }, true);

  // ---- Replays: the kept best runs, a replay opened from a file or a link ----

  // The game keeps each mode's best run in its folder (best-normal.replay ...), and the browser's
  // storage keeps those files with the records. A replay the player opens is written beside
  // them, under a name of its own, and played from there; watching one turns the saving of
  // records off for the rest of the page's life, so going back to play reloads the page.
  var WATCHED = '/tmp/watched.replay';
  var LINK = '#replay=';
  var LARGEST_REPLAY = 16 * 1024 * 1024;  // as the game reads them
  var SPEEDS = [1, 2, 4];
  var replaysSaid = '';
  var watchingSaid = '';

  function replaysOpen() {
    return !$('replays-panel').hidden;
  }

  function replaysStatus(text, wrong) {
    var said = $('replays-said');
    said.textContent = text;
    said.classList.toggle('wrong', !!wrong);
    placeReplays();
  }

  function fileBytes(file) {
    return Module.FS.readFile(file);
  }

  // The bytes as the URL-safe base64 of a link's fragment, and back (null when they are not).
  function toBase64Url(bytes) {
    var text = '';
    for (var i = 0; i < bytes.length; i += 0x8000) {
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return btoa(text).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  }

  function fromBase64Url(text) {
    if (!/^[A-Za-z0-9_-]+$/.test(text) || text.length % 4 === 1) return null;
    var padded = text.replace(/-/g, '+').replace(/_/g, '/');
    while (padded.length % 4) padded += '=';
    try {
      var binary = atob(padded);
      var bytes = new Uint8Array(binary.length);
      for (var i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
      return bytes;
    } catch (error) {
      return null;
    }
  }

  function linkTo(bytes) {
    return location.href.replace(/#.*$/, '') + LINK + toBase64Url(bytes);
  }

  function downloadReplay(file) {
    var url = URL.createObjectURL(new Blob([fileBytes(file)], {type: 'application/octet-stream'}));
    var a = document.createElement('a');
    a.href = url;
    a.download = file;
    document.body.appendChild(a);
    a.click();
    a.remove();
    window.setTimeout(function () { URL.revokeObjectURL(url); }, 10000);
  }

  // The link on the clipboard; where the browser refuses, in a field to copy by hand.
  function copyLink(replay) {
    var link = linkTo(fileBytes(replay.file));
    var byHand = function () {
      replaysStatus(words('copyByHand', replay.title));
      var field = document.createElement('input');
      field.readOnly = true;
      field.value = link;
      $('replays-said').appendChild(field);
      field.focus();
      field.select();
      placeReplays();
    };
    if (!navigator.clipboard || !navigator.clipboard.writeText) return byHand();
    navigator.clipboard.writeText(link).then(function () {
      replaysStatus(words('copied', replay.title));
    }, byHand);
  }

  function button(text, title, act) {
    var b = document.createElement('button');
    b.type = 'button';
    b.textContent = text;
    b.title = title;
    b.addEventListener('click', function (event) {
      act();
      giveFocusBack(event);
    });
    return b;
  }

  function listReplays() {
    if (!started) return;
    var said = Module.UTF8ToString(Module._pokotan_replays());
    if (said === replaysSaid) return;
    replaysSaid = said;
    var list = $('replays-list');
    list.textContent = '';
    JSON.parse(said).forEach(function (replay) {
      var item = document.createElement('li');
      item.dataset.file = replay.file;
      var title = document.createElement('span');
      title.className = 'title';
      title.textContent = replay.title;
      item.appendChild(title);
      item.appendChild(button(words('watch'), words('watchTitle', replay.title), function () {
        watch(fileBytes(replay.file), replay.file);
      }));
      item.appendChild(button(words('download'), words('downloadTitle', replay.file), function () {
        downloadReplay(replay.file);
      }));
      item.appendChild(button(words('copyLink'), words('linkTitle', replay.title), function () {
        copyLink(replay);
      }));
      list.appendChild(item);
    });
    $('replays-none').hidden = list.children.length > 0;
    placeReplays();
  }

  function openReplays(open) {
    $('replays-panel').hidden = !open;
    document.body.classList.toggle('replays-open', open);
    $('replays-open').setAttribute('aria-expanded', String(open));
    if (open) {
      replaysSaid = '';
      replaysStatus('');
      listReplays();
    }
    placeReplays();
  }

  // Plays the replay's bytes; true when the game took it, else the reason is said on the page
  // and the game goes on as it was.
  function watch(bytes, whence) {
    var problem;
    if (bytes.length > LARGEST_REPLAY) {
      problem = 'it is far too large for a replay';
    } else {
      Module.FS.writeFile(WATCHED, bytes);
      problem = Module.ccall('pokotan_watch_replay', 'string', ['string'], [WATCHED]);
    }
    if (problem) {
      var text = words('refused', whence, problem);
      if (replaysOpen()) replaysStatus(text, true);
      notice('replay', text);
      return false;
    }
    openReplays(false);
    document.body.classList.add('watching');
    readWatching();
    return true;
  }

  function watchLinked() {
    if (location.hash.indexOf(LINK) !== 0) return;
    var bytes = fromBase64Url(location.hash.slice(LINK.length));
    if (!bytes) {
      notice('replay', words('badLink'));
      return;
    }
    watch(bytes, words('inLink'));
  }

  function clock(frames) {
    var seconds = Math.ceil(frames * 16 / 1000);
    return Math.floor(seconds / 60) + ':' + String(seconds % 60).padStart(2, '0');
  }

  // What the replay bar says: the run, the time it has still to go, and at its end a way back
  // to playing.
  function readWatching() {
    if (!started) return;
    var said = Module.UTF8ToString(Module._pokotan_watching());
    if (said === watchingSaid) return;
    watchingSaid = said;
    var watching = JSON.parse(said);
    $('replay-bar').hidden = !watching;
    if (!watching) return;
    var ended = watching.framesLeft === 0;
    $('replay-what').textContent = ended ? words('ended', watching.title) :
      words('playing', watching.title, clock(watching.framesLeft));
    $('replay-speed').textContent = watching.speed + '×';
    $('replay-speed').hidden = ended;
    $('replay-play').hidden = !ended;
    document.body.classList.toggle('replay-ended', ended);
    placeReplays();
  }

  // ---- Where the replays' controls go: off the frame ----

  function rect(element) {
    return element.getBoundingClientRect();
  }

  function clear(box, others) {
    var stage = rect(canvas);
    var onPage = box.left >= 0 && box.top >= 0 && box.right <= window.innerWidth + 0.5 &&
      box.bottom <= window.innerHeight + 0.5;
    var apart = function (a) {
      return a.right <= box.left || box.right <= a.left || a.bottom <= box.top ||
        box.bottom <= a.top;
    };
    return onPage && apart(stage) && others.every(function (o) { return apart(rect(o)); });
  }

  // Puts the element at the first of the places, none narrower than NARROWEST, where it is on
  // the page, off the frame and off the other controls; at the first place when none is (a
  // window too small to leave it room beside the frame).
  var NARROWEST = 150;
  function placeFirstClear(element, places, others) {
    for (var i = 0; i < places.length; i++) {
      var place = typeof places[i] === 'function' ? places[i]() : places[i];
      if (place.width < NARROWEST) continue;
      put(element, place, false);
      if (clear(rect(element), others)) return true;
    }
    put(element, typeof places[0] === 'function' ? places[0]() : places[0], false);
    return false;
  }

  // The hints and the notices: where they leave the frame and the controls uncovered, else at
  // their first place for a few seconds, then faded away.
  var FADE_MS = 5000;
  function placeHint(element, places, others) {
    if (element.hidden || getComputedStyle(element).display === 'none') return;
    if (placeFirstClear(element, places, others)) {
      window.clearTimeout(element.pokotanFade);
      element.pokotanFade = 0;
      element.classList.remove('fading');
    } else if (!element.pokotanFade) {
      element.pokotanFade = window.setTimeout(function () {
        element.classList.add('fading');
      }, FADE_MS);
    }
  }

  function placeHints() {
    var stage = rect(canvas);
    var width = window.innerWidth;
    var height = window.innerHeight;
    var across = Math.min(width - 16, 600);
    var centred = (width - across) / 2;
    var sound = rect($('sound'));
    var opener = rect($('replays-open'));
    var others = [$('sound'), $('replays-open'), $('full')].concat(
      Array.prototype.slice.call(document.querySelectorAll('#controls button')));
    var below = {left: centred, top: stage.bottom + 6, width: across};
    var above = function (element) {
      return function () {
        return {left: centred, top: stage.top - 6 - element.offsetHeight, width: across};
      };
    };
    var atBottom = function (element) {
      return function () {
        return {left: centred, top: height - 8 - element.offsetHeight, width: across};
      };
    };
    var betweenCorners = {left: sound.right + 8, top: stage.bottom + 8,
      width: opener.left - 8 - (sound.right + 8)};
    placeHint($('keys'), [below, above($('keys'))], others);
    placeHint($('taps'), [betweenCorners, below, above($('taps'))], others);
    placeHint($('turn'), [atBottom($('turn')), below], others);
    var notices = $('notices');
    placeHint(notices, [below, above(notices), atBottom(notices),
      {left: 8, top: 8, width: stage.left - 16}], others);
  }

  function placeReplays() {
    var opener = $('replays-open');
    var full = rect($('full'));
    opener.style.left = (full.left - 6 - opener.offsetWidth) + 'px';
    opener.style.top = full.top + 'px';
    var at = rect(opener);
    var stage = rect(canvas);
    var width = window.innerWidth;
    var height = window.innerHeight;
    var corners = [$('sound'), opener, $('full')];

    var panel = $('replays-panel');
    if (!panel.hidden) {
      var wide = Math.min(340, width - 16);
      var right = width - stage.right - 16;  // the room right of the frame
      placeFirstClear(panel, [
        // below the buttons, its right edge under theirs
        {left: Math.max(8, full.right - wide), top: at.bottom + 8, width: wide},
        // in the room right of the frame
        {left: stage.right + 8, top: at.bottom + 8, width: Math.min(wide, right)},
        // below the frame
        {left: Math.max(8, full.right - wide), top: stage.bottom + 8, width: wide},
      ], corners);
    }

    var bar = $('replay-bar');
    if (!bar.hidden) {
      var across = Math.min(460, width - 16);
      var centred = (width - across) / 2;
      var side = stage.left - 16;  // the room left of the frame
      bar.style.height = '';
      var barHeight = function (place) {
        put(bar, place, false);
        return bar.offsetHeight;
      };
      var below = Math.max(stage.bottom, at.bottom) + 8;
      placeFirstClear(bar, [
        {left: centred, top: below, width: across},
        {left: centred, top: stage.bottom + 4, width: across},
        {left: centred, top: stage.top - 4 - barHeight({left: centred, top: 0, width: across}),
          width: across},
        {left: 8, top: (height - barHeight({left: 8, top: 0, width: side})) / 2, width: side},
        {left: centred, top: stage.bottom - 8 - bar.offsetHeight, width: across},
      ], panel.hidden ? corners : corners.concat([panel]));
    }
  }

  $('replays-open').addEventListener('click', function (event) {
    openReplays(!replaysOpen());
    giveFocusBack(event);
  });
  $('replay-file').addEventListener('change', function (event) {
    var input = event.target;
    var file = input.files && input.files[0];
    input.value = '';  // the same file may be chosen again
    input.blur();
    if (!file) return;
    var whence = '"' + file.name + '"';
    if (file.size > LARGEST_REPLAY) {
      watch(new Uint8Array(LARGEST_REPLAY + 1), whence);
      return;
    }
    file.arrayBuffer().then(function (buffer) {
      watch(new Uint8Array(buffer), whence);
    }, function (error) {
      replaysStatus(words('unreadable', whence, error.message), true);
    });
  });
  $('replay-speed').addEventListener('click', function (event) {
    var now = Number($('replay-speed').textContent.replace('×', ''));
    var next = SPEEDS[(SPEEDS.indexOf(now) + 1) % SPEEDS.length];
    Module._pokotan_replay_speed(next);
    readWatching();
    giveFocusBack(event);
  });
  // Back to playing: the page again, without the replay's link.
  $('replay-play').addEventListener('click', function () {
    history.replaceState(null, '', location.href.replace(/#.*$/, ''));
    location.reload();
  });
  // A click or a tap anywhere else closes the panel.
  window.addEventListener('pointerdown', function (event) {
    if (!replaysOpen()) return;
    if ($('replays-panel').contains(event.target) || $('replays-open').contains(event.target)) {
      return;
    }
    openReplays(false);
    event.pokotanClosedAPanel = true;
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

  // Once the game runs and its sounds are in, so that keeping the files never takes the network
  // from the first load (the files just downloaded are in the browser's cache, and come from
  // there).
  function keepForOffline() {
    if (!('serviceWorker' in navigator) || location.protocol === 'file:') return;
    navigator.serviceWorker.register('sw.js').then(function () {
      return navigator.serviceWorker.ready;
    }).then(function () {
      if (navigator.serviceWorker.controller) return keepPacksOffline();
      navigator.serviceWorker.addEventListener('controllerchange', keepPacksOffline);
    }).catch(function (error) {
      console.warn('the page will not work offline: ' + error);
    });
  }

  language = firstLanguage();
  showWords();
  showTouch(window.matchMedia && window.matchMedia('(pointer: coarse)').matches);
  fit();
  load();
})();
