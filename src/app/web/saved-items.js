// The game's saved items, in IndexedDB with a copy in localStorage. Chromium writes localStorage
// to disk lazily, seconds to minutes after setItem returns, so a browser killed in play lost
// writes the page had long been told were stored. An IndexedDB transaction with strict
// durability is on disk when it completes. IndexedDB answers only asynchronously, so its items
// are read once before main starts (the reading begins as this script runs, beside the program's
// download), and the game's reads come from that copy.
//
// Each write carries a sequence number, one more than any seen before, in both copies, and a
// read takes the copy with the higher number: either copy may have refused writes the other
// took (a full quota, storage switched off), and the newer progress wins whichever holds it.
// Each item has at most one IndexedDB transaction under way; a write made meanwhile waits for
// it and replaces any write still waiting, so a burst of fares costs two commits, not a queue of
// whole-item commits behind one another.
Module["looplineItems"] = (() => {
  // IndexedDB's records as read at the start: item -> { seq, text }.
  const stored = new Map();
  let sequence = 0;
  let database = null;
  // Why the last IndexedDB write failed; said with the next write, since a write's outcome is
  // known only after it has returned.
  let failure = "";
  const running = new Set();
  const waiting = new Map();
  // Milliseconds from each IndexedDB write's start to its commit, for the benchmark.
  const commits = [];

  function opened() {
    return new Promise((resolve, reject) => {
      const request = indexedDB.open("loopline", 1);
      request.onupgradeneeded = () => request.result.createObjectStore("items");
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
  }

  function result(request) {
    return new Promise((resolve, reject) => {
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
  }

  // A stored value as { seq, text }: an item from before sequence numbers counts as 0.
  function record(value) {
    if (value == null) return null;
    if (typeof value === "object" && typeof value.seq === "number" &&
        typeof value.text === "string")
      return { seq: value.seq, text: value.text };
    if (typeof value !== "string") return null;
    try {
      const parsed = JSON.parse(value);
      if (parsed && typeof parsed === "object" && typeof parsed.seq === "number" &&
          typeof parsed.text === "string" && Object.keys(parsed).length === 2)
        return { seq: parsed.seq, text: parsed.text };
    } catch (e) {
      // Not JSON at all: the game's own reader says so.
    }
    return { seq: 0, text: value };
  }

  async function load() {
    try {
      if (typeof indexedDB === "undefined") throw new Error("this browser has no IndexedDB");
      database = await opened();
      const store = database.transaction("items", "readonly").objectStore("items");
      const [keys, values] = await Promise.all([result(store.getAllKeys()), result(store.getAll())]);
      keys.forEach((key, i) => {
        const found = record(values[i]);
        if (found) stored.set(key, found);
      });
    } catch (e) {
      database = null;
      console.error("loopline: the progress is kept in localStorage only: " + e);
    }
  }

  function read(item) {
    let copy = null;
    try {
      copy = record(window.localStorage.getItem(item));
    } catch (e) {
      console.error("loopline: cannot read the browser's storage: " + e);
    }
    const kept = stored.get(item) ?? null;
    // The newer copy wins; on a tie, IndexedDB's, which is the one surely on disk.
    const chosen = copy && (!kept || copy.seq > kept.seq) ? copy : kept;
    for (const found of [copy, kept])
      if (found) sequence = Math.max(sequence, found.seq);
    return chosen ? chosen.text : null;
  }

  function commit(item, value) {
    running.add(item);
    const started = performance.now();
    const next = () => {
      running.delete(item);
      const queued = waiting.get(item);
      if (queued === undefined) return;
      waiting.delete(item);
      commit(item, queued);
    };
    try {
      const transaction = database.transaction("items", "readwrite", { durability: "strict" });
      transaction.objectStore("items").put(value, item);
      transaction.oncomplete = () => {
        commits.push(performance.now() - started);
        failure = "";
        next();
      };
      transaction.onabort = () => {
        failure = "IndexedDB: " + transaction.error;
        next();
      };
      return "";
    } catch (e) {
      running.delete(item);
      failure = "IndexedDB: " + e;
      return failure;
    }
  }

  // The reason IndexedDB refused the write at once, or "" when it took it for now.
  function keep(item, value) {
    if (running.has(item)) {
      waiting.set(item, value);
      return "";
    }
    return commit(item, value);
  }

  // Why a copy refused the item, or "" when both took it. The game says it once, shows the
  // notice and writes again with the next write or save; the sequence numbers make the newer
  // copy win at the next start meanwhile, whichever of the two refused.
  function write(item, text) {
    const value = { seq: ++sequence, text };
    const earlier = failure;
    const reasons = [database ? keep(item, value) || earlier : ""];
    try {
      window.localStorage.setItem(item, JSON.stringify(value));
    } catch (e) {
      reasons.push("localStorage: " + e);
    }
    return reasons.filter(Boolean).join("; ");
  }

  return { load, read, write, commits };
})();

const looplineItemsLoaded = Module["looplineItems"].load();
Module["preRun"] = [].concat(Module["preRun"] || [], () => {
  addRunDependency("loopline-items");
  looplineItemsLoaded.then(() => removeRunDependency("loopline-items"));
});
