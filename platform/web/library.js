// C functions of the browser build that are written in JavaScript.
mergeInto(LibraryManager.library, {
  // The save file, whole, into localStorage: the browser's one synchronous lasting storage, so
  // the save is there when this returns (pre.js puts it back on the next start).
  quorbit_web_flush__deps: ['$FS'],
  quorbit_web_flush: function(pathPtr) {
    var path = UTF8ToString(pathPtr);
    try {
      var bytes = FS.readFile(path);
      var text = '';
      for (var i = 0; i < bytes.length; i += 0x8000) {
        text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
      }
      localStorage.setItem('quorbit:' + path, btoa(text));
      Module['savesFlushed'] = (Module['savesFlushed'] || 0) + 1;
      return 1;
    } catch (e) {
      console.error('quorbit: the save could not be written to browser storage: ' + (e.message || e));
      return 0;
    }
  },

  // SDL's sound waits for the page's first touch through autoResumeAudioContext; dynCall is
  // used by its audio callback.
  quorbit_web_first_frame__deps: ['$autoResumeAudioContext', '$dynCall'],
  quorbit_web_first_frame: function() {
    Module['firstFrameMs'] = performance.now();
    if (Module['onFirstFrame']) Module['onFirstFrame']();
  },

  // Web and mail addresses from the game's settings: a new tab (the touch that asked for it is
  // a few milliseconds old, so the browser allows it). Other schemes are refused.
  quorbit_web_open_url: function(ptr) {
    var address = UTF8ToString(ptr);
    if (!/^(https?:|mailto:)/i.test(address)) return 0;
    // With noopener the browser returns no handle, so a blocked tab cannot be told apart.
    window.open(address, '_blank', 'noopener');
    return 1;
  },

  // Asynchronous in browsers; the share's notice shows at once either way.
  quorbit_web_copy_text: function(ptr) {
    if (!navigator.clipboard || !navigator.clipboard.writeText) return 0;
    navigator.clipboard.writeText(UTF8ToString(ptr)).catch(function(e) {
      console.warn('quorbit: the text could not be copied: ' + (e.message || e));
    });
    return 1;
  },

  // The system's share sheet where the browser has one (most phones); 0 leaves the text to the
  // clipboard and its notice. The touch that asked is a few milliseconds old, as for window.open.
  quorbit_web_share: function(ptr) {
    if (!navigator.share) return 0;
    var text = UTF8ToString(ptr);
    if (navigator.canShare && !navigator.canShare({text: text})) return 0;
    navigator.share({text: text}).catch(function(e) {
      if (e && e.name === 'AbortError') return;  // the player closed the sheet
      console.warn('quorbit: the share sheet failed: ' + (e.message || e));
    });
    return 1;
  },

  quorbit_web_vibrate: function(ms) {
    return navigator.vibrate && navigator.vibrate(ms) ? 1 : 0;
  },
});
