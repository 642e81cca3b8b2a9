// The page's side of the frame host.
mergeInto(LibraryManager.library, {
  // Gives the field's length in characters and copies as many as fit.
  pageCommandTail: function(characters, capacity) {
    var points = Array.from(Module.page.commandTail(), function(c) { return c.codePointAt(0); });
    if (capacity > 0) HEAPU32.set(points.slice(0, capacity), characters >> 2);
    return points.length;
  },
});
