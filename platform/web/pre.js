// Runs before main: puts the saved game back into the data folder (the game starts only after
// it is there), and tells the game when the page is hidden or shown.
Module['preRun'] = (Module['preRun'] || []).concat(function() {
  var dir = '/quorbit';
  FS.mkdirTree(dir);
  var storage;
  try { storage = window.localStorage; } catch (e) { storage = null; }
  if (!storage) {
    // Without browser storage the game still runs; every save then reports its failure.
    console.warn('quorbit: this browser keeps no storage for the page; progress will not be kept');
    return;
  }
  for (var i = 0; i < storage.length; i++) {
    var key = storage.key(i);
    if (key.indexOf('quorbit:' + dir + '/') !== 0) continue;
    try {
      var text = atob(storage.getItem(key));
      var bytes = new Uint8Array(text.length);
      for (var j = 0; j < text.length; j++) bytes[j] = text.charCodeAt(j);
      FS.writeFile(key.slice('quorbit:'.length), bytes);
    } catch (e) {
      // A damaged copy stays in storage untouched; the game starts without it.
      console.warn('quorbit: the stored ' + key + ' could not be read: ' + (e.message || e));
    }
  }
});

(function() {
  var told = true;
  function tell(visible) {
    if (visible === told || !Module['calledRun']) return;
    told = visible;
    Module['ccall']('quorbit_web_visible', null, ['number'], [visible ? 1 : 0]);
  }
  document.addEventListener('visibilitychange', function() { tell(document.visibilityState === 'visible'); });
  window.addEventListener('pagehide', function() { tell(false); });
  window.addEventListener('pageshow', function(e) { if (e.persisted) tell(true); });
})();

// The phone's back button. While the game is past its start screen one history entry of ours
// stays on top, so back comes here instead of leaving: the game gets its "back" key (the top
// panel closes, a round pauses) and the entry is put back. On the start screen there is no such
// entry, and back leaves as a phone app's does.
(function() {
  var armed = !!(history.state && history.state.quorbit);  // a reload keeps the entry
  var dropping = false;
  function onStartScreen() {
    try {
      var s = JSON.parse(Module['ccall']('quorbit_web_inspect', 'string', ['string'], ['scene']));
      return s.state === 'StartSceneState' && !s.changing &&
        s.panels.every(function(p) { return p === 'StartPanel'; });
    } catch (e) {
      return false;
    }
  }
  function sync() {
    if (dropping || !Module['calledRun']) return;
    var want = !onStartScreen();
    if (want && !armed) {
      history.pushState({ quorbit: 'back' }, '');
      armed = true;
    } else if (!want && armed) {
      dropping = true;
      history.back();
    }
  }
  window.addEventListener('popstate', function() {
    if (dropping) {  // our own entry taken away on the start screen
      dropping = false;
      armed = false;
      return;
    }
    if (!armed || !Module['calledRun']) return;
    armed = false;
    if (onStartScreen()) {
      history.back();
      return;
    }
    Module['ccall']('quorbit_web_key', null, ['string'], ['back']);
    sync();
  });
  // The screen changes on its own (a round ends, the loading screen opens a round): looked at a
  // few times a second, and at every touch.
  setInterval(sync, 250);
  window.addEventListener('pointerup', sync);
})();
