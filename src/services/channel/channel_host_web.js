// The page's side of the channel host: the files dropped on the page, as the page's folder
// keeps them.
mergeInto(LibraryManager.library, {
  pageFolderSize: function() { return Module.page.folder.size(); },
  pageFileName: function(file, characters, capacity) {
    var points =
        Array.from(Module.page.folder.name(file), function(c) { return c.codePointAt(0); });
    if (capacity > 0) HEAPU32.set(points.slice(0, capacity), characters >> 2);
    return points.length;
  },
  // The program sleeps here while the page reads the file.
  pageReadFile: function(file, offset, bytes, count) {
    return Asyncify.handleSleep(function(wakeUp) {
      Module.page.folder.read(file, offset >>> 0, count)
          .then(
              function(got) {
                HEAPU8.set(got, bytes);
                wakeUp(got.length);
              },
              function() { wakeUp(-1); });
    });
  },
  pageWriteFile: function(file, offset, bytes, count) {
    return Module.page.folder.write(file, offset >>> 0, HEAPU8.slice(bytes, bytes + count));
  },
  pageCreateFile: function(name, length) {
    var points = HEAPU32.subarray(name >> 2, (name >> 2) + length);
    return Module.page.folder.create(String.fromCodePoint.apply(null, points));
  },
});
