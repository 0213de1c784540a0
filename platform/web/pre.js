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
