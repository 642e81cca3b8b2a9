// The page's side of the screen host: the calls go to the page's screen and keyboard, which
// the page hands the program as Module.page.
mergeInto(LibraryManager.library, {
  pageTakeKeyboard: function() { Module.page.keyboard.take(); },
  pageReleaseKeyboard: function() { Module.page.keyboard.release(); },
  pageScreenState: function(state) { HEAP32.set(Module.page.screen.state(), state >> 2); },
  pageShowGlyphs: function(row, column, glyphs, count) {
    Module.page.screen.showGlyphs(
        row, column, HEAPU32.subarray(glyphs >> 2, (glyphs >> 2) + count));
  },
  pageScrollTextArea: function(top, bottom) { Module.page.screen.scroll(top, bottom); },
  pageClearTextArea: function(top, bottom) { Module.page.screen.clear(top, bottom); },
  pagePlaceCursor: function(row, column) { Module.page.screen.placeCursor(row, column); },
  pageHideCursor: function() { Module.page.screen.hideCursor(); },
  pageSetCursorShape: function(
      startLine, endLine) { Module.page.screen.setCursorShape(startLine, endLine); },
  pageBell: function() { Module.page.screen.bell(); },
  // The program sleeps here: the page goes on with its events until a key comes.
  pageWaitKey: function(name, capacity, modifiers) {
    return Asyncify.handleSleep(function(wakeUp) {
      Module.page.keyboard.next().then(function(event) {
        var points = Array.from(event.key, function(c) { return c.codePointAt(0); });
        HEAPU32.set(points.slice(0, capacity), name >> 2);
        HEAP32[modifiers >> 2] = event.modifiers;
        wakeUp(points.length);
      });
    });
  },
  pageDiscardKeys: function() { Module.page.keyboard.discard(); },
  pageWantAnyKey: function(wanted) { Module.page.keyboard.wantAnyKey(wanted !== 0); },
});
