// The game's saved items, in IndexedDB with a mirror in localStorage. Chromium writes
// localStorage to disk lazily, seconds to minutes after setItem returns, so a browser killed in
// play lost writes the page had long been told were stored. An IndexedDB transaction with strict
// durability is on disk when it completes. IndexedDB answers only asynchronously, so its items
// are read once before main starts (the reading begins as this script runs, beside the program's
// download), and the game's reads come from that copy; localStorage serves where IndexedDB cannot
// be opened and for a save made before IndexedDB held one.
Module["looplineItems"] = (() => {
  const items = new Map();
  let database = null;
  // Why the last IndexedDB write failed; said with the next write, since a write's outcome is
  // known only after it has returned.
  let failure = "";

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

  async function load() {
    try {
      if (typeof indexedDB === "undefined") throw new Error("this browser has no IndexedDB");
      database = await opened();
      const store = database.transaction("items", "readonly").objectStore("items");
      const [keys, texts] = await Promise.all([result(store.getAllKeys()), result(store.getAll())]);
      keys.forEach((key, i) => items.set(key, texts[i]));
    } catch (e) {
      database = null;
      console.error("loopline: the progress is kept in localStorage only: " + e);
    }
  }

  function read(item) {
    if (items.has(item)) return items.get(item);
    try {
      return window.localStorage.getItem(item);
    } catch (e) {
      console.error("loopline: cannot read the browser's storage: " + e);
      return null;
    }
  }

  // The reason IndexedDB refused the write at once, or "" when it took it for now.
  function keep(item, text) {
    try {
      const transaction = database.transaction("items", "readwrite", { durability: "strict" });
      transaction.objectStore("items").put(text, item);
      transaction.oncomplete = () => { failure = ""; };
      transaction.onabort = () => { failure = "IndexedDB: " + transaction.error; };
      return "";
    } catch (e) {
      failure = "IndexedDB: " + e;
      return failure;
    }
  }

  // The reason the browser refused the item, or "" when it took it.
  function write(item, text) {
    items.set(item, text);
    const earlier = failure;
    const refused = database ? keep(item, text) : "";
    try {
      window.localStorage.setItem(item, text);
    } catch (e) {
      return String(e);
    }
    return refused || earlier;
  }

  return { load, read, write };
})();

const looplineItemsLoaded = Module["looplineItems"].load();
Module["preRun"] = [].concat(Module["preRun"] || [], () => {
  addRunDependency("loopline-items");
  looplineItemsLoaded.then(() => removeRunDependency("loopline-items"));
});
