// The page's side of the frame host.
mergeInto(LibraryManager.library, {
  // Gives the field's length in characters and copies as many as fit.
  pageCommandTail: function(characters, capacity) {
    var points = Array.from(Module.page.commandTail(), function(c) { return c.codePointAt(0); });
    if (capacity > 0) HEAPU32.set(points.slice(0, capacity), characters >> 2);
    return points.length;
  },
  pageTellEnd: function(exitStatus, end, endLength, errorNumber, errorText, errorLength) {
    var text = function(points, length) {
      var start = points >> 2;
      return String.fromCodePoint.apply(null, HEAPU32.subarray(start, start + length));
    };
    Module.page.ended({
      exitStatus: exitStatus,
      session: text(end, endLength),
      errorNumber: errorNumber,
      errorText: text(errorText, errorLength),
    });
  },
});
