// The page's side of the browser mode, run before the program starts: the
// player's folders kept in IndexedDB, written through after every save.
//
// The save and config folders live under /home/web_user (the program's
// HOME), which is an IndexedDB file system read back whole before main
// starts. After every rename, removal or written file there (the game's
// atomic writer ends each save with a rename) the folder is written back to
// IndexedDB at once, not on a timer, so that closing the tab right after a
// game keeps it. A write the browser refuses is told on the page.
var LT_HOME = '/home/web_user';

Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  ltWatchAborts();
  FS.mount(IDBFS, {}, LT_HOME);
  addRunDependency('lt-records');
  FS.syncfs(true, function (err) {
    if (err) Module.ltStorageFailed('read back', err);
    removeRunDependency('lt-records');
  });
  ltWatchWrites();
});

var ltSyncing = false, ltSyncAgain = false, ltSyncWaiters = [], ltSyncRun = 0;

// Writes the folders back to IndexedDB; one write at a time, and one more
// after it when anything changed meanwhile.
function ltSync(done) {
  if (done) ltSyncWaiters.push(done);
  if (ltSyncing) {
    ltSyncAgain = true;
    return;
  }
  ltSyncing = true;
  var run = ++ltSyncRun;
  FS.syncfs(false, function (err) { ltSynced(run, err); });
}

// The end of write `run`, told once: by the file system's callback, or by
// the transaction's abort, which the file system does not pass on (a full
// disk or a refused quota aborts the transaction as it commits).
function ltSynced(run, err) {
  if (run !== ltSyncRun || !ltSyncing) return;
  ltSyncing = false;
  if (err) Module.ltStorageFailed('store', err);
  else Module.ltStorageOk();
  if (ltSyncAgain) {
    ltSyncAgain = false;
    ltSync();
    return;
  }
  var waiters = ltSyncWaiters;
  ltSyncWaiters = [];
  waiters.forEach(function (f) { f(err); });
}

function ltWatchAborts() {
  var getDB = IDBFS.getDB;
  IDBFS.getDB = function (name, callback) {
    getDB(name, function (err, db) {
      if (db && !db.ltWatched) {
        db.ltWatched = true;
        var transaction = db.transaction;
        db.transaction = function () {
          var t = transaction.apply(db, arguments);
          var run = ltSyncRun;
          t.addEventListener('abort', function () {
            ltSynced(run, t.error || new DOMException('the browser gave up the write', 'AbortError'));
          });
          return t;
        };
      }
      callback(err, db);
    });
  };
}
Module.ltSync = ltSync;
// True when everything written so far is in IndexedDB (or was refused).
Module.ltSyncIdle = function () { return !ltSyncing && !ltSyncAgain; };

function ltInHome(path) {
  return typeof path === 'string' && (path === LT_HOME || path.indexOf(LT_HOME + '/') === 0);
}

// Every change to the player's folders goes through one of these.
function ltWatchWrites() {
  var rename = FS.rename, unlink = FS.unlink, rmdir = FS.rmdir, close = FS.close;
  FS.rename = function (from, to) {
    var r = rename.apply(FS, arguments);
    if (ltInHome(PATH_FS.resolve(to))) ltSync();
    return r;
  };
  FS.unlink = function (path) {
    var full = PATH_FS.resolve(path);
    var r = unlink.apply(FS, arguments);
    if (ltInHome(full)) ltSync();
    return r;
  };
  FS.rmdir = function (path) {
    var full = PATH_FS.resolve(path);
    var r = rmdir.apply(FS, arguments);
    if (ltInHome(full)) ltSync();
    return r;
  };
  FS.close = function (stream) {
    var written = (stream.flags & 3) !== 0 && ltInHome(stream.path);
    var r = close.apply(FS, arguments);
    if (written) ltSync();
    return r;
  };
}
